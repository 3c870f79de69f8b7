// The message requests: SendMessage, PostMessage, GetMessage and PeekMessage, the answers to
// sent messages and data reads, timers. The message engine carries them out.
#include <algorithm>

#include "server.h"
#include "windows_constants.h"

namespace session {

namespace {
constexpr uint16_t kBroadcast = 0xFFFF;
}  // namespace

// For a single window the reply waits until the window's task has answered: the callback sends it
// with the frame's result. It captures the client's id, not the reference, because the client may
// have left by then.
void Server::on(Client &c, uint32_t seq, const wire::SendMessage &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "SendMessage from a control client");
    uint32_t cid = c.id;
    if (r.hwnd == kBroadcast) {
        // The broadcast works from a snapshot of the window list, shared by its steps, since
        // windows can come and go while a step waits for its answer.
        auto to = std::make_shared<std::vector<uint16_t>>(windows_.zorder());
        broadcastStep(cid, seq, to, 0, r);
        return;
    }
    if (!window(r.hwnd)) {
        log("refused", taskName(c) + ": SendMessage to " + hex4(r.hwnd) + ", no such window");
        reply(c, seq, wire::SendMessage::Reply{0});
        return;
    }
    engine_.sendFor(c, seq, r.hwnd, r.msg, r.wParam, r.lParam, [this, cid](Frame &f) {
        replyTo(cid, f.seq, wire::SendMessage::Reply{f.result});
    });
}

// Sends to one window at a time: each answer's callback starts the next step at i + 1. With three
// windows, if the second is destroyed during the first send, step 1 skips to index 2, and step 3
// finds the end and replies 0. The windows' own results are dropped.
void Server::broadcastStep(uint32_t cid, uint32_t seq, std::shared_ptr<std::vector<uint16_t>> to,
                           size_t i, wire::MessageFields m) {
    // Looked up anew at each step: if the sender has left, the chain ends here without a reply.
    Client *c = client(cid);
    if (!c) return;
    while (i < to->size() && !window((*to)[i])) ++i;
    if (i == to->size()) {
        reply(*c, seq, wire::SendMessage::Reply{0});
        return;
    }
    engine_.sendFor(*c, seq, (*to)[i], m.msg, m.wParam, m.lParam, [this, cid, to, i, m](Frame &f) {
        broadcastStep(cid, f.seq, to, i + 1, m);
    });
}

void Server::on(Client &c, uint32_t seq, const wire::PostMessage &r) {
    // The time is taken once, so every copy of a broadcast carries the same one.
    Posted p{r.hwnd, r.msg, r.wParam, r.lParam, now()};
    if (r.hwnd == kBroadcast) {
        for (auto hwnd : std::vector<uint16_t>(windows_.zorder())) {
            Window *w = window(hwnd);
            if (!w) continue;
            p.hwnd = hwnd;
            if (spies_.any()) spyMessage(c, wire::Spied::Posted, hwnd, r.msg, r.wParam, r.lParam);
            if (Client *t = client(w->owner)) engine_.post(*t, p);
        }
        // A broadcast reports success even when no window was there to take it.
        reply(c, seq, wire::BoolReply{1});
        return;
    }
    Window *w = window(r.hwnd);
    Client *t = w ? client(w->owner) : nullptr;
    if (!t) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    if (spies_.any()) spyMessage(c, wire::Spied::Posted, r.hwnd, r.msg, r.wParam, r.lParam);
    engine_.post(*t, p);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::PostQuit &r) {
    engine_.postQuit(c, r.code);
    reply(c, seq, wire::Empty{});
}

void Server::on(Client &c, uint32_t seq, const wire::GetMessage &r) {
    if (c.kind != wire::ClientKind::Task) return refuse(c, seq, "GetMessage from a non-task");
    // No reply is made here: the engine answers this seq once it has a result for it.
    engine_.getMessage(c, seq, r);
}

void Server::on(Client &c, uint32_t seq, const wire::SentResult &r) {
    if (!engine_.answered(c, r.sendId, r.result, {}))
        refuse(c, seq, "a result for message " + std::to_string(r.sendId) +
                           ", which it is not handling");
}

void Server::on(Client &c, uint32_t seq, const wire::DataResult &r) {
    // The ok flag travels as the result, beside the bytes, through the same path as a sent
    // message's answer.
    if (!engine_.answered(c, r.readId, r.ok, r.bytes))
        refuse(c, seq, "data for read " + std::to_string(r.readId) + ", which it was not asked");
}

void Server::on(Client &c, uint32_t seq, const wire::SetTimer &r) {
    // A zero hwnd skips the ownership check: such a timer belongs to the client alone.
    if (r.hwnd && (!window(r.hwnd) || window(r.hwnd)->owner != c.id))
        return refuse(c, seq, "SetTimer for window " + hex4(r.hwnd) + ", not one of its own");
    reply(c, seq, wire::HandleReply{timers_.set(c.id, r.hwnd, r.id, r.elapse, r.timerProc, now())});
}

void Server::on(Client &c, uint32_t seq, const wire::KillTimer &r) {
    reply(c, seq, wire::BoolReply{timers_.kill(c.id, r.hwnd, r.id)});
}

}  // namespace session
