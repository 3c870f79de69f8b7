/*
 * Passes messages, sends and reads between clients by keeping a stack of frames for each one, of
 * which only the top frame decides what happens next. A request pushes a frame and calls pump,
 * which works from the top down until it meets a frame that has to wait for something. A send or
 * read leaves a Wait frame with the asker and an Incoming with the target; deliver turns the
 * latter into a Handler frame, and answered pops that and completes the wait. One id from nextId_
 * ties these pieces together, with waitOwner_ leading from the id back to the asker.
 */
#include "message_engine.h"

#include <algorithm>

#include "windows_constants.h"

namespace session {

namespace {
// How long PeekMessage lets the other tasks run before it reports an empty queue, at most.
constexpr auto kYieldBound = std::chrono::milliseconds(250);

// A range of 0 to 0 lets every message through; otherwise both ends are included, so 15 to 15 lets
// only WM_PAINT (15) through.
bool inRange(const wire::GetMessage &g, uint16_t msg) {
    return (g.min == 0 && g.max == 0) || (msg >= g.min && msg <= g.max);
}
}  // namespace

void MessageEngine::join(uint32_t client, wire::ClientKind kind) { queues_[client].kind = kind; }

void MessageEngine::leave(uint32_t client) {
    auto it = queues_.find(client);
    if (it == queues_.end()) return;
    // The queue is taken out of the table before any wait is completed: completeWait pumps the
    // askers, whose continuations may send again and must not find this client as a target.
    TaskQueue q = std::move(it->second);
    queues_.erase(it);
    // Whoever still waits for this client gets 0 and no bytes, whether the request was undelivered
    // or was being handled; otherwise its Wait frame would never become ready.
    for (auto &in : q.incoming) completeWait(in.id, 0, {});
    for (auto &f : q.frames)
        if (f.kind == Frame::Handler) completeWait(f.handling, 0, {});
    // The client's own waits are forgotten, so an answer that another client gives later finds no
    // owner and is dropped by completeWait.
    std::erase_if(waitOwner_, [client](auto &p) { return p.second == client; });
}

TaskQueue *MessageEngine::queue(uint32_t client) {
    auto it = queues_.find(client);
    return it == queues_.end() ? nullptr : &it->second;
}

const TaskQueue *MessageEngine::find(uint32_t client) const {
    auto it = queues_.find(client);
    return it == queues_.end() ? nullptr : &it->second;
}

// ---- Frames ----

// A frame that waits, on the client's behalf, for the answer to a send or a read.
Frame MessageEngine::waitFrame(uint32_t seq, Then then) {
    Frame f;
    f.kind = Frame::Wait;
    f.seq = seq;
    f.waitId = nextId_++;
    f.then = std::move(then);
    return f;
}

void MessageEngine::sendFor(Client &c, uint32_t seq, uint16_t hwnd, uint16_t msg,
                            uint16_t wParam, int32_t lParam, Then then,
                            std::optional<std::vector<uint8_t>> answer) {
    TaskQueue *q = queue(c.id);
    // Without a queue there is nowhere to keep a frame, but the continuation still runs, once,
    // with a frame that holds only the sequence number.
    if (!q) return finishNow(seq, then);
    host_.spySent(c, hwnd, msg, wParam, lParam);
    Frame f = waitFrame(seq, std::move(then));
    const Window *w = windows_.get(hwnd);
    Client *t = w ? host_.liveClient(w->owner) : nullptr;
    TaskQueue *tq = t ? queue(t->id) : nullptr;
    // A DOS machine's window answers as DefWindowProc would while the machine is not inside a
    // call: WinOldAp is always there to answer for it.
    if (!tq || (tq->kind == wire::ClientKind::Dos && tq->frames.empty())) {
        f.ready = true;
        q->frames.push_back(std::move(f));
        pump(c);
        return;
    }
    // The owner and the Wait frame are in place before either side is pumped, since completeWait
    // needs both to bring the answer home.
    waitOwner_[f.waitId] = c.id;
    Incoming in{Incoming::Send, f.waitId, hwnd, msg, wParam, lParam, 0, 0, 0, {}};
    // Only a client that sends to itself can get its call's reply along with the message; deliver
    // then notes the sequence number for answeredAhead.
    if (t == &c && answer) {
        in.answers = seq;
        in.answer = std::move(*answer);
    }
    q->frames.push_back(std::move(f));
    tq->incoming.push_back(std::move(in));
    // The target goes first. When a client sends to itself, the single pump below finds its new
    // Wait frame on top and delivers the message to it.
    if (t != &c) pump(*t);
    pump(c);
}

void MessageEngine::readFor(Client &c, uint32_t seq, Client &target, uint32_t offset,
                            uint16_t count, Then then) {
    TaskQueue *q = queue(c.id), *tq = queue(target.id);
    if (!q || !tq) return finishNow(seq, then);
    Frame f = waitFrame(seq, std::move(then));
    waitOwner_[f.waitId] = c.id;
    q->frames.push_back(std::move(f));
    // The target handles a read as it does a send, with a Handler frame that it must answer, and
    // takes it in turn with the sends queued before it.
    tq->incoming.push_back(Incoming{Incoming::Read, f.waitId, 0, 0, 0, 0, offset, count, 0, {}});
    pump(target);
    pump(c);
}

void MessageEngine::finishNow(uint32_t seq, const Then &then) {
    Frame f;
    f.seq = seq;
    then(f);
}

void MessageEngine::completeWait(uint32_t waitId, int32_t result, std::vector<uint8_t> bytes) {
    auto it = waitOwner_.find(waitId);
    if (it == waitOwner_.end()) return;
    uint32_t owner = it->second;
    // Erased at the first answer, so a second completion of the same id does nothing.
    waitOwner_.erase(it);
    TaskQueue *q = queue(owner);
    if (!q) return;
    for (auto &f : q->frames)
        if (f.kind == Frame::Wait && f.waitId == waitId) {
            f.ready = true;
            f.result = result;
            f.bytes = std::move(bytes);
        }
    // The frame may lie under others, as when the owner is handling a message itself; it then
    // stays ready until pump gets down to it.
    pump(owner);
}

bool MessageEngine::answeredAhead(uint32_t client, uint32_t seq) {
    TaskQueue *q = queue(client);
    if (!q) return false;
    auto it = std::find(q->answeredAhead.begin(), q->answeredAhead.end(), seq);
    if (it == q->answeredAhead.end()) return false;
    // Each entry counts for one question: asking again about the same sequence number gives false.
    q->answeredAhead.erase(it);
    return true;
}

bool MessageEngine::deliver(Client &c, TaskQueue &q) {
    if (q.incoming.empty()) return false;
    Incoming in = std::move(q.incoming.front());
    q.incoming.pop_front();
    Frame h;
    h.kind = Frame::Handler;
    h.handling = in.id;
    q.frames.push_back(std::move(h));
    if (in.kind == Incoming::Send) {
        // The call's reply goes with the message: the session sends it no other.
        if (in.answers) q.answeredAhead.push_back(in.answers);
        host_.send(c, wire::encode(0, wire::Sent{in.id, in.hwnd, in.msg, in.wParam, in.lParam,
                                                 in.answers, std::move(in.answer)}));
    } else {
        host_.send(c, wire::encode(0, wire::ReadData{in.id, in.offset, in.count}));
    }
    return true;
}

void MessageEngine::replyGot(Client &c, uint32_t seq, const wire::GetMessage::Reply &r) {
    if (seq && seq == c.unanswered) return;
    host_.send(c, wire::encode(wire::Op::Reply, seq, r));
}

void MessageEngine::pump(uint32_t client) {
    if (Client *c = host_.liveClient(client)) pump(*c);
}

void MessageEngine::pump(Client &c) {
    // The queue is looked up anew on each pass, because a continuation run below may have changed
    // the frames, killed the client or removed its queue.
    for (TaskQueue *q; !c.dead && (q = queue(c.id)) && !q->frames.empty();) {
        Frame &f = q->frames.back();
        if (f.kind == Frame::Handler) return;
        if (f.kind == Frame::Wait) {
            if (f.ready) {
                // Moved out and popped before the continuation runs, since that may push frames of
                // its own on this stack.
                Frame done = std::move(f);
                q->frames.pop_back();
                if (done.then) done.then(done);
                continue;
            }
            // A waiting client still takes sends. If A sends to B and B's handler sends to A, A
            // handles that one on top of its Wait frame; without this both would wait forever.
            deliver(c, *q);
            return;
        }
        // GetMsg: sent messages come first, then the queue.
        if (deliver(c, *q)) return;
        // Copied because the frame, and f with it, is gone by the time the reply is made.
        uint32_t seq = f.seq;
        if (auto m = takeMessage(c, *q, f.get)) {
            q->frames.pop_back();
            replyGot(c, seq, *m);
            continue;
        }
        // A peek that finds nothing is answered empty at once, unless it yields: then it is held
        // until the other clients have settled or its deadline has passed. A waiting GetMsg stays
        // on the stack.
        if (!f.get.wait && (!f.get.yield || othersSettled(c.id) || Steady::now() >= f.deadline)) {
            q->frames.pop_back();
            replyGot(c, seq, wire::GetMessage::Reply{});
            continue;
        }
        return;
    }
}

void MessageEngine::pumpAll() {
    // The ids are copied first, as pumping may add or remove queues; a client that has gone
    // meanwhile is skipped by the lookup in pump.
    std::vector<uint32_t> ids;
    for (auto &[id, q] : queues_) ids.push_back(id);
    for (auto id : ids) pump(id);
}

// ---- Queues ----

void MessageEngine::getMessage(Client &c, uint32_t seq, const wire::GetMessage &r) {
    TaskQueue *q = queue(c.id);
    if (!q) return;
    Frame f;
    f.kind = Frame::GetMsg;
    f.seq = seq;
    f.get = r;
    // Set for every request, but pump looks at it only for a peek that yields.
    f.deadline = Steady::now() + kYieldBound;
    q->waitedOnce = true;
    q->frames.push_back(std::move(f));
    pump(c);
}

bool MessageEngine::answered(Client &c, uint32_t id, int32_t result, std::vector<uint8_t> bytes) {
    TaskQueue *q = queue(c.id);
    // Answers must come in the reverse order of delivery: with message 7 delivered and then 8
    // inside it, 7 is refused until 8 has been answered. A refused answer changes nothing.
    if (!q || q->frames.empty() || q->frames.back().kind != Frame::Handler ||
        q->frames.back().handling != id)
        return false;
    // Popped before the wait is completed, so that a client that sent to itself has its Wait frame
    // on top again when completeWait pumps it.
    q->frames.pop_back();
    completeWait(id, result, std::move(bytes));
    pump(c);
    return true;
}

std::optional<wire::GetMessage::Reply> MessageEngine::takeMessage(Client &c, TaskQueue &q,
                                                                  const wire::GetMessage &g) {
    wire::GetMessage::Reply r;
    r.got = 1;
    // The order of these steps is the priority: posted messages in the order they came, then quit,
    // paint and timers, each only if it passes the window and range filters.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if ((g.hwnd == 0 || it->hwnd == g.hwnd) && inRange(g, it->msg)) {
            r.hwnd = it->hwnd;
            r.msg = it->msg;
            r.wParam = it->wParam;
            r.lParam = it->lParam;
            r.time = it->time;
            if (g.remove) q.posted.erase(it);
            return r;
        }
    }
    // Quit is a flag and not a queue entry, so it comes after the matching posted messages, and
    // several postQuit calls give one WM_QUIT with the last code. It belongs to no window, hence
    // only an unfiltered hwnd gets it.
    if (q.quit && g.hwnd == 0 && inRange(g, WM_QUIT)) {
        r.msg = WM_QUIT;
        r.wParam = static_cast<uint16_t>(q.quitCode);
        r.time = host_.now();
        if (g.remove) q.quit = false;
        return r;
    }
    if (inRange(g, WM_PAINT)) {
        // Taking WM_PAINT does not clear needsPaint, even with remove set: the same window is
        // reported again until the flag is cleared elsewhere.
        for (auto &[hwnd, w] : windows_.all())
            if (w.owner == c.id && w.visible && w.needsPaint && (g.hwnd == 0 || g.hwnd == hwnd)) {
                r.hwnd = hwnd;
                r.msg = WM_PAINT;
                r.time = host_.now();
                return r;
            }
    }
    if (inRange(g, WM_TIMER)) {
        uint32_t t = host_.now();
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

void MessageEngine::post(Client &target, const Posted &p) {
    TaskQueue *q = queue(target.id);
    if (!q || q->kind != wire::ClientKind::Task) return;  // a DOS machine reads no queue
    q->posted.push_back(p);
    pump(target);
}

void MessageEngine::postQuit(Client &c, int32_t code) {
    if (TaskQueue *q = queue(c.id)) {
        // Nothing is pumped here; takeMessage finds the flag the next time the client's GetMsg is
        // looked at.
        q->quit = true;
        q->quitCode = code;
    }
}

// ---- Who is waiting ----

bool MessageEngine::settled(uint32_t client) const {
    const TaskQueue *q = find(client);
    if (!q || q->kind == wire::ClientKind::Control) return true;
    // A DOS machine counts as busy only while it handles a message. A task with no frames is
    // running its own code, so for it an empty stack means not settled.
    if (q->kind == wire::ClientKind::Dos)
        return q->frames.empty() || q->frames.back().kind != Frame::Handler;
    return !q->frames.empty() && q->frames.back().kind != Frame::Handler;
}

bool MessageEngine::othersSettled(uint32_t client) const {
    // A program being started counts as unsettled, though it may have no queue yet.
    if (host_.programsStarting()) return false;
    for (auto &[id, q] : queues_)
        if (id != client && !settled(id)) return false;
    return true;
}

bool MessageEngine::allWaiting() const {
    for (auto &[id, q] : queues_) {
        if (!settled(id)) return false;
        // Stricter than settled, which accepts a held peek: that client will go on by itself when
        // its deadline passes, so not everyone is waiting.
        if (!q.frames.empty() && q.frames.back().kind == Frame::GetMsg && !q.frames.back().get.wait)
            return false;  // a peek under way
    }
    return true;
}

std::optional<Steady::time_point> MessageEngine::nextPeekDeadline() const {
    std::optional<Steady::time_point> soonest;
    // Only a peek on top of its stack counts, as one under a Handler frame cannot be answered yet.
    // With no such peek the result is empty.
    for (auto &[id, q] : queues_)
        if (!q.frames.empty() && q.frames.back().kind == Frame::GetMsg && !q.frames.back().get.wait)
            if (!soonest || q.frames.back().deadline < *soonest) soonest = q.frames.back().deadline;
    return soonest;
}

}  // namespace session
