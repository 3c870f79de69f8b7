// The session's links to its clients: the listening socket, accepting, reading requests,
// and the output each client has not taken yet.
#include "server.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/mman.h>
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
#include <memory>

#include "profile.h"
#include "socket_file.h"

namespace session {

void Server::watchFd(int fd, bool add) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epfd_.get(), add ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, add ? &ev : nullptr);
}

namespace {
// How long a new connection has to say hello, in real time.
constexpr std::chrono::milliseconds kHello{2000};
}  // namespace

void Server::watchClient(Client &c) {
    epoll_event ev{};
    ev.events = c.link.events();
    ev.data.fd = c.link.fd();
    epoll_ctl(epfd_.get(), EPOLL_CTL_MOD, c.link.fd(), &ev);
}

void Server::queuePacket(Client &c, std::vector<uint8_t> pkt, common::UniqueFd file) {
    if (c.dead || !c.link.open()) return;
    switch (c.link.send(std::move(pkt), std::move(file))) {
        case ClientLink::Sent::Now:
        case ClientLink::Sent::Queued:
            return;
        case ClientLink::Sent::QueuedFirst:
            watchClient(c);
            return;
        case ClientLink::Sent::Overflow:
            log("refused", taskName(c) + ": dropped, it left " + std::to_string(c.link.unread()) +
                               " bytes of replies and messages unread");
            c.dead = true;  // dropped by afterEvents
            return;
        case ClientLink::Sent::Broken:
            c.dead = true;
            return;
    }
}

void Server::queueInFile(Client &c, uint32_t seq, const std::vector<uint8_t> &pkt) {
    if (c.dead || !c.link.open()) return;
    common::UniqueFd file(::memfd_create("reply", MFD_CLOEXEC));
    size_t written = 0;
    int error = file ? 0 : errno;
    while (file && written < pkt.size()) {
        ssize_t n = ::write(file.get(), pkt.data() + written, pkt.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (written < pkt.size())
        return refuse(c, seq, "a reply of " + std::to_string(pkt.size()) +
                                  " bytes could not be put in a file: " + std::strerror(error));
    // The header alone goes in the socket, in its place among the client's output; the whole
    // packet in the file that goes with it.
    wire::Header h{static_cast<uint16_t>(wire::Op::Reply), wire::kReplyInFile, seq};
    std::vector<uint8_t> head(sizeof h);
    std::memcpy(head.data(), &h, sizeof h);
    queuePacket(c, std::move(head), std::move(file));
}

void Server::sendWithFd(Client &c, const std::vector<uint8_t> &pkt, int fd) {
    if (c.dead || !c.link.open()) return;
    // The first packet to a client: its socket has room for it, or the client is broken.
    ssize_t n = c.link.sendWithFd(pkt, fd);
    if (n != static_cast<ssize_t>(pkt.size())) {
        // A client that has gone before its hello was answered (a DOS program that says hello
        // as it starts may end first) has nothing more to be told: that is no fault.
        if (n >= 0 || (errno != EPIPE && errno != ECONNRESET))
            log("refused", taskName(c) + ": the reply to its hello could not be sent: " +
                               (n >= 0 ? std::string("cut short") : std::strerror(errno)));
        c.dead = true;
    }
}

void Server::flushClient(Client &c) {
    bool readAgain = false;
    if (c.link.flush(&readAgain) == ClientLink::Flushed::Broken) {
        c.dead = true;
        return;
    }
    if (readAgain) log("task", taskName(c) + " has read its replies; its requests are read again");
    watchClient(c);
}

// The session's socket, private to its user.
bool Server::listen(std::string *error) {
    // Its place is free: SessionDir::take removed a stale socket and refused anything else.
    std::string path = wire::socketPath(opts_.dir);
    listenFd_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        *error = "the session path is too long for a socket: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (!listenFd_ || ::bind(listenFd_.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::chmod(path.c_str(), 0600) < 0 || ::listen(listenFd_.get(), 64) < 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());  // a socket that nobody will answer on
        return false;
    }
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
        if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0 || cred.uid != uid_) {
            log("refused", "connection from uid " + std::to_string(cred.uid) + " (pid " +
                               std::to_string(cred.pid) + "): not the session's user");
            continue;
        }
        auto c = std::make_unique<Client>();
        c->id = nextClientId_++;
        c->pid = cred.pid;
        fdClient_[fd.get()] = c->id;
        watchFd(fd.get(), true);
        c->link = ClientLink(std::move(fd), Steady::now() + kHello);
        Client &added = *c;
        clients_[c->id] = std::move(c);
        // A client says hello as soon as it has connected: mostly it is there already, and
        // taken now it needs no turn of the loop (whose wait would have to be timed, for a
        // hello that does not come).
        readClient(added, EPOLLIN);
    }
}

