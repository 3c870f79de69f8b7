#include "session_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "socket_file.h"

namespace command {

SessionLink::SessionLink(const std::string &dir) {
    if (dir.empty()) return;
    std::string error;
    if (!conn_.connect(dir, &error)) return;
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(::getpid());
    auto reply = conn_.call(hello, &error);
    if (!reply) {
        conn_.close();
        return;
    }
    drives_ = reply->drives;
    struct stat st;
    socket_ = wire::socketPath(dir);
    if (::stat(socket_.c_str(), &st) == 0) {
        socketDev_ = st.st_dev;
        socketIno_ = st.st_ino;
    }
}

bool SessionLink::socketGone() const {
    struct stat st;
    return ::stat(socket_.c_str(), &st) != 0 || st.st_dev != socketDev_ ||
           st.st_ino != socketIno_;
}

bool SessionLink::ended() {
    if (!conn_.connected()) return false;
    // The session sends an observer nothing: whatever is there to read is the link's end, or
    // something to drop.
    char buf[64];  // a packet longer than this is cut, which is as good as dropped
    if (socketGone()) {
        conn_.close();
        return true;
    }
    for (;;) {
        pollfd p{conn_.fd(), POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t n = ::recv(conn_.fd(), buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            conn_.close();
            return true;
        }
    }
}

}  // namespace command
