// The session's event loop: the socket, its clients, the children it started.
#include "server.h"

#include <fcntl.h>
#include <sched.h>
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

#include "profile.h"

namespace session {

namespace {
int pidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// The calls of a DOS machine that WinOldAp carries out as a Windows task.
bool isDosMachineCall(wire::Op op) {
    switch (op) {
        case wire::Op::OpenClipboard:
        case wire::Op::CloseClipboard:
        case wire::Op::EmptyClipboard:
        case wire::Op::SetClipboardData:
        case wire::Op::SetClipboardBytes:
        case wire::Op::GetClipboardData:
        case wire::Op::GetClipboardOwner:
        case wire::Op::ReleaseTimeSlice:
            return true;
        default:
            return false;
    }
}
}  // namespace

Server::Server(Options opts)
    : opts_(std::move(opts)),
      start_(Steady::now()),
      programs_(opts_, log_, RunningTasks{[this](uint16_t h) { return instanceInUse(h); },
                                          [this](const std::string &m) { return instanceOf(m); }},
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

void Server::watchFd(int fd, bool add) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epfd_.get(), add ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, add ? &ev : nullptr);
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
    queuePacket(c, wire::encode(wire::Op::Refused, seq, wire::Refusal{reason}));
}

namespace {
// A client's output the session holds for it: past the first bound it stops reading the
// client's requests until it has read its replies; past the second (events for it that
// others caused) the client is dropped.
constexpr size_t kOutPause = 1u << 20, kOutDrop = 8u << 20;
// How long a new connection has to say hello, in session time.
constexpr uint32_t kHelloMs = 2000;
}  // namespace

void Server::watchClient(Client &c) {
    epoll_event ev{};
    ev.events = (c.reading ? EPOLLIN : 0u) | (c.out.empty() ? 0u : EPOLLOUT);
    ev.data.fd = c.fd.get();
    epoll_ctl(epfd_.get(), EPOLL_CTL_MOD, c.fd.get(), &ev);
}

void Server::queuePacket(Client &c, std::vector<uint8_t> pkt) {
    if (c.dead || !c.fd) return;
    if (c.out.empty()) {
        ssize_t n = ::send(c.fd.get(), pkt.data(), pkt.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(pkt.size())) return;
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            c.dead = true;  // dropped by afterEvents
            return;
        }
    }
    c.outBytes += pkt.size();
    c.out.push_back(std::move(pkt));
    if (c.outBytes > kOutDrop) {
        log("refused", taskName(c) + ": dropped, it left " + std::to_string(c.outBytes) +
                           " bytes of replies and messages unread");
        c.dead = true;
        return;
    }
    if (c.out.size() == 1) watchClient(c);
}

void Server::sendWithFd(Client &c, const std::vector<uint8_t> &pkt, int fd) {
    if (c.dead || !c.fd) return;
    iovec iov{const_cast<uint8_t *>(pkt.data()), pkt.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr *cm = CMSG_FIRSTHDR(&msg);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &fd, sizeof fd);
    // The first packet to a client: its socket has room for it, or the client is broken.
    ssize_t n = c.out.empty() ? ::sendmsg(c.fd.get(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL) : -1;
    if (n != static_cast<ssize_t>(pkt.size())) {
        log("refused", taskName(c) + ": the reply to its hello could not be sent: " +
                           std::strerror(errno));
        c.dead = true;
    }
}

void Server::flushClient(Client &c) {
    while (!c.out.empty()) {
        auto &pkt = c.out.front();
        ssize_t n = ::send(c.fd.get(), pkt.data(), pkt.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n != static_cast<ssize_t>(pkt.size())) {
            c.dead = true;
            return;
        }
        c.outBytes -= pkt.size();
        c.out.pop_front();
        if (!c.reading && c.outBytes <= kOutPause / 2) {
            c.reading = true;
            log("task", taskName(c) + " has read its replies; its requests are read again");
        }
    }
    watchClient(c);
}

// The session's socket, private to its user.
bool Server::listen(std::string *error) {
    std::string path = opts_.dir + "/socket";
    ::unlink(path.c_str());
    listenFd_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        *error = "the session path is too long for a socket: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (!listenFd_ ||
        ::bind(listenFd_.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        ::chmod(path.c_str(), 0600) < 0 || ::listen(listenFd_.get(), 64) < 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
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
    if (!log_.open(opts_.dir, error)) return false;
    if (!heap_.create(opts_.heapLimit, error)) return false;
    heap_.startClock(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         start_.time_since_epoch())
                         .count(),
                     opts_.manualClock);
    // A session that died while it wrote a profile file left the new text beside it.
    for (auto &name : profile::removeLeftovers(opts_.dir))
        log("profile", "removed " + name + ", left by a write that did not finish");
    if (!listen(error)) return false;
    epfd_.reset(epoll_create1(EPOLL_CLOEXEC));
    watchFd(listenFd_.get(), true);
    if (opts_.exitWithPid > 0) {
        exitPidfd_.reset(pidfdOpen(opts_.exitWithPid));
        if (!exitPidfd_) {
            *error = "no process " + std::to_string(opts_.exitWithPid) + " to exit with";
            return false;
        }
        watchFd(exitPidfd_.get(), true);
    }
    if (opts_.oneCpu) {
        cpu_set_t allCpus;  // what the session had before it took one: for host programs
        sched_getaffinity(0, sizeof allCpus, &allCpus);
        int cpu = sched_getcpu();
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (cpu >= 0 && sched_setaffinity(0, sizeof set, &set) == 0) {
            cpu_ = cpu;
            programs_.keepCpu(cpu, allCpus);
        }
    }
    // Grandchildren that lose their parent come to us, so that stop can end them too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    return true;
}

void Server::acceptClient() {
    for (;;) {
        common::UniqueFd fd(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // The connection waits in the backlog; the listening socket stays readable, so it
            // is not watched until a descriptor is free again.
            auto t = Steady::now();
            if (t - acceptPauseLogged_ >= std::chrono::seconds(1)) {
                log("refused", std::string("new connections wait: ") + std::strerror(errno) +
                                   ", with " + std::to_string(clients_.size()) + " connected");
                acceptPauseLogged_ = t;
            }
            epoll_ctl(epfd_.get(), EPOLL_CTL_DEL, listenFd_.get(), nullptr);
            acceptPaused_ = t + std::chrono::seconds(1);
            return;
        }
        if (!fd) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0 ||
            cred.uid != getuid()) {
            log("refused", "connection from uid " + std::to_string(cred.uid) + " (pid " +
                               std::to_string(cred.pid) + "): not the session's user");
            continue;
        }
        auto c = std::make_unique<Client>();
        c->id = nextClientId_++;
        c->pid = cred.pid;
        c->helloDue = now() + kHelloMs;
        fdClient_[fd.get()] = c->id;
        watchFd(fd.get(), true);
        c->fd = std::move(fd);
        clients_[c->id] = std::move(c);
    }
}

