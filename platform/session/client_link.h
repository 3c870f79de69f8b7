// The socket side of a client: its descriptor, the packets its socket did not take yet, whether
// its requests are read, and by when a new connection must say hello. It only moves bytes; the
// session decides what a broken or a slow link means.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "unique_fd.h"

namespace session {

using Steady = std::chrono::steady_clock;

class ClientLink {
  public:
    // Past the first bound of unread output the session stops reading the client's requests
    // until it has read its replies; past the second (events for it that others caused) the
    // client is dropped.
    static constexpr size_t kOutPause = 1u << 20, kOutDrop = 8u << 20;
    // What a packet's file waiting to be sent counts for in the unread output: a client that asks
    // for replies in files and reads none has its requests wait after a few, each file a
    // descriptor the session holds.
    static constexpr size_t kFileWeight = 64u << 10;

    ClientLink() = default;
    ClientLink(common::UniqueFd fd, Steady::time_point helloDue)
        : fd_(std::move(fd)), helloDue_(helloDue) {}

    int fd() const { return fd_.get(); }
    bool open() const { return static_cast<bool>(fd_); }
    void close() { fd_.reset(); }
    Steady::time_point helloDue() const { return helloDue_; }

    enum class Sent { Now, QueuedFirst, Queued, Broken, Overflow };
    // Sends the packet, or queues it behind what the socket has not taken (the first queued: the
    // event loop is to wait for the socket to take more). A file given goes with the packet.
    Sent send(std::vector<uint8_t> packet, common::UniqueFd file = {});
    // The first packet of a client, with a descriptor: the bytes the socket took, -1 (errno set)
    // when it took none.
    ssize_t sendWithFd(const std::vector<uint8_t> &packet, int fd);
    enum class Flushed { All, Waiting, Broken };
    // Sends what was queued as far as the socket takes it; *readAgain when the client has read
    // enough of its output for its requests to be read again.
    Flushed flush(bool *readAgain);
    // What the event loop waits for on the socket.
    uint32_t events() const;
    size_t unread() const { return outBytes_; }

    // Whether its requests are read: not while it leaves too much of its output unread.
    bool reading() const { return reading_; }
    void pauseReading() { reading_ = false; }
    // One request, into buf: its size, 0 for a hang-up, -1 (errno set) for none.
    ssize_t receive(std::span<uint8_t> buf);

  private:
    struct Out {
        std::vector<uint8_t> packet;
        common::UniqueFd file;
        size_t weight() const { return packet.size() + (file ? kFileWeight : 0); }
    };
    ssize_t sendNow(const std::vector<uint8_t> &packet, int file);

    common::UniqueFd fd_;
    std::deque<Out> out_;
    size_t outBytes_ = 0;
    bool reading_ = true;
    // Real time, whatever the session's clock: a manual clock would keep silent connections
    // (and their descriptors) for ever.
    Steady::time_point helloDue_{};
};

}  // namespace session
