// Joining the session: a client's hello, and the tasks held back until an earlier instance of
// their module has reached its first wait.
#include <algorithm>

#include "server.h"

namespace session {

void Server::on(Client &c, uint32_t seq, const wire::Hello &r) {
    if (c.hello || c.helloHeld) return refuse(c, seq, "a second hello");
    // Windows 3.0 runs a new instance until it first yields before another can start, so a
    // later instance finds the earlier's classes and windows there. Here instances start side
    // by side: a task whose module has an instance on its way to its first wait is let in when
    // that one has reached it, and which instance is the first is decided as each is let in.
    if (r.kind == wire::ClientKind::Task && mustWait(r.token)) {
        c.helloHeld = true;
        heldHellos_.push_back({c.id, seq, r});
        return;
    }
    greet(c, seq, r);
}

bool Server::mustWait(const std::string &token) const {
    if (token.empty()) return false;
    const auto &pending = programs_.pending();
    auto start =
        std::find_if(pending.begin(), pending.end(), [&](auto &p) { return p.token == token; });
    return start != pending.end() && instanceOnItsWay(start->module);
}

bool Server::instanceOnItsWay(const std::string &module) const {
    for (auto &[id, c] : clients_) {
        if (c->dead || !c->hello || c->kind != wire::ClientKind::Task || c->module != module)
            continue;
        const TaskQueue *q = engine_.find(id);
        if (q && q->frames.empty() && !q->waitedOnce) return true;
    }
    return false;
}

void Server::letHeldTasksIn() {
    for (auto it = heldHellos_.begin(); it != heldHellos_.end();) {
        Client *c = client(it->client);
        if (!c) {
            it = heldHellos_.erase(it);
            continue;
        }
        if (mustWait(it->hello.token)) {
            ++it;
            continue;
        }
        HeldHello held = std::move(*it);
        heldHellos_.erase(it);
        c->helloHeld = false;
        greet(*c, held.seq, held.hello);
        it = heldHellos_.begin();  // the one let in may hold back those after it
    }
}

void Server::greet(Client &c, uint32_t seq, const wire::Hello &r) {
    c.kind = r.kind;
    c.exePath = r.exePath;
    wire::Hello::Reply out = sessionFacts();
    switch (r.kind) {
        case wire::ClientKind::Task:
            if (!admitTask(c, seq, r, out)) return;
            break;
        case wire::ClientKind::Dos:
            if (!admitDos(c, seq, r, out)) return;
            break;
        case wire::ClientKind::Control:
            // The verb that asks ("win start"), as the log names what it does.
            c.module = r.module;
            break;
        default:
            return refuse(c, seq, "hello of unknown kind " + std::to_string(uint16_t(r.kind)));
    }
    c.hello = true;
    engine_.join(c.id, c.kind);
    out.taskId = c.id;
    if (r.kind == wire::ClientKind::Control) return reply(c, seq, out);
    // A task maps the global heap, whose memory it receives with the reply. The reply goes
    // first: a DOS machine waits for it as it starts.
    replyWithFd(c, seq, out, heap_.fd());
    log("task", taskName(c) + " joined");
}

wire::Hello::Reply Server::sessionFacts() const {
    wire::Hello::Reply out;
    out.mode = opts_.mode;
    out.debug = opts_.debug;
    out.cpu = static_cast<int16_t>(placement_.cpu());
    out.drives = opts_.drives;
    out.windowsDir = opts_.dir;
    out.systemDir = opts_.systemDir;
    return out;
}

bool Server::admitTask(Client &c, uint32_t seq, const wire::Hello &r, wire::Hello::Reply &out) {
    auto start = programs_.claim(r.token);
    if (!start) {
        refuse(c, seq, "a task start token that WinExec did not give");
        return false;
    }
    // The previous instance is one that is there as this one joins.
    out.hPrevInstance = instanceOf(start->module);
    c.module = start->module;
    c.hInstance = start->hInstance;
    c.exePath = start->exePath;
    c.modulePath = out.modulePath = start->dosPath;
    out.hInstance = start->hInstance;
    out.cmdShow = start->show;
    out.cmdLine = start->cmdLine;
    // Its place in the task table was taken when WinExec started it.
    c.slot = start->slot;
    heap_.giveTask(c.slot, c.id);
    if (!c.slot) {
        refuse(c, seq, "no room for another task");
        return false;
    }
    seatTask(c, out);
    return true;
}

bool Server::admitDos(Client &c, uint32_t seq, const wire::Hello &r, wire::Hello::Reply &out) {
    placement_.dosJoined(c.id, c.pid, r.waitsAwake, r.cpu);
    c.module = r.module.empty() ? "DOS" : upper(r.module);
    if (!r.exePath.empty()) c.modulePath = out.modulePath = programs_.programDosPath(r.exePath);
    c.slot = heap_.addTask(c.id);
    if (!c.slot) {
        // A DOS machine without a place has no WinOldAp task, and no services: it is told so
        // with the session's mode (and no task), and let go.
        log("refused", taskName(c) + ": no room for another task");
        reply(c, seq, out);
        c.dead = true;
        return false;
    }
    seatTask(c, out);
    const bool windowed = opts_.mode == wire::Mode::Enhanced;
    out.hwnd = c.dosWindow = windows_.createDos(c.id, c.module, windowed && !r.box);
    // A machine in a box of its own reads its own window's keyboard, one in another's box
    // that box's.
    if (windowed) c.dosBox = r.box && window(r.box) ? r.box : r.box ? 0 : c.dosWindow;
    // A machine that WinExec started shows its window as WinExec was told to: Program
    // Manager's DOS prompt comes up active, on top.
    if (windowed && !r.box)
        if (auto show = programs_.hostShow(c.pid))
            if (Window *w = window(c.dosWindow)) {
                windows_.show(*w, *show);
                w->needsPaint = w->erase = false;  // WinOldAp draws the screen itself
            }
    return true;
}

void Server::seatTask(Client &c, wire::Hello::Reply &out) {
    auto lock = std::find(failLock_.begin(), failLock_.end(), c.module);
    if (lock != failLock_.end()) {
        failLock_.erase(lock);
        heap_.failNextLock(c.slot);
    }
    out.heapSlot = c.slot;
}

}  // namespace session
