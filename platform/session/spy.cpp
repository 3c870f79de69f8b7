// Telling the spies (`win spy`) what is sent, posted and started, and the screen's watchers
// (`win desktop`) that it changed.
#include <algorithm>
#include <vector>

#include "server.h"

namespace session {

// Control clients subscribe here to two feeds, which the session then pushes to them through
// queuePacket. For spies, spyMessage and spyWinExec each fill one event and hand it to tellSpies;
// screen watchers get a bare notice, sent from afterEvents and not at the change itself.
// Subscribers are kept by client id and looked up at each send, so one that has gone is passed
// over.
void Server::on(Client &c, uint32_t seq, const wire::Spy &) {
    if (c.kind != wire::ClientKind::Control) return refuse(c, seq, "Spy from a task");
    spies_.add(c.id);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::WatchScreen &) {
    if (c.kind != wire::ClientKind::Control) return refuse(c, seq, "WatchScreen from a task");
    screenWatchers_.add(c.id);
    reply(c, seq, wire::BoolReply{1});
}

void Server::tellScreenWatchers() {
    for (uint32_t id : screenWatchers_.take())
        if (Client *w = client(id)) queuePacket(*w, wire::encode(0, wire::ScreenChanged{}));
}

void Server::tellSpies(const wire::Spied &event) {
    std::vector<uint32_t> gone;
    for (uint32_t id : spies_.clients()) {
        if (Client *s = client(id))
            queuePacket(*s, wire::encode(0, event));
        else
            gone.push_back(id);
    }
    // Removed only after the loop, so that the list does not change while it is walked.
    for (uint32_t id : gone) spies_.remove(id);
}

void Server::spySent(const Client &from, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                     int32_t lParam) {
    if (spies_.any()) spyMessage(from, wire::Spied::Sent, hwnd, msg, wParam, lParam);
}

void Server::spyMessage(const Client &from, uint8_t kind, uint16_t hwnd, uint16_t msg,
                        uint16_t wParam, int32_t lParam) {
    wire::Spied e;
    e.time = now();
    e.kind = kind;
    if (from.kind != wire::ClientKind::Control) {
        e.fromTask = from.id;
        e.fromModule = from.module;
    }
    e.hwnd = hwnd;
    e.msg = msg;
    e.wParam = wParam;
    e.lParam = lParam;
    // A handle with no window is still reported, without these three names.
    if (const Window *w = window(hwnd)) {
        e.toModule = w->module;
        e.className = w->className;
        e.title = w->title;
    }
    // Atoms and registered clipboard formats share the numbers from 0xC000 up.
    auto nameOf = [&](uint16_t v) -> std::string {
        if (v < 0xC000) return "";
        // An atom's name wins where a format has the same number.
        if (auto n = atoms_.name(v)) return *n;
        std::string f = clip_.formatName(v);
        return f == hex4(v) ? "" : f;
    };
    // An lParam of 0xC0051234 gives lo 0x1234, which nameOf leaves unnamed, and hi 0xC005, which
    // it looks up.
    const uint16_t lo = static_cast<uint16_t>(lParam & 0xFFFF),
                   hi = static_cast<uint16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
    e.wParamName = nameOf(wParam);
    e.loName = nameOf(lo);
    e.hiName = nameOf(hi);
    // The message number is not consulted: any high word that matches a heap entry brings that
    // block's bytes, up to the first zero or 256 at most.
    if (heap_.entry(hi)) {
        std::span<uint8_t> b = heap_.bytes(hi);
        auto end = std::find(b.begin(), b.begin() + std::min<size_t>(b.size(), 256), 0);
        e.block.assign(b.begin(), end);
    }
    tellSpies(e);
}

void Server::spyWinExec(const Client &from, const std::string &cmdLine, uint16_t result) {
    wire::Spied e;
    e.time = now();
    e.kind = wire::Spied::WinExec;
    if (from.kind != wire::ClientKind::Control) {
        e.fromTask = from.id;
        e.fromModule = from.module;
    }
    e.cmdLine = cmdLine;
    // The result travels in wParam, as no message is involved.
    e.wParam = result;
    tellSpies(e);
}

}  // namespace session
