// What the programs the session starts write to their standard output and error: one pipe
// that every one of them writes into, and that the session copies into programs.out in the
// session directory. The file is bounded as the log is: past maxBytes it becomes
// programs.out.1 (replacing the one before) and a new one starts, so however much a program
// writes, the two files together stay within twice the bound. A file that was removed is made
// again; a full disk loses output, never a program's progress (the pipe is always drained).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "unique_fd.h"

namespace session {

class ProgramOutput {
  public:
    static constexpr uint64_t kMaxBytes = 4u << 20;
    static constexpr const char *kFile = "programs.out";
    static constexpr const char *kOldFile = "programs.out.1";

    // report(text) says what went wrong, for the session's log.
    ProgramOutput(std::string dir, std::function<void(const std::string &)> report,
                  uint64_t maxBytes = kMaxBytes)
        : dir_(std::move(dir)), report_(std::move(report)), maxBytes_(maxBytes) {}

    // The end the programs write into (made at the first call; -1 when no pipe can be had),
    // and the end the session reads, for its event loop (-1 before the first call).
    int writeEnd();
    int readEnd() const { return read_.get(); }
    // Copies what the pipe holds into the file, as much as it holds now.
    void drain();

  private:
    void write(const char *bytes, size_t n);
    bool openFile();

    std::string dir_;
    std::function<void(const std::string &)> report_;
    uint64_t maxBytes_;
    common::UniqueFd read_, write_, file_;
    uint64_t size_ = 0;
    uint64_t lost_ = 0;  // bytes not written since the last that were
};

}  // namespace session
