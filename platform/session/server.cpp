// The session's event loop, its dispatch of requests, and what happens when a client goes.
#include "server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "log_file.h"
#include "profile.h"

namespace session {

namespace {
int pidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
}  // namespace

Server::Server(Options opts)
    : opts_(std::move(opts)),
      start_(Steady::now()),
      programs_(opts_, log_, placement_,
                RunningTasks{[this](uint16_t h) { return instanceInUse(h); },
                             [this] { return heap_.reserveTask(); },
                             [this](uint32_t slot) { heap_.removeTask(slot); }},
                [this](int fd, bool add) { watchFd(fd, add); }) {}

bool Server::instanceInUse(uint16_t hInstance) const {
    for (auto &[id, c] : clients_)
        if (c->hInstance == hInstance && !c->dead) return true;
    return false;
}

Client *Server::taskOf(uint16_t hInstance) {
    for (auto &[id, c] : clients_)
        if (!c->dead && c->kind == wire::ClientKind::Task && c->hInstance == hInstance)
            return c.get();
    return nullptr;
}

uint16_t Server::instanceOf(const std::string &module) const {
    uint16_t h = 0;
    for (auto &[id, c] : clients_)
        if (!c->dead && c->kind == wire::ClientKind::Task && c->module == module) h = c->hInstance;
    return h;
}

Server::~Server() = default;

uint32_t Server::now() const {
    if (opts_.manualClock) return heap_.manualNow();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start_).count());
}

Client *Server::client(uint32_t id) {
    auto it = clients_.find(id);
    return it == clients_.end() || it->second->dead ? nullptr : it->second.get();
}

std::string Server::taskName(const Client &c) const {
    return "task " + std::to_string(c.id) + (c.module.empty() ? "" : " (" + c.module + ")");
}

void Server::refuse(Client &c, uint32_t seq, const std::string &reason) {
    log("refused", taskName(c) + ": " + reason);
    if (seq && seq == c.unanswered) return;
    queuePacket(c, wire::encode(wire::Op::Refused, seq, wire::Refusal{reason}));
}

bool Server::setUp(std::string *error) {
    struct stat st {};
    if (stat(opts_.dir.c_str(), &st) < 0 || !S_ISDIR(st.st_mode)) {
        *error = "the session directory " + opts_.dir + " does not exist";
        return false;
    }
    if (st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        *error = "the session directory " + opts_.dir + " must be the user's own, mode 0700";
        return false;
    }
    // The directory is this session's alone before anything in it is touched.
    if (!sessionDir_.take(opts_.lockFd, error)) return false;
    if (!log_.open(opts_.dir, error)) return false;
    if (!heap_.create(opts_.heapLimit, error)) return false;
    heap_.startClock(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         start_.time_since_epoch())
                         .count(),
                     opts_.manualClock);
    // A session that died while it wrote a profile file left the new text beside it.
    for (auto &name : profile::removeLeftovers(opts_.dir))
        log("profile", "removed " + name + ", left by a write that did not finish");
    // What can still fail is asked before the mode file and the socket are made, so that a
    // session that does not start leaves neither.
    if (opts_.exitWithPid > 0) {
        exitPidfd_.reset(pidfdOpen(opts_.exitWithPid));
        if (!exitPidfd_) {
            *error = "no process " + std::to_string(opts_.exitWithPid) + " to exit with";
            return false;
        }
    }
    if (opts_.oneCpu) placement_.keepOne();
    if (!listen(error)) {
        sessionDir_.removeOwnFiles();
        return false;
    }
    sessionDir_.socketMade();
    epfd_.reset(epoll_create1(EPOLL_CLOEXEC));
    watchFd(listenFd_.get(), true);
    watchFd(sessionDir_.watchFd(), true);
    if (exitPidfd_) watchFd(exitPidfd_.get(), true);
    // Grandchildren that lose their parent come to us, so that stop can end them too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    return true;
}