uint32_t Server::adopt(common::UniqueFd fd) {
    auto c = std::make_unique<Client>();
    c->id = nextClientId_++;
    fdClient_[fd.get()] = c->id;
    c->link = ClientLink(std::move(fd), Steady::time_point::max());
    uint32_t id = c->id;
    clients_[id] = std::move(c);
    return id;
}

void Server::endAll() {
    for (auto &[id, c] : clients_) c->dead = true;
    afterEvents();
}

void Server::listenAgain() {
    if (!acceptPaused_) return;
    acceptPaused_.reset();
    watchFd(listenFd_.get(), true);
}

void Server::dropSilentClients() {
    if (std::all_of(clients_.begin(), clients_.end(),
                    [](auto &p) { return p.second->hello || p.second->helloHeld; }))
        return;
    auto t = Steady::now();
    for (auto &[id, c] : clients_)
        if (!c->hello && !c->helloHeld && !c->dead && t >= c->link.helloDue()) {
            log("refused", "connection of pid " + std::to_string(c->pid) + " dropped: no hello in " +
                               std::to_string(kHello.count()) + " ms");
            c->dead = true;
        }
}

namespace {
bool awaitsReply(std::span<const uint8_t> pkt) {
    auto h = wire::header(pkt);
    if (!h || (h->flags & wire::kNoReply)) return false;
    return !wire::hasProperty(static_cast<wire::Op>(h->op), wire::kUnanswered);
}
}  // namespace

void Server::readClient(Client &c, uint32_t events) {
    // Not zero-filled: only the pages that a request's bytes land in become resident, so the
    // session does not hold a whole largest packet's worth of memory for small requests.
    static const auto buf = std::make_unique_for_overwrite<uint8_t[]>(wire::kMaxPacket + 1);
    if (!c.link.reading()) {
        // Its requests wait in its socket until it has read its replies; a hang-up is seen now.
        if (events & (EPOLLHUP | EPOLLERR)) c.dead = true;
        return;
    }
    for (int i = 0; i < 64 && !c.dead; ++i) {
        if (c.link.unread() > ClientLink::kOutPause) {
            c.link.pauseReading();
            log("task", taskName(c) + " leaves " + std::to_string(c.link.unread()) +
                            " bytes of replies unread; its requests wait until it reads them");
            watchClient(c);
            return;
        }
        ssize_t n = c.link.receive(std::span<uint8_t>(buf.get(), wire::kMaxPacket + 1));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            c.dead = true;
            return;
        }
        if (static_cast<size_t>(n) > wire::kMaxPacket) {
            refuse(c, 0, "a request larger than " + std::to_string(wire::kMaxPacket) + " bytes");
            continue;
        }
        std::span<const uint8_t> pkt(buf.get(), static_cast<size_t>(n));
        handlePacket(c, pkt);
        // A client that waits for the reply to this request has sent nothing after it: asking
        // the socket again would only say so. The socket stays readable if it did after all.
        if (awaitsReply(pkt)) return;
    }
}

}  // namespace session
