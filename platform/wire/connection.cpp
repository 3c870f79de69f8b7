#include "connection.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wire {

void Connection::close() { fd_.reset(); }

bool Connection::connect(const std::string &dir, std::string *error) {
    close();
    std::string path = dir + "/socket";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        if (error) *error = "session path too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        if (error) *error = "no session at " + dir + ": " + std::strerror(errno);
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

bool Connection::sendPacket(const std::vector<uint8_t> &pkt) {
    if (!fd_) return false;
    for (;;) {
        ssize_t n = ::send(fd_.get(), pkt.data(), pkt.size(), MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(pkt.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

ssize_t Connection::receive(msghdr *msg) {
    if (spin_.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + spin_;
        while (sched_getcpu() != spinAwayFrom_) {
            ssize_t n = ::recvmsg(fd_.get(), msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
            if (std::chrono::steady_clock::now() >= until) break;
        }
    }
    return ::recvmsg(fd_.get(), msg, MSG_CMSG_CLOEXEC);
}

bool Connection::awaitReply(uint32_t seq, std::vector<uint8_t> &pkt, std::string *why) {
    // One receive buffer per nesting depth: an event handler may make calls of its own.
    if (bufs_.size() <= depth_) bufs_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kMaxPacket));
    uint8_t *buf = bufs_[depth_].get();
    struct Depth {
        size_t &d;
        explicit Depth(size_t &x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(depth_);
    for (;;) {
        if (auto it = answered_.find(seq); it != answered_.end()) {
            pkt = std::move(it->second);
            answered_.erase(it);
            return true;
        }
        iovec iov{buf, kMaxPacket};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = receive(&msg);
        if (n < 0 && errno == EINTR) continue;
        for (cmsghdr *cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm)) {
            if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
            int got = -1;
            std::memcpy(&got, CMSG_DATA(cm), sizeof got);
            receivedFd_.reset(got);
        }
        if (n <= 0) {
            *why = "the session is gone";
            close();
            return false;
        }
        std::span<const uint8_t> p(buf, static_cast<size_t>(n));
        auto h = header(p);
        if (!h) continue;
        Op op = static_cast<Op>(h->op);
        if ((op == Op::Reply || op == Op::Refused) && h->seq == seq) {
            if (op == Op::Refused) {
                auto r = decode<Refusal>(p);
                *why = r ? r->reason : "refused";
                return false;
            }
            pkt.assign(p.begin(), p.end());
            return true;
        }
        if (op == Op::Sent || op == Op::ReadData) {
            std::optional<Sent> sent;
            if (op == Op::Sent) sent = decode<Sent>(p);
            // Once the message is answered, the call it answers has its reply.
            if (sent && sent->answers) {
                Writer w;
                Header reply{static_cast<uint16_t>(Op::Reply), 0, sent->answers};
                w.raw(&reply, sizeof reply);
                w.raw(sent->answer.data(), sent->answer.size());
                answered_[sent->answers] = std::move(w.buf);
            }
            if (events_) {
                events_(op, p);
            } else if (op == Op::Sent) {
                if (sent) sendPacket(encode(0, SentResult{sent->sendId, 0}));
            } else if (auto d = decode<ReadData>(p)) {
                sendPacket(encode(0, DataResult{d->readId, 0, {}}));
            }
        }
        // Anything else (a late reply of an abandoned call) is dropped.
    }
}

}  // namespace wire