void Server::handlePacket(Client &c, std::span<const uint8_t> pkt) {
    auto h = wire::header(pkt);
    if (!h) {
        refuse(c, 0, "a packet shorter than its header");
        return;
    }
    auto op = static_cast<wire::Op>(h->op);
    uint32_t seq = h->seq;
    if (!c.hello && op != wire::Op::Hello) {
        refuse(c, seq, "a request before hello");
        return;
    }
    // Held while it waits for the answer, a DOS machine that sleeps wakes on the session's
    // processor and need not move there.
    if (c.kind == wire::ClientKind::Dos && op != wire::Op::Hello && !(h->flags & wire::kNoReply))
        placement_.dosWaits(c.id, c.pid);
    if (c.kind == wire::ClientKind::Dos && wire::hasProperty(op, wire::kDosCall)) {
        // Releasing the time slice lets the others' waiting calls go first.
        if (op == wire::Op::ReleaseTimeSlice) dosTurns_.release(c.id);
        if (!dosTurns_.admit(c.id, pkt, windowsTaskRuns(), Steady::now())) return;
    }
    dispatch(c, pkt);
}

void Server::dispatch(Client &c, std::span<const uint8_t> pkt) {
    auto h = wire::header(pkt);
    auto op = static_cast<wire::Op>(h->op);
    uint32_t seq = h->seq;
    // An exception inside one request (memory that cannot be had) fails that request alone.
    if (wire::hasProperty(op, wire::kScreen)) screenWatchers_.changed();
    // A posted request's answer is known to its sender; one that comes later is sent.
    c.unanswered = (h->flags & wire::kNoReply) ? seq : 0;
    try {
        dispatchOne(c, op, seq, pkt);
    } catch (const std::exception &e) {
        const char *name = wire::requestName(op);
        log("fault", taskName(c) + ": request " + (name ? name : std::to_string(h->op)) +
                         " failed: " + e.what());
        refuse(c, seq, std::string("the request failed: ") + e.what());
    }
    c.unanswered = 0;
}

void Server::dispatchOne(Client &c, wire::Op op, uint32_t seq, std::span<const uint8_t> pkt) {
    switch (op) {
#define DISPATCH(T, ...)                                                                       \
    case wire::Op::T: {                                                                        \
        auto r = wire::decode<wire::T>(pkt);                                                   \
        if (!r) {                                                                              \
            refuse(c, seq, "a malformed " #T " request");                                      \
            return;                                                                            \
        }                                                                                      \
        on(c, seq, *r);                                                        \
        return;                                                                                \
    }
        WIRE_REQUESTS(DISPATCH)
#undef DISPATCH
        default:
            refuse(c, seq, "an unknown request " + std::to_string(static_cast<uint16_t>(op)));
    }
}

void Server::dropClient(Client &c) {
    c.dead = true;
    engine_.leave(c.id);
    std::erase_if(waiters_, [&](auto &w) { return w.client == c.id; });
    dosTurns_.gone(c.id);
    dosKeyboards_.clientGone(c.id);
    placement_.gone(c.id);
    if (c.kind != wire::ClientKind::Control && c.hello) {
        taskGone(c);
        screenWatchers_.changed();  // its windows are gone
    }
    watchFd(c.link.fd(), false);
    fdClient_.erase(c.link.fd());
    c.link.close();
}

// The task has ended: each table forgets what was the task's.
void Server::taskGone(Client &c) {
    windowsGone(windows_.taskGone(c.id));
    timers_.taskGone(c.id);
    clip_.taskGone(c.id);
    heap_.taskGone(c.id, c.slot);
    // A module's classes go with its last task.
    bool others = false;
    for (auto &[oid, o] : clients_)
        if (oid != c.id && !o->dead && o->module == c.module) others = true;
    if (!others && c.kind == wire::ClientKind::Task) classes_.moduleGone(c.module);
    log("task", taskName(c) + " ended");
}

bool Server::idle() const {
    if (!programs_.pending().empty() || programs_.queued()) return false;
    if (!dosTurns_.empty()) return false;  // a DOS machine's call waits its turn
    if (dosKeyboards_.busy()) return false;  // a DOS box is busy with keys typed into it
    // A Windows program whose task has left the session is still on its way to its end until
    // its process has ended.
    auto connected = [this](pid_t pid) {
        for (auto &[id, c] : clients_)
            if (!c->dead && c->hello && c->pid == pid) return true;
        return false;
    };
    return programs_.windowsProgramsConnected(connected) && engine_.allWaiting();
}

int Server::epollTimeout() {
    std::optional<Steady::time_point> soonest;
    auto consider = [&](Steady::time_point t) {
        if (!soonest || t < *soonest) soonest = t;
    };
    if (auto t = engine_.nextPeekDeadline()) consider(*t);
    for (auto &w : waiters_)
        if (w.deadline) consider(*w.deadline);
    if (auto t = dosTurns_.wakeAt(Steady::now())) consider(*t);
    if (acceptPaused_) consider(*acceptPaused_);
    for (auto &[id, c] : clients_)
        if (!c->hello && !c->helloHeld) consider(c->link.helloDue());
    if (!opts_.manualClock)
        if (auto left = timers_.untilNext(now()))
            consider(Steady::now() + std::chrono::milliseconds(*left));
    if (!soonest) return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*soonest - Steady::now())
                  .count();
    return static_cast<int>(std::clamp<long long>(ms + 1, 0, 60000));
}

