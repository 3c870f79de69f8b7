#include "log_follow.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log_file.h"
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

}  // namespace

void followLog(const std::string &dir, const std::function<void(const wire::LogEntry &)> &print) {
    common::UniqueFd watch(inotify_init1(IN_CLOEXEC));
    if (!watch || inotify_add_watch(watch.get(), dir.c_str(),
                                    IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0)
        throw Failure("cannot watch " + dir + " for the log: " + std::strerror(errno));
    const std::string socket = dir + "/socket";
    // The older file first, whole; then the current one from its start, and on as it grows.
    Tail old(dir + "/" + std::string(wire::kOldLogFile), print);
    old.reopenIfReplaced();
    old.readNew();
    Tail current(dir + "/" + std::string(wire::kLogFile), print);
    current.reopenIfReplaced();
    current.readNew();
    while (exists(socket)) {
        alignas(inotify_event) char events[4096];
        ssize_t n = ::read(watch.get(), events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure("cannot watch " + dir + " for the log: " + std::strerror(errno));
        current.reopenIfReplaced();
        current.readNew();
    }
    current.readNew();
}

}  // namespace wincmd
