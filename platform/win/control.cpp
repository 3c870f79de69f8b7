#include "control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wincmd {

Control::Control(const std::string &dirOption) : session_(chooseSession(dirOption)) {
    std::string why;
    if (!conn_.connect(session_.dir, &why)) {
        struct stat st;
        bool socket = ::stat((session_.dir + "/socket").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
        // A directory without a socket, or one that a session left behind, holds no session;
        // anything else (too long a path, no permission) is said as it is.
        if (!socket || why.ends_with("Connection refused"))
            throw Failure("no session in " + session_.dir + " (" + session_.namedBy +
                          "): start one with `win start`, or set WIN_SESSION or give --dir");
        throw Failure(why);
    }
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(::getpid());
    call(hello);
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
    if (!conn.call(wire::Stop{}, &why) && conn.connected()) throw Failure(why);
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