void Server::afterEvents() {
    dropSilentClients();
    // Clients whose socket broke while we wrote to them.
    bool dropped = false;
    for (bool again = true; again;) {
        again = false;
        for (auto &[id, c] : clients_)
            if (c->dead && c->link.open()) {
                dropClient(*c);
                again = dropped = true;
                break;
            }
    }
    // A descriptor is free again: the connections that waited are taken.
    if (acceptPaused_ && (dropped || Steady::now() >= *acceptPaused_)) listenAgain();
    std::erase_if(clients_, [](auto &p) { return p.second->dead && !p.second->link.open(); });
    engine_.pumpAll();
    serveDosCalls();
    letHeldTasksIn();
    startNext();
    // Before the waiters: who hears that the session is idle finds the word of a change that
    // came before it already sent.
    tellScreenWatchers();
    checkWaiters();
}

void Server::stopAll() {
    programs_.stopAll();
    sessionDir_.leave();
}

int Server::run(int readyFd) {
    common::UniqueFd ready(readyFd);
    std::string error;
    if (!setUp(&error)) {
        std::fprintf(stderr, "win session: %s\n", error.c_str());
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    log("session", "started in " + opts_.dir);
    if (ready) {
        char one = 1;
        (void)!::write(ready.get(), &one, 1);
        ready.reset();
    }
    startPrograms();
    std::vector<epoll_event> events(64);
    while (!stopping_) {
        int n = waitForEvents(epfd_.get(), events.data(), static_cast<int>(events.size()),
                              epollTimeout(),
                              placement_.waitsAwake() ? Placement::kAwakeBound
                                                      : std::chrono::microseconds(0));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listenFd_.get()) {
                acceptClient();
            } else if (fd == sessionDir_.watchFd()) {
                std::string why;
                if (sessionDir_.gone(&why)) {
                    log("session", why + "; the session ends");
                    stopping_ = true;
                }
            } else if (fd == exitPidfd_.get()) {
                log("session", "the process it was started with ended");
                stopping_ = true;
            } else if (auto it = fdClient_.find(fd); it != fdClient_.end()) {
                Client *c = clients_[it->second].get();
                if (events[i].events & EPOLLOUT) flushClient(*c);
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    readClient(*c, events[i].events);
            } else if (programs_.owns(fd)) {
                programs_.ready(fd);
            }
        }
        afterEvents();
    }
    stopAll();
    return 0;
}

int run(const Options &opts, int readyFd) {
    Server s(opts);
    return s.run(readyFd);
}

}  // namespace session
