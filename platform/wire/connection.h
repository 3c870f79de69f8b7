// A client's end of the link to the session: connect, say hello, make calls.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "unique_fd.h"
#include "wire.h"

namespace wire {

// How long a client waits for the session to answer before it says that it does not, from the
// environment variable WIN_ANSWER_TIMEOUT_MS (milliseconds); kDefaultAnswerBound when it is not
// set. nullopt, with the reason in *error, for a value that is not a number from 1 to 3600000.
inline constexpr std::chrono::milliseconds kDefaultAnswerBound{10'000};
inline constexpr const char *kAnswerBoundVariable = "WIN_ANSWER_TIMEOUT_MS";
std::optional<std::chrono::milliseconds> answerBound(std::string *error);
// "10 s", "0.2 s", "1.25 s": a bound as a message says it.
std::string secondsText(std::chrono::milliseconds ms);

// Why a session of another user refuses this process, as every client says it: the session's
// socket admits only peers of its own user, by the peer credentials of each connection.
std::string accessRefusedText(const std::string &dir, unsigned sessionUid, unsigned selfUid);

class Connection {
  public:
    Connection() = default;
    Connection(Connection &&) noexcept = default;
    Connection &operator=(Connection &&) noexcept = default;
    Connection(const Connection &) = delete;
    ~Connection() = default;

    // Connects to the session whose directory is dir; false with a reason on failure. A session
    // this process may not reach (its directory is another user's), or one of another user,
    // which would refuse it, fails the connect with a reason that begins "access to the session
    // in DIR is refused: ".
    bool connect(const std::string &dir, std::string *error);
    // Bounds each wait of this link for the session: for a reply (or any packet), for room to
    // send, and for the connect itself. A session that has stopped or hangs then ends the wait
    // with "the session in DIR does not answer (waited N s)", and the link is closed. Zero (the
    // default): no bound. It holds from now on, over later connects too.
    void boundWaits(std::chrono::milliseconds bound);
    std::chrono::milliseconds waitBound() const { return bound_; }
    bool connected() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }
    void close();

    // Events (sent messages, data reads) that arrive while a call waits go to this handler,
    // which must answer them before it returns. Without one they are answered with 0.
    using EventHandler = std::function<void(Op op, std::span<const uint8_t> packet)>;
    void setEventHandler(EventHandler h) { events_ = std::move(h); }

    // Sends a request and waits for its reply, serving events meanwhile. nullopt when the
    // session refused the request (reason in *refusal) or the link broke.
    template <class T>
    std::optional<typename T::Reply> call(const T &req, std::string *refusal = nullptr) {
        uint32_t seq = send(req);
        if (!seq) return fail(refusal, "the session is gone");
        return replyTo<T>(seq, refusal);
    }

    // The two halves of a call, for a caller with work to do while the session carries the
    // request out: send gives the request's number (0 when the link is broken), replyTo waits
    // for its reply. No call may be made in between: its wait would drop this reply.
    template <class T>
    uint32_t send(const T &req) {
        uint32_t seq = ++seq_;
        return sendPacket(encode(seq, req)) ? seq : 0;
    }
    template <class T>
    std::optional<typename T::Reply> replyTo(uint32_t seq, std::string *refusal = nullptr) {
        std::vector<uint8_t> pkt;
        std::string why;
        if (!awaitReply(seq, pkt, &why)) return fail(refusal, why);
        auto r = decode<typename T::Reply>(pkt);
        if (!r) return fail(refusal, "malformed reply");
        return r;
    }

    // Sends a request without waiting for its reply, for a request whose result the caller
    // already knows: the session takes it before anything this link sends later and sends no
    // reply (one that comes all the same is dropped as a late one). False when the link is
    // broken.
    template <class T>
    bool post(const T &req) {
        static_assert(hasProperty(opOf<T>, kMayPost), "WIRE_REQUESTS does not mark it kMayPost");
        return sendPacket(encode(opOf<T>, ++seq_, req, kNoReply));
    }

    // Sends a packet that expects no reply (answers to events).
    bool sendPacket(const std::vector<uint8_t> &pkt);

    // Called with the socket before each wait for a packet: it may return once one is there.
    using BeforeWait = std::function<void(int fd)>;
    void setBeforeWait(BeforeWait f) { beforeWait_ = std::move(f); }

    // The file descriptor that came with the last reply that carried one (the global heap, with
    // the reply to hello), now the caller's; -1 when none came.
    int takeReceivedFd() { return receivedFd_.release(); }

  private:
    bool awaitReply(uint32_t seq, std::vector<uint8_t> &pkt, std::string *why);
    ssize_t receive(msghdr *msg);
    static std::nullopt_t fail(std::string *refusal, const std::string &w) {
        if (refusal) *refusal = w;
        return std::nullopt;
    }

    void applyBound();
    std::string notAnswering() const;

    common::UniqueFd fd_;
    common::UniqueFd receivedFd_;
    std::string dir_;
    std::chrono::milliseconds bound_{0};
    uint32_t seq_ = 0;
    EventHandler events_;
    std::deque<std::unique_ptr<uint8_t[]>> bufs_;  // one per nesting depth, not zero-filled
    std::map<uint32_t, std::vector<uint8_t>> answered_;  // replies a sent message gave ahead
    size_t depth_ = 0;
    BeforeWait beforeWait_;
};

}  // namespace wire
