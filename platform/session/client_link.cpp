/*
 * Sends packets to one client over a non-blocking socket, keeping in a queue what the socket won't
 * take yet. A packet goes straight out only while the queue is empty, so order holds. The event
 * loop asks events() what to wait for and calls flush() once the socket is writable.
 */
#include "client_link.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace session {

ClientLink::Sent ClientLink::send(std::vector<uint8_t> packet, common::UniqueFd file) {
    if (out_.empty()) {
        ssize_t n = sendNow(packet, file.get());
        if (n == static_cast<ssize_t>(packet.size())) return Sent::Now;
        // A short write counts as broken too: the rest of a packet is never sent separately.
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Sent::Broken;
    }
    out_.push_back({std::move(packet), std::move(file)});
    outBytes_ += out_.back().weight();
    // The packet that crosses the limit is already queued and counted here.
    if (outBytes_ > kOutDrop) return Sent::Overflow;
    return out_.size() == 1 ? Sent::QueuedFirst : Sent::Queued;
}

ssize_t ClientLink::sendWithFd(const std::vector<uint8_t> &packet, int fd) {
    // Reported as a full socket, so this packet can't overtake those queued.
    if (!out_.empty()) {
        errno = EAGAIN;
        return -1;
    }
    return sendNow(packet, fd);
}

// A packet, with the descriptor file when it is one, without waiting.
ssize_t ClientLink::sendNow(const std::vector<uint8_t> &packet, int file) {
    if (file < 0) return ::send(fd_.get(), packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    const int fd = file;
    iovec iov{const_cast<uint8_t *>(packet.data()), packet.size()};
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
    return ::sendmsg(fd_.get(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
}

ClientLink::Flushed ClientLink::flush(bool *readAgain) {
    *readAgain = false;
    while (!out_.empty()) {
        Out &o = out_.front();
        ssize_t n = sendNow(o.packet, o.file ? o.file.get() : -1);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Flushed::Waiting;
        if (n != static_cast<ssize_t>(o.packet.size())) return Flushed::Broken;
        // Subtracted before the pop, which destroys what `o` refers to.
        outBytes_ -= o.weight();
        out_.pop_front();
        // Reading resumes only at half the pause mark, so it doesn't flip on and off around it.
        if (!reading_ && outBytes_ <= kOutPause / 2) reading_ = *readAgain = true;
    }
    return Flushed::All;
}

uint32_t ClientLink::events() const {
    return (reading_ ? EPOLLIN : 0u) | (out_.empty() ? 0u : EPOLLOUT);
}

ssize_t ClientLink::receive(std::span<uint8_t> buf) {
    for (;;) {
        ssize_t n = ::recv(fd_.get(), buf.data(), buf.size(), MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace session
