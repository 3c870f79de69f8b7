// The session's links to its clients: the listening socket, accepting, reading requests,
// and the output each client has not taken yet.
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
// A client's output the session holds for it: past the first bound it stops reading the
// client's requests until it has read its replies; past the second (events for it that
// others caused) the client is dropped.
constexpr size_t kOutPause = 1u << 20, kOutDrop = 8u << 20;
// How long a new connection has to say hello, in real time.
constexpr std::chrono::milliseconds kHello{2000};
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
        // A client that has gone before its hello was answered (a DOS program that says hello
        // as it starts may end first) has nothing more to be told: that is no fault.
        if (n >= 0 || (errno != EPIPE && errno != ECONNRESET))
            log("refused", taskName(c) + ": the reply to its hello could not be sent: " +
                               (n >= 0 ? std::string("cut short") : std::strerror(errno)));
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
        c->helloDue = Steady::now() + kHello;
        fdClient_[fd.get()] = c->id;
        watchFd(fd.get(), true);
        c->fd = std::move(fd);
        Client &added = *c;
        clients_[c->id] = std::move(c);
        // A client says hello as soon as it has connected: mostly it is there already, and
        // taken now it needs no turn of the loop (whose wait would have to be timed, for a
        // hello that does not come).
        readClient(added, EPOLLIN);
    }
}

void Server::listenAgain() {
    if (!acceptPaused_) return;
    acceptPaused_.reset();
    watchFd(listenFd_.get(), true);
}

void Server::dropSilentClients() {
    if (std::all_of(clients_.begin(), clients_.end(), [](auto &p) { return p.second->hello; }))
        return;
    auto t = Steady::now();
    for (auto &[id, c] : clients_)
        if (!c->hello && !c->dead && t >= c->helloDue) {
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
        ssize_t n = ::recv(c.fd.get(), buf.get(), wire::kMaxPacket + 1, MSG_DONTWAIT);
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
        std::span<const uint8_t> pkt(buf.get(), static_cast<size_t>(n));
        handlePacket(c, pkt);
        // A client that waits for the reply to this request has sent nothing after it: asking
        // the socket again would only say so. The socket stays readable if it did after all.
        if (awaitsReply(pkt)) return;
    }
}

}  // namespace session
