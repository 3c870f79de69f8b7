// Message queues, sent messages with nesting, GetMessage and PeekMessage, timers.
#include <algorithm>

#include "server.h"
#include "windows_constants.h"

namespace session {

namespace {
constexpr uint16_t kBroadcast = 0xFFFF;
// How long PeekMessage lets the other tasks run before it reports an empty queue, at most.
constexpr auto kYieldBound = std::chrono::milliseconds(250);

bool inRange(const wire::GetMessage &g, uint16_t msg) {
    return (g.min == 0 && g.max == 0) || (msg >= g.min && msg <= g.max);
}
}  // namespace

// ---- Frames ----

// A frame that waits, on the client's behalf, for the answer to a send or a read.
Frame Server::waitFrame(uint32_t seq, std::function<void(Frame &)> then) {
    Frame f;
    f.kind = Frame::Wait;
    f.seq = seq;
    f.waitId = nextId_++;
    f.then = std::move(then);
    return f;
}

void Server::sendFor(Client &c, uint32_t seq, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                     int32_t lParam, std::function<void(Frame &)> then,
                     std::optional<std::vector<uint8_t>> answer) {
    if (spies_.any()) spyMessage(c, wire::Spied::Sent, hwnd, msg, wParam, lParam);
    Frame f = waitFrame(seq, std::move(then));
    Window *w = window(hwnd);
    Client *t = w ? client(w->owner) : nullptr;
    // A DOS machine's window answers as DefWindowProc would while the machine is not inside a
    // call: WinOldAp is always there to answer for it.
    if (!t || (t->kind == wire::ClientKind::Dos && t->frames.empty())) {
        f.ready = true;
        c.frames.push_back(std::move(f));
        pump(c);
        return;
    }
    waitOwner_[f.waitId] = c.id;
    Incoming in{Incoming::Send, f.waitId, hwnd, msg, wParam, lParam, 0, 0, 0, {}};
    if (t == &c && answer) {
        in.answers = seq;
        in.answer = std::move(*answer);
    }
    c.frames.push_back(std::move(f));
    t->incoming.push_back(in);
    if (t != &c) pump(*t);
    pump(c);
}

void Server::readFor(Client &c, uint32_t seq, Client &target, uint32_t offset, uint16_t count,
                     std::function<void(Frame &)> then) {
    Frame f = waitFrame(seq, std::move(then));
    waitOwner_[f.waitId] = c.id;
    Incoming in{Incoming::Read, f.waitId, 0, 0, 0, 0, offset, count, 0, {}};
    c.frames.push_back(std::move(f));
    target.incoming.push_back(in);
    pump(target);
    pump(c);
}

// The client is gone: what others wait for from it ends now, with nothing, and so does what it
// waited for.
void Server::endWaitsOn(Client &c) {
    for (auto &in : c.incoming) completeWait(in.id, 0, {});
    c.incoming.clear();
    for (auto &f : c.frames)
        if (f.kind == Frame::Handler) completeWait(f.handling, 0, {});
    c.frames.clear();
    std::erase_if(waitOwner_, [id = c.id](auto &p) { return p.second == id; });
}

void Server::finishNow(uint32_t seq, const std::function<void(Frame &)> &then) {
    Frame f;
    f.seq = seq;
    then(f);
}

void Server::completeWait(uint32_t waitId, int32_t result, std::vector<uint8_t> bytes) {
    auto it = waitOwner_.find(waitId);
    if (it == waitOwner_.end()) return;
    uint32_t owner = it->second;
    waitOwner_.erase(it);
    Client *c = client(owner);
    if (!c) return;
    for (auto &f : c->frames)
        if (f.kind == Frame::Wait && f.waitId == waitId) {
            f.ready = true;
            f.result = result;
            f.bytes = std::move(bytes);
        }
    pump(*c);
}

bool Server::answeredAhead(Client &c, uint32_t seq) {
    auto it = std::find(c.answeredAhead.begin(), c.answeredAhead.end(), seq);
    if (it == c.answeredAhead.end()) return false;
    c.answeredAhead.erase(it);
    return true;
}

bool Server::deliver(Client &c) {
    if (c.incoming.empty()) return false;
    Incoming in = c.incoming.front();
    c.incoming.pop_front();
    Frame h;
    h.kind = Frame::Handler;
    h.handling = in.id;
    h.message = in.msg;
    c.frames.push_back(h);
    if (in.kind == Incoming::Send) {
        // The call's reply goes with the message: the session sends it no other.
        if (in.answers) c.answeredAhead.push_back(in.answers);
        queuePacket(c, wire::encode(0, wire::Sent{in.id, in.hwnd, in.msg, in.wParam, in.lParam,
                                                  in.answers, std::move(in.answer)}));
    } else
        queuePacket(c, wire::encode(0, wire::ReadData{in.id, in.offset, in.count}));
    return true;
}

// Moves a client on as far as its innermost frame allows.
void Server::pump(Client &c) {
    while (!c.dead && !c.frames.empty()) {
        Frame &f = c.frames.back();
        if (f.kind == Frame::Handler) return;
        if (f.kind == Frame::Wait) {
            if (f.ready) {
                Frame done = std::move(f);
                c.frames.pop_back();
                if (done.then) done.then(done);
                continue;
            }
            deliver(c);
            return;
        }
        // GetMsg: sent messages come first, then the queue.
        if (deliver(c)) return;
        if (auto m = takeMessage(c, f.get)) {
            uint32_t seq = f.seq;
            c.frames.pop_back();
            reply(c, seq, *m);
            continue;
        }
        if (!f.get.wait &&
            (!f.get.yield || othersSettled(c) || Steady::now() >= f.deadline)) {
            uint32_t seq = f.seq;
            c.frames.pop_back();
            reply(c, seq, wire::GetMessage::Reply{});
            continue;
        }
        return;
    }
}

void Server::pumpAll() {
    std::vector<uint32_t> ids;
    for (auto &[id, c] : clients_) ids.push_back(id);
    for (auto id : ids)
        if (Client *c = client(id)) pump(*c);
}

// ---- Queues ----

std::optional<wire::GetMessage::Reply> Server::takeMessage(Client &c, const wire::GetMessage &g) {
    wire::GetMessage::Reply r;
    r.got = 1;
    for (auto it = c.posted.begin(); it != c.posted.end(); ++it) {
        if ((g.hwnd == 0 || it->hwnd == g.hwnd) && inRange(g, it->msg)) {
            r.hwnd = it->hwnd;
            r.msg = it->msg;
            r.wParam = it->wParam;
            r.lParam = it->lParam;
            r.time = it->time;
            if (g.remove) c.posted.erase(it);
            return r;
        }
    }
    if (c.quit && g.hwnd == 0 && inRange(g, WM_QUIT)) {
        r.msg = WM_QUIT;
        r.wParam = static_cast<uint16_t>(c.quitCode);
        r.time = now();
        if (g.remove) c.quit = false;
        return r;
    }
    if (inRange(g, WM_PAINT)) {
        for (auto &[hwnd, w] : windows_.all())
            if (w.owner == c.id && w.visible && w.needsPaint && (g.hwnd == 0 || g.hwnd == hwnd)) {
                r.hwnd = hwnd;
                r.msg = WM_PAINT;
                r.time = now();
                return r;
            }
    }
    if (inRange(g, WM_TIMER)) {
        uint32_t t = now();
        if (auto tm = timers_.due(c.id, g.hwnd, t, g.remove)) {
            r.hwnd = tm->hwnd;
            r.msg = WM_TIMER;
            r.wParam = tm->id;
            r.time = t;
            r.timerProc = tm->proc;
            return r;
        }
    }
    return std::nullopt;
}

void Server::post(Client &target, const Posted &p) {
    if (target.kind != wire::ClientKind::Task) return;  // a DOS machine reads no queue
    target.posted.push_back(p);
    pump(target);
}

// ---- Who is waiting ----

// A client that will do nothing more until something is sent or posted to it.
bool Server::settled(const Client &c) const {
    switch (c.kind) {
        case wire::ClientKind::Control:
            return true;
        case wire::ClientKind::Dos:
            return c.frames.empty() || c.frames.back().kind != Frame::Handler;
        case wire::ClientKind::Task:
            return !c.frames.empty() && c.frames.back().kind != Frame::Handler;
    }
    return true;
}

bool Server::othersSettled(const Client &c) const {
    if (!programs_.pending().empty()) return false;
    for (auto &[id, o] : clients_)
        if (o.get() != &c && !o->dead && o->hello && !settled(*o)) return false;
    return true;
}

bool Server::idle() const {
    if (!programs_.pending().empty() || programs_.queued()) return false;
    if (!dosTurns_.empty()) return false;  // a DOS machine's call waits its turn
    // A Windows program whose task has left the session is still on its way to its end until
    // its process has ended.
    auto connected = [this](pid_t pid) {
        for (auto &[id, c] : clients_)
            if (!c->dead && c->hello && c->pid == pid) return true;
        return false;
    };
    if (!programs_.windowsProgramsConnected(connected)) return false;
    for (auto &[id, c] : clients_) {
        if (c->dead || !c->hello) continue;
        if (!settled(*c)) return false;
        if (!c->frames.empty()) {
            const Frame &f = c->frames.back();
            if (f.kind == Frame::GetMsg && !f.get.wait) return false;  // a peek under way
        }
    }
    return true;
}

// ---- Requests ----

void Server::on(Client &c, uint32_t seq, const wire::SendMessage &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "SendMessage from a control client");
    uint32_t cid = c.id;
    if (r.hwnd == kBroadcast) {
        auto to = std::make_shared<std::vector<uint16_t>>(windows_.zorder());
        broadcastStep(cid, seq, to, 0, r);
        return;
    }
    if (!window(r.hwnd)) {
        log("refused", taskName(c) + ": SendMessage to " + hex4(r.hwnd) + ", no such window");
        reply(c, seq, wire::SendMessage::Reply{0});
        return;
    }
    sendFor(c, seq, r.hwnd, r.msg, r.wParam, r.lParam, [this, cid](Frame &f) {
        replyTo(cid, f.seq, wire::SendMessage::Reply{f.result});
    });
}

