#include "program_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace session {

int ProgramOutput::writeEnd() {
    if (!write_) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            report_(std::string("no pipe for the programs' output: ") + std::strerror(errno));
            return -1;
        }
        read_.reset(fds[0]);
        write_.reset(fds[1]);
        ::fcntl(read_.get(), F_SETFL, O_NONBLOCK);
    }
    return write_.get();
}

bool ProgramOutput::openFile() {
    // A file removed meanwhile is made again.
    struct stat st {};
    if (file_ && (fstat(file_.get(), &st) < 0 || st.st_nlink == 0)) file_.reset();
    if (file_) return true;
    std::string path = dir_ + "/" + kFile;
    file_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!file_) return false;
    size_ = fstat(file_.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return true;
}

void ProgramOutput::write(const char *bytes, size_t n) {
    if (!openFile()) {
        lost_ += n;
        return;
    }
    if (size_ > 0 && size_ + n > maxBytes_) {
        std::string path = dir_ + "/" + kFile, old = dir_ + "/" + kOldFile;
        file_.reset();
        if (::rename(path.c_str(), old.c_str()) != 0 || !openFile()) {
            lost_ += n;
            return;
        }
    }
    ssize_t w = ::write(file_.get(), bytes, n);
    if (w > 0) size_ += static_cast<uint64_t>(w);
    if (w == static_cast<ssize_t>(n)) {
        if (lost_) report_(std::to_string(lost_) + " bytes of the programs' output were lost");
        lost_ = 0;
        return;
    }
    // The first loss of a run says why; the next write that succeeds says how much.
    if (!lost_)
        report_(std::string("cannot write ") + kFile + ": " +
                (w < 0 ? std::strerror(errno) : "the disk is full"));
    lost_ += n - static_cast<size_t>(w > 0 ? w : 0);
}

void ProgramOutput::drain() {
    char buf[64 * 1024];
    // At most a few buffers a turn, so that a program that writes without end does not keep
    // the session from its other work; the pipe stays readable for the next turn.
    for (int i = 0; i < 16 && read_; ++i) {
        ssize_t n = ::read(read_.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        write(buf, static_cast<size_t>(n));
    }
}

}  // namespace session
