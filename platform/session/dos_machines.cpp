// DOS machines' calls: carried out by WinOldAp, a Windows task, so only while no other Windows
// task runs, and in the DOS machines' turns (dos_turns.h).
#include "server.h"

namespace session {

bool Server::windowsTaskRuns() const {
    // A Windows program that WinExec started runs until it first waits.
    if (!programs_.pending().empty()) return true;
    for (auto &[id, o] : clients_)
        if (!o->dead && o->hello && !engine_.settled(id)) return true;
    return false;
}

void Server::serveDosCalls() {
    auto t = Steady::now();
    if (uint32_t holder = dosTurns_.holder()) {
        const TaskQueue *q = client(holder) ? engine_.find(holder) : nullptr;
        dosTurns_.holderBusy(q && !q->frames.empty(), t);
    }
    // A call carried out takes its time: the next is judged by the clock after it.
    for (; auto call = dosTurns_.next(windowsTaskRuns(), t); t = Steady::now())
        if (Client *c = client(call->machine)) dispatch(*c, call->packet);
}

void Server::on(Client &c, uint32_t seq, const wire::ReleaseTimeSlice &) {
    if (c.kind != wire::ClientKind::Dos) return refuse(c, seq, "ReleaseTimeSlice from a non-DOS client");
    dosTurns_.release(c.id);  // it came in its order, behind a call of its own that was kept
    reply(c, seq, wire::Empty{});
}

}  // namespace session

namespace session {

void Server::on(Client &c, uint32_t seq, const wire::DosKeys &r) {
    if (c.kind != wire::ClientKind::Dos) return refuse(c, seq, "DosKeys from a non-DOS client");
    // A machine whose box has no window (standard and real mode, or a box gone) has no keys
    // from the session: it is told so with none, and at once.
    if (!c.dosBox || !window(c.dosBox)) return reply(c, seq, wire::DosKeys::Reply{});
    std::optional<DosKeyboards::Reader> ended;
    auto keys = dosKeyboards_.read(c.dosBox, {c.id, seq, r.busyTillNext != 0}, r.wait != 0,
                                     &ended);
    if (ended) reply(c, ended->seq, wire::DosKeys::Reply{});
    if (!keys.empty() || !r.wait) reply(c, seq, wire::DosKeys::Reply{std::move(keys)});
}

wire::ErrorReply Server::typeIntoDosWindow(const Window &w, const std::vector<uint16_t> &keys) {
    // The keys go to the box the window shows: a program's in its prompt's box, the prompt's.
    uint16_t box = w.hwnd;
    if (Client *owner = client(w.owner); owner && owner->dosBox) box = owner->dosBox;
    if (!window(box) || !window(box)->visible)
        return {0, "'" + w.title + "' is a DOS machine without a window: it takes no keys"};
    std::optional<DosKeyboards::Delivery> delivered;
    if (!dosKeyboards_.type(box, keys, &delivered))
        return {0, "the keyboard of '" + w.title + "' holds " +
                       std::to_string(dosKeyboards_.held(box)) + " keys not yet read; " +
                       std::to_string(keys.size()) + " more do not fit in its " +
                       std::to_string(DosKeyboards::kMaxKeys)};
    if (delivered)
        replyTo(delivered->reader.client, delivered->reader.seq,
                wire::DosKeys::Reply{std::move(delivered->keys)});
    return {1, ""};
}

}  // namespace session