void Server::broadcastStep(uint32_t cid, uint32_t seq, std::shared_ptr<std::vector<uint16_t>> to,
                           size_t i, wire::MessageFields m) {
    Client *c = client(cid);
    if (!c) return;
    while (i < to->size() && !window((*to)[i])) ++i;
    if (i == to->size()) {
        reply(*c, seq, wire::SendMessage::Reply{0});
        return;
    }
    sendFor(*c, seq, (*to)[i], m.msg, m.wParam, m.lParam, [this, cid, to, i, m](Frame &f) {
        broadcastStep(cid, f.seq, to, i + 1, m);
    });
}

void Server::on(Client &c, uint32_t seq, const wire::PostMessage &r) {
    Posted p{r.hwnd, r.msg, r.wParam, r.lParam, now()};
    if (r.hwnd == kBroadcast) {
        for (auto hwnd : std::vector<uint16_t>(windows_.zorder())) {
            Window *w = window(hwnd);
            if (!w) continue;
            p.hwnd = hwnd;
            if (spies_.any()) spyMessage(c, wire::Spied::Posted, hwnd, r.msg, r.wParam, r.lParam);
            if (Client *t = client(w->owner)) post(*t, p);
        }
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
    post(*t, p);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::PostQuit &r) {
    c.quit = true;
    c.quitCode = r.code;
    reply(c, seq, wire::Empty{});
}

void Server::on(Client &c, uint32_t seq, const wire::GetMessage &r) {
    if (c.kind != wire::ClientKind::Task) return refuse(c, seq, "GetMessage from a non-task");
    Frame f;
    f.kind = Frame::GetMsg;
    f.seq = seq;
    f.get = r;
    f.deadline = Steady::now() + kYieldBound;
    c.waitedOnce = true;
    c.frames.push_back(f);
    pump(c);
}

void Server::on(Client &c, uint32_t seq, const wire::SentResult &r) {
    if (c.frames.empty() || c.frames.back().kind != Frame::Handler ||
        c.frames.back().handling != r.sendId) {
        refuse(c, seq, "a result for message " + std::to_string(r.sendId) +
                           ", which it is not handling");
        return;
    }
    c.frames.pop_back();
    completeWait(r.sendId, r.result, {});
    pump(c);
}

void Server::on(Client &c, uint32_t seq, const wire::DataResult &r) {
    if (c.frames.empty() || c.frames.back().kind != Frame::Handler ||
        c.frames.back().handling != r.readId) {
        refuse(c, seq, "data for read " + std::to_string(r.readId) + ", which it was not asked");
        return;
    }
    c.frames.pop_back();
    completeWait(r.readId, r.ok, r.bytes);
    pump(c);
}

void Server::on(Client &c, uint32_t seq, const wire::SetTimer &r) {
    if (r.hwnd && (!window(r.hwnd) || window(r.hwnd)->owner != c.id))
        return refuse(c, seq, "SetTimer for window " + hex4(r.hwnd) + ", not one of its own");
    reply(c, seq, wire::HandleReply{timers_.set(c.id, r.hwnd, r.id, r.elapse, r.timerProc, now())});
}

void Server::on(Client &c, uint32_t seq, const wire::KillTimer &r) {
    reply(c, seq, wire::BoolReply{timers_.kill(c.id, r.hwnd, r.id)});
}

}  // namespace session
