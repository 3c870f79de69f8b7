#include "session_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session.h"

namespace session {

namespace {
std::string reason(int err) { return std::strerror(err); }

// What is at path, for a message: "a regular file", "a directory", ...
std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    return "a device";
}

// Whether something accepts connections on the socket at path.
bool someoneListens(const std::string &path) {
    common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!fd || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) return true;
    // A full backlog says someone is there; refused or missing says nobody is.
    return errno == EAGAIN || errno == EINPROGRESS;
}
}  // namespace

int lockSessionDir(const std::string &dir, std::string *error) {
    const std::string path = dir + "/" + kLockFile;
    // Never through a link, and never waiting on a FIFO planted in its place.
    common::UniqueFd fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        *error = "cannot open the session's lock file " + path + ": " + reason(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "cannot lock " + dir + ": " + path + " is not a regular file";
        return -1;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK
                     ? "another session owns " + dir + " (it holds the lock on " + path + ")"
                     : "cannot lock " + path + ": " + reason(errno);
        return -1;
    }
    return fd.release();
}

bool SessionDir::take(int lockFd, std::string *error) {
    lock_.reset(lockFd >= 0 ? lockFd : lockSessionDir(dir_, error));
    if (!lock_) return false;
    if (!clearSocketPlace(error)) return false;
    watch_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch_ || ::inotify_add_watch(watch_.get(), dir_.c_str(),
                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_DELETE | IN_MOVED_FROM |
                                           IN_MOVED_TO | IN_ONLYDIR) < 0) {
        *error = "cannot watch the session directory " + dir_ + ": " + reason(errno);
        return false;
    }
    return true;
}

// The socket's place is free, or holds a socket that a session which ended left: the lock is
// this session's, so no other session is starting there, and nobody listens on it.
bool SessionDir::clearSocketPlace(std::string *error) {
    const std::string path = socketPath();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *error = "cannot examine " + path + ": " + reason(errno);
        return false;
    }
    if (!S_ISSOCK(st.st_mode)) {
        *error = path + " is " + kindOf(st.st_mode) +
                 ", not a session's socket; it is left as it is and no session starts there";
        return false;
    }
    if (someoneListens(path)) {
        *error = "something already listens on " + path +
                 " without holding the session's lock; it is left as it is";
        return false;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *error = "cannot remove the stale socket " + path + ": " + reason(errno);
        return false;
    }
    return true;
}

void SessionDir::socketMade() {
    struct stat st;
    if (::lstat(socketPath().c_str(), &st) == 0) {
        socketDev_ = st.st_dev;
        socketIno_ = st.st_ino;
    }
}

void SessionDir::removeOwnFiles() {
    // Still this session's file, not one that took its name since.
    auto removeIfSame = [](const std::string &path, dev_t dev, ino_t ino) {
        struct stat st;
        if (ino && ::lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino)
            ::unlink(path.c_str());
    };
    removeIfSame(socketPath(), socketDev_, socketIno_);
    socketIno_ = 0;
}

void SessionDir::leave() {
    removeOwnFiles();
    watch_.reset();
    lock_.reset();
}

bool SessionDir::gone(std::string *why) {
    alignas(inotify_event) char buf[4096];
    std::string self;
    for (ssize_t n; (n = ::read(watch_.get(), buf, sizeof buf)) > 0;) {
        for (char *p = buf; p < buf + n;) {
            auto *e = reinterpret_cast<inotify_event *>(p);
            p += sizeof *e + e->len;
            if (!self.empty()) continue;
            if (e->mask & IN_DELETE_SELF)
                self = "the session directory " + dir_ + " was removed";
            else if (e->mask & IN_MOVE_SELF)
                self = "the session directory " + dir_ + " was moved away";
            else if (e->mask & IN_IGNORED)
                self = "the session directory " + dir_ + " can no longer be watched";
        }
    }
    if (!self.empty()) {
        *why = self;
        return true;
    }
    // Whatever the events said (they may have overflowed), the socket and the lock file are
    // still this session's, or they were removed or replaced.
    auto same = [](const std::string &path, dev_t dev, ino_t ino) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    };
    if (socketIno_ && !same(socketPath(), socketDev_, socketIno_)) {
        *why = "the session's socket " + socketPath() + " was removed or replaced";
        return true;
    }
    struct stat lock;
    const std::string lockPath = dir_ + "/" + kLockFile;
    if (::fstat(lock_.get(), &lock) == 0 && !same(lockPath, lock.st_dev, lock.st_ino)) {
        *why = "the session's lock file " + lockPath + " was removed or replaced";
        return true;
    }
    return false;
}

}  // namespace session
