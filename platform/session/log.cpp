/*
 * Holds entries in early_ until open gives them a file, then has write append each one as a line
 * and count it in size_. That count decides when rotate renames the file and starts another. When
 * a line cannot be written, lost_ grows, and the next line that succeeds carries the number in
 * front of it. Reading back goes through the file with wire::readLog.
 */
#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log_file.h"

namespace session {

namespace {
int openLogFile(const std::string &path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}
}  // namespace

bool Log::open(const std::string &dir, std::string *error) {
    dir_ = dir;
    std::string path = dir + "/" + std::string(wire::kLogFile);
    fd_.reset(openLogFile(path));
    if (!fd_) {
        *error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Appending continues an existing file, so the limit has to count the bytes already there.
    size_ = fstat(fd_.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    for (auto &e : early_) write(e);
    early_.clear();
    early_.shrink_to_fit();
    return true;
}

void Log::add(const std::string &kind, const std::string &text) {
    wire::LogEntry e{clock_(), kind, text};
    if (!fd_) {
        if (early_.size() < 1000) early_.push_back(std::move(e));
        return;
    }
    write(e);
}

bool Log::rotate() {
    std::string path = dir_ + "/" + std::string(wire::kLogFile);
    std::string old = dir_ + "/" + std::string(wire::kOldLogFile);
    if (::rename(path.c_str(), old.c_str()) != 0) return false;
    fd_.reset(openLogFile(path));
    size_ = 0;
    return static_cast<bool>(fd_);
}

void Log::write(const wire::LogEntry &e) {
    std::string line;
    if (lost_) {
        line = wire::logLine(
            {e.time, "log",
             std::to_string(lost_) + " entries before this one could not be written"});
    }
    line += wire::logLine(e);
    // With maxBytes_ 4194304 and size_ 4194300, a line of 60 bytes would reach 4194360, so the
    // file is rotated first. An empty file takes even a line longer than the limit.
    if (size_ + line.size() > maxBytes_ && size_ > 0 && !rotate()) {
        ++lost_;
        return;
    }
    // One write a line, so that a reader never sees half of one unless the disk is full.
    ssize_t n = ::write(fd_.get(), line.data(), line.size());
    if (n != static_cast<ssize_t>(line.size())) {
        // A line cut short is taken back, so that no reader takes it for an entry.
        if (n > 0 && ::ftruncate(fd_.get(), static_cast<off_t>(size_)) != 0)
            size_ += static_cast<uint64_t>(n);
        ++lost_;
        return;
    }
    size_ += line.size();
    lost_ = 0;
}

std::vector<wire::LogEntry> Log::newest(size_t bytes) const {
    std::vector<wire::LogEntry> all, out;
    std::string error;
    if (dir_.empty() || !wire::readLog(dir_, &all, &error)) return early_;
    size_t used = 0;
    size_t first = all.size();
    // Walks back from the newest entry and stops at the first that does not fit, so the result has
    // no gaps.
    while (first > 0) {
        const auto &e = all[first - 1];
        size_t need = 4 + 4 + e.kind.size() + 4 + e.text.size();  // as the wire encodes it
        if (used + need > bytes) break;
        used += need;
        --first;
    }
    out.assign(std::make_move_iterator(all.begin() + static_cast<ptrdiff_t>(first)),
               std::make_move_iterator(all.end()));
    return out;
}

}  // namespace session