void Server::listenAgain() {
    if (!acceptPaused_) return;
    acceptPaused_.reset();
    watchFd(listenFd_.get(), true);
}

void Server::dropSilentClients() {
    uint32_t t = now();
    for (auto &[id, c] : clients_)
        if (!c->hello && !c->dead && static_cast<int32_t>(t - c->helloDue) >= 0) {
            log("refused", "connection of pid " + std::to_string(c->pid) + " dropped: no hello in " +
                               std::to_string(kHelloMs) + " ms");
            c->dead = true;
        }
}

void Server::readClient(Client &c, uint32_t events) {
    static std::vector<uint8_t> buf(wire::kMaxPacket + 1);
    if (!c.reading) {
        // Its requests wait in its socket until it has read its replies; a hang-up is seen now.
        if (events & (EPOLLHUP | EPOLLERR)) c.dead = true;
        return;
    }
    for (int i = 0; i < 64 && !c.dead; ++i) {
        if (c.outBytes > kOutPause) {
            c.reading = false;
            log("task", taskName(c) + " leaves " + std::to_string(c.outBytes) +
                            " bytes of replies unread; its requests wait until it reads them");
            watchClient(c);
            return;
        }
        ssize_t n = ::recv(c.fd.get(), buf.data(), buf.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            c.dead = true;
            return;
        }
        if (static_cast<size_t>(n) > wire::kMaxPacket) {
            refuse(c, 0, "a request larger than " + std::to_string(wire::kMaxPacket) + " bytes");
            continue;
        }
        handlePacket(c, std::span<const uint8_t>(buf.data(), static_cast<size_t>(n)));
    }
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
    if (c.kind == wire::ClientKind::Dos && isDosMachineCall(op)) {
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
    try {
        dispatchOne(c, op, seq, pkt);
    } catch (const std::exception &e) {
        log("fault", taskName(c) + ": request " + std::to_string(h->op) + " failed: " + e.what());
        refuse(c, seq, std::string("the request failed: ") + e.what());
    }
}

void Server::dispatchOne(Client &c, wire::Op op, uint32_t seq, std::span<const uint8_t> pkt) {
    switch (op) {
#define DISPATCH(T, n)                                                                         \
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
    endWaitsOn(c);
    std::erase_if(waiters_, [&](auto &w) { return w.client == c.id; });
    dosTurns_.gone(c.id);
    if (c.kind != wire::ClientKind::Control && c.hello) taskGone(c);
    watchFd(c.fd.get(), false);
    fdClient_.erase(c.fd.get());
    c.fd.reset();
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

int Server::epollTimeout() {
    std::optional<Steady::time_point> soonest;
    auto consider = [&](Steady::time_point t) {
        if (!soonest || t < *soonest) soonest = t;
    };
    for (auto &[id, c] : clients_)
        if (!c->frames.empty() && c->frames.back().kind == Frame::GetMsg &&
            !c->frames.back().get.wait)
            consider(c->frames.back().deadline);
    for (auto &w : waiters_)
        if (w.deadline) consider(*w.deadline);
    if (auto t = dosTurns_.wakeAt(Steady::now())) consider(*t);
    if (acceptPaused_) consider(*acceptPaused_);
    if (!opts_.manualClock)
        for (auto &[id, c] : clients_)
            if (!c->hello) consider(start_ + std::chrono::milliseconds(c->helloDue));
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
            if (c->dead && c->fd) {
                dropClient(*c);
                again = dropped = true;
                break;
            }
    }
    // A descriptor is free again: the connections that waited are taken.
    if (acceptPaused_ && (dropped || Steady::now() >= *acceptPaused_)) listenAgain();
    std::erase_if(clients_, [](auto &p) { return p.second->dead && !p.second->fd; });
    pumpAll();
    serveDosCalls();
    startNext();
    checkWaiters();
}

void Server::stopAll() {
    programs_.stopAll();
    ::unlink((opts_.dir + "/socket").c_str());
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
        int n = epoll_wait(epfd_.get(), events.data(), static_cast<int>(events.size()), epollTimeout());
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listenFd_.get()) {
                acceptClient();
            } else if (fd == exitPidfd_.get()) {
                log("session", "the process it was started with ended");
                stopping_ = true;
            } else if (auto it = fdClient_.find(fd); it != fdClient_.end()) {
                Client *c = clients_[it->second].get();
                if (events[i].events & EPOLLOUT) flushClient(*c);
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    readClient(*c, events[i].events);
            } else if (programs_.owns(fd)) {
                programs_.childEnded(fd);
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
