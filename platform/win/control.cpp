#include "control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "socket_file.h"

namespace wincmd {

namespace {

std::string &clientName() {
    static std::string name;
    return name;
}

bool &callsBounded() {
    static bool bounded = false;
    return bounded;
}

std::chrono::milliseconds boundFromEnvironment() {
    std::string error;
    auto b = wire::answerBound(&error);
    if (!b) throw Failure(error);
    return *b;
}

}  // namespace

void setControlClientName(std::string name) {
    clientName() = std::move(name);
}

void boundControlCalls(bool bounded) {
    callsBounded() = bounded;
}

char processState(pid_t pid) {
    if (pid <= 0) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // "PID (COMMAND) S ...": the command may hold blanks and parentheses; the state follows the
    // last ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return 0;
    return line[close + 2];
}

Control::Control(const std::string &dirOption)
    : session_(chooseSession(dirOption)),
      bound_(boundFromEnvironment()),
      callBound_(callsBounded() ? bound_ : std::chrono::milliseconds(0)) {
    conn_.boundWaits(bound_);
    std::string why;
    if (!conn_.connect(session_.dir, &why)) {
        // Another user's session, or one in a directory this user may not enter.
        if (why.starts_with("access to the session in ")) throw Failure(why);
        struct stat st;
        bool socket =
            ::stat(wire::socketPath(session_.dir).c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
        // A directory without a socket, or one that a session left behind, holds no session;
        // anything else (too long a path, a session that does not answer) is said as it is.
        if (!socket || why.ends_with("Connection refused"))
            throw Failure("no session in " + session_.dir + " (" + session_.namedBy +
                          "): start one with `win start`, or set WIN_SESSION or give --dir");
        throw Failure(why);
    }
    // The session's process, for a session that does not answer.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(conn_.fd(), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) pid_ = cred.pid;
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(::getpid());
    hello.module = clientName();
    call(hello);
    conn_.boundWaits(callBound_);
}

std::string Control::explained(const std::string &why) const {
    if (why.find(" does not answer (waited ") == std::string::npos) return why;
    char state = processState(pid_);
    if (state == 'T' || state == 't')
        return why + "; its process " + std::to_string(pid_) + " is stopped (`kill -CONT " +
               std::to_string(pid_) + "` lets it go on)";
    return why;
}

wire::Wait::Reply Control::wait(const wire::Wait &req) {
    const bool bounded = req.timeoutMs && callBound_.count() > 0;
    conn_.boundWaits(bounded ? callBound_ + std::chrono::milliseconds(req.timeoutMs)
                             : std::chrono::milliseconds(0));
    std::string why;
    auto r = conn_.call(req, &why);
    conn_.boundWaits(callBound_);
    if (!r) throw Failure(explained(why));
    return *r;
}

namespace {
int64_t monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

void stopSession(Control &ctl, int timeoutMs) {
    wire::Connection &conn = ctl.connection();
    std::string why;
    if (!conn.call(wire::Stop{}, &why)) {
        // Gone before its answer was read is stopped; one that does not answer is not.
        if (why.find(" does not answer (waited ") != std::string::npos)
            throw Failure(ctl.explained(why));
        if (conn.connected()) throw Failure(why);
    }
    // The session is gone when our end of the link reads its end.
    int64_t deadline = monotonicMs() + timeoutMs;
    std::vector<char> buf(wire::kMaxPacket);
    while (conn.connected()) {
        int64_t left = deadline - monotonicMs();
        if (left <= 0)
            throw Failure("the session in " + ctl.dir() + " did not end within " +
                          std::to_string(timeoutMs / 1000) + " s");
        pollfd pfd{conn.fd(), POLLIN, 0};
        int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR) throw Failure(std::string("poll: ") + std::strerror(errno));
        if (r <= 0) continue;
        ssize_t n = ::recv(conn.fd(), buf.data(), buf.size(), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) conn.close();
    }
}

void checked(const wire::ErrorReply &r) {
    if (!r.ok) throw Failure(r.error.empty() ? "the session refused" : r.error);
}

}  // namespace wincmd
