/*
 * Carries a client's calls to the session over a Unix packet socket. connect opens the link and
 * checks whose session it is, sendPacket writes one packet, and awaitReply reads packets until the
 * reply with the wanted number comes, dealing with events on the way. An event handler may make
 * calls, so awaitReply can run inside itself: depth_ gives each level its buffer, and answered_
 * keeps replies that arrive inside a sent message until the level that wants them looks. A failed
 * or timed-out read closes the link, while a refused request leaves it open.
 */
#include "connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "socket_file.h"

namespace wire {

std::optional<std::chrono::milliseconds> answerBound(std::string *error) {
    const char *v = std::getenv(kAnswerBoundVariable);
    // An empty value counts as not set.
    if (!v || !*v) return kDefaultAnswerBound;
    char *end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
    // strtoull alone would take leading spaces and a sign, and would wrap "-1" round to a huge
    // number, so the first character must be a digit. *end catches trailing text such as "10s",
    // and errno a number too big for the type.
    if (*v < '0' || *v > '9' || *end || errno || n < 1 || n > 3'600'000) {
        if (error)
            *error = std::string(kAnswerBoundVariable) +
                     " takes milliseconds from 1 to 3600000, not '" + v + "'";
        return std::nullopt;
    }
    return std::chrono::milliseconds(n);
}

std::string secondsText(std::chrono::milliseconds ms) {
    long long n = ms.count();
    std::string s = std::to_string(n / 1000);
    if (long long frac = n % 1000) {
        char buf[8];
        // The three padded digits keep the place value: 1050 ms leaves 50, written ".050" and
        // trimmed to ".05", so the text is "1.05 s". The trimming stops before the point because a
        // fraction other than 0 has a digit other than 0.
        std::snprintf(buf, sizeof buf, ".%03lld", frac);
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    return s + " s";
}

void Connection::boundWaits(std::chrono::milliseconds bound) {
    // A negative bound becomes 0, which means no bound.
    bound_ = std::max(bound, std::chrono::milliseconds(0));
    applyBound();
}

// The timeouts belong to the socket, not to this object, so connect applies them again to each new
// one. Without a socket the bound just stays in bound_. A zero timeval means waiting without
// limit, so going back to 0 on an open link lifts the earlier bound.
void Connection::applyBound() {
    if (!fd_) return;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(bound_.count() / 1000);
    // The remainder is in milliseconds and the field in microseconds: 1250 ms becomes 1 s and
    // 250000 us.
    tv.tv_usec = static_cast<suseconds_t>(bound_.count() % 1000 * 1000);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string Connection::notAnswering() const {
    return "the session in " + dir_ + " does not answer (waited " + secondsText(bound_) + ")";
}

std::string accessRefusedText(const std::string &dir, unsigned sessionUid, unsigned selfUid) {
    const std::string session = "(uid " + std::to_string(sessionUid) + ")";
    const std::string self = "uid " + std::to_string(selfUid);
    return "access to the session in " + dir + " is refused: its socket admits only the " +
           "session's own user " + session + " by the peer credentials of each connection, " +
           "and this is " + self;
}

namespace {

// The directory cannot be entered, or its socket not be opened, by this user.
std::string permissionRefusedText(const std::string &dir) {
    // When stat fails too, the message goes out without the owner and mode.
    struct stat st {};
    std::string whose;
    if (::stat(dir.c_str(), &st) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        whose =
            " (" + dir + " belongs to uid " + std::to_string(st.st_uid) + ", mode " + mode + ")";
    }
    return "access to the session in " + dir + " is refused: permission denied" + whose +
           "; a session admits only its own user";
}

}  // namespace

void Connection::close() { fd_.reset(); }

// Any earlier link is closed first, and each failure leaves the object unconnected, so it can be
// used for another try.
bool Connection::connect(const std::string &dir, std::string *error) {
    close();
    std::string path = socketPath(dir);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes, so a path
    // that exactly fills sun_path is refused.
    if (path.size() >= sizeof addr.sun_path) {
        if (error) *error = "session path too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // SOCK_SEQPACKET keeps packet boundaries, so one recvmsg in awaitReply yields one whole packet
    // and no length framing is needed.
    fd_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd_) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    dir_ = dir;
    // The send bound bounds the connect too: a session that does not accept fills its backlog.
    if (bound_.count() > 0) applyBound();
    if (::connect(fd_.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        // Making the message calls stat, and closing the socket is another system call. Either may
        // change errno, so it is saved here and put back for the caller.
        int e = errno;
        if (error)
            *error = e == EAGAIN && bound_.count() > 0 ? notAnswering()
                     : e == EACCES                     ? permissionRefusedText(dir)
                                   : "no session at " + dir + ": " + std::strerror(e);
        close();
        errno = e;
        return false;
    }
    // The session lets another user's link go without a word: say why before it does.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
        cred.uid != ::geteuid()) {
        if (error) *error = accessRefusedText(dir, cred.uid, ::geteuid());
        close();
        // The same errno as when the socket file itself cannot be opened, so both kinds of refusal
        // look alike to the caller.
        errno = EACCES;
        return false;
    }
    return true;
}

// A packet goes out whole or not at all, so there is no remainder to send. MSG_NOSIGNAL turns a
// vanished peer into a false result instead of a SIGPIPE that would end the process. A send that
// times out also gives false, but does not close the link.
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
    if (beforeWait_) beforeWait_(fd_.get());
    return ::recvmsg(fd_.get(), msg, MSG_CMSG_CLOEXEC);
}

namespace {
// The whole of a file from its start; false when it cannot be read or holds no packet.
bool readWhole(int fd, std::vector<uint8_t> &out) {
    struct stat st {};
    if (::fstat(fd, &st) < 0 || st.st_size < static_cast<off_t>(sizeof(Header))) return false;
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        // pread leaves the file offset alone, which a descriptor passed over a socket shares with
        // its sender. A file that ends early gives 0 and fails the read.
        ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool Connection::awaitReply(uint32_t seq, std::vector<uint8_t> &pkt, std::string *why) {
    // One receive buffer per nesting depth: an event handler may make calls of its own.
    if (bufs_.size() <= depth_) bufs_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kMaxPacket));
    // The pointer stays good when a nested call adds a buffer, since the deque holds only owners
    // of the arrays.
    uint8_t *buf = bufs_[depth_].get();
    // Lowers the depth again on every way out, so the next call at this level reuses its buffer.
    struct Depth {
        size_t &d;
        explicit Depth(size_t &x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(depth_);
    for (;;) {
        // Looked up before each read, because the event just handled may have brought this reply,
        // either itself or through a nested call. Reading first could then wait for a packet that
        // does not come.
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
        const bool timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        bool withFd = false;
        for (cmsghdr *cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm)) {
            if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
            int got = -1;
            std::memcpy(&got, CMSG_DATA(cm), sizeof got);
            receivedFd_.reset(got);
            withFd = true;
        }
        // A result of 0 is the session's end closing. After this no call can succeed until the
        // next connect.
        if (n <= 0) {
            *why = timedOut && bound_.count() > 0 ? notAnswering() : "the session is gone";
            close();
            return false;
        }
        std::span<const uint8_t> p(buf, static_cast<size_t>(n));
        auto h = header(p);
        if (!h) continue;
        Op op = static_cast<Op>(h->op);
        // A reply in a file: the file is read, and any other file that came is not kept.
        common::UniqueFd file;
        // Taken out of receivedFd_ even for a late reply, so that takeReceivedFd does not hand a
        // reply's file to the caller.
        if (op == Op::Reply && (h->flags & kReplyInFile) && withFd) file.reset(receivedFd_.release());
        if ((op == Op::Reply || op == Op::Refused) && h->seq == seq) {
            if (op == Op::Refused) {
                auto r = decode<Refusal>(p);
                *why = r ? r->reason : "refused";
                return false;
            }
            if (h->flags & kReplyInFile) {
                if (!file || !readWhole(file.get(), pkt)) {
                    *why = "the session's reply in a file could not be read";
                    return false;
                }
                return true;
            }
            pkt.assign(p.begin(), p.end());
            return true;
        }
        if (op == Op::Sent || op == Op::ReadData) {
            std::optional<Sent> sent;
            if (op == Op::Sent) sent = decode<Sent>(p);
            // Once the message is answered, the call it answers has its reply.
            if (sent && sent->answers) {
                // Builds the packet a plain reply would have been, header and then body, so
                // replyTo decodes both kinds alike.
                Writer w;
                Header reply{static_cast<uint16_t>(Op::Reply), 0, sent->answers};
                w.raw(&reply, sizeof reply);
                w.raw(sent->answer.data(), sent->answer.size());
                answered_[sent->answers] = std::move(w.buf);
            }
            if (events_) {
                // The packet still lies in this level's buffer. Calls the handler makes read into
                // the next one, so its view stays intact until it returns.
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
