#include "log_follow.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "connection.h"
#include "log_file.h"
#include "socket_file.h"
#include "unique_fd.h"
#include "verbs.h"

namespace wincmd {

namespace {

// One log file read as it grows: complete lines only, the rest kept for the next read.
class Tail {
  public:
    Tail(const std::string &path, const std::function<void(const wire::LogEntry &)> &print)
        : path_(path), print_(print) {}

    // (Re)opens the file when the name now names another one (the session rotated it), after
    // reading what the old one still held.
    void reopenIfReplaced() {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) return;
        if (fd_ && st.st_ino == ino_ && st.st_dev == dev_) return;
        readNew();
        fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
        ino_ = st.st_ino;
        dev_ = st.st_dev;
        pending_.clear();
    }

    void readNew() {
        if (!fd_) return;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd_.get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending_.append(buf, static_cast<size_t>(n));
        }
        size_t start = 0;
        for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
            if (auto e = wire::parseLogLine(std::string_view(pending_).substr(start, nl - start)))
                print_(*e);
        pending_.erase(0, start);
    }

  private:
    std::string path_;
    const std::function<void(const wire::LogEntry &)> &print_;
    common::UniqueFd fd_;
    ino_t ino_ = 0;
    dev_t dev_ = 0;
    std::string pending_;
};

bool exists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A link to the session whose end tells that the session has ended, however it ended: a session
// that was killed leaves its socket behind. Not connected when none can be made; *dead when the
// socket is there and nothing listens on it.
wire::Connection watchSession(const std::string &dir, bool *dead) {
    wire::Connection conn;
    *dead = false;
    struct stat st {};
    if (::stat(wire::socketPath(dir).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return conn;
    if (auto bound = wire::answerBound(nullptr)) conn.boundWaits(*bound);
    std::string why;
    // Another user's session refuses the link (a user who may read its log need not be one it
    // admits): it is then followed while its socket is there.
    if (!conn.connect(dir, &why)) {
        *dead = errno == ECONNREFUSED;
        return conn;
    }
    // A link that says no hello is let go by the session; its answer is read and dropped.
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(::getpid());
    hello.module = "win log";
    if (!conn.send(hello)) conn.close();
    return conn;
}

// Whether the session's link still stands, its pending packets read.
bool linkStands(wire::Connection &conn) {
    std::vector<char> buf(wire::kMaxPacket);
    for (;;) {
        ssize_t n = ::recv(conn.fd(), buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        conn.close();
        return false;
    }
}

}  // namespace

void followLog(const std::string &dir, const std::function<void(const wire::LogEntry &)> &print) {
    common::UniqueFd watch(inotify_init1(IN_CLOEXEC));
    if (!watch || inotify_add_watch(watch.get(), dir.c_str(),
                                    IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0)
        throw Failure("cannot watch " + dir + " for the log: " + std::strerror(errno));
    const std::string socket = wire::socketPath(dir);
    // The older file first, whole; then the current one from its start, and on as it grows.
    Tail old(dir + "/" + std::string(wire::kOldLogFile), print);
    old.reopenIfReplaced();
    old.readNew();
    Tail current(dir + "/" + std::string(wire::kLogFile), print);
    current.reopenIfReplaced();
    current.readNew();
    bool dead = false;
    wire::Connection session = watchSession(dir, &dead);
    while (!dead && exists(socket)) {
        pollfd fds[2] = {{watch.get(), POLLIN, 0},
                         {session.connected() ? session.fd() : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw Failure("cannot watch " + dir + " for the log: " + std::strerror(errno));
        }
        if (fds[1].revents && !linkStands(session)) break;
        if (!fds[0].revents) continue;
        alignas(inotify_event) char events[4096];
        ssize_t n = ::read(watch.get(), events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure("cannot watch " + dir + " for the log: " + std::strerror(errno));
        current.reopenIfReplaced();
        current.readNew();
    }
    // What the session wrote as it ended.
    current.reopenIfReplaced();
    current.readNew();
}

}  // namespace wincmd
