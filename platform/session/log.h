// The session's log: what happened, in order, each entry with the session's time. It goes to a
// file in the session directory (see log_file.h), one write a line as it happens, so the session
// keeps none of it in memory however long it runs, and a reader sees every entry that came
// before a reply it got. The file is bounded: past maxBytes it becomes log.1 and a new one
// starts. A full disk loses entries, never the session: the next line that can be written says
// how many were lost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "unique_fd.h"
#include "wire.h"

namespace session {

class Log {
  public:
    static constexpr uint64_t kMaxBytes = 4u << 20;

    explicit Log(std::function<uint32_t()> clock, uint64_t maxBytes = kMaxBytes)
        : clock_(std::move(clock)), maxBytes_(maxBytes) {}

    // Starts the file in dir, appending to what an earlier session there left; entries added
    // before are written first. False, with the reason, when it cannot be made.
    bool open(const std::string &dir, std::string *error);
    void add(const std::string &kind, const std::string &text);

    // The newest entries whose encoding fits in `bytes`, oldest first (for a reply of one
    // packet); everything is in the file.
    std::vector<wire::LogEntry> newest(size_t bytes) const;

  private:
    void write(const wire::LogEntry &e);
    bool rotate();

    std::function<uint32_t()> clock_;
    uint64_t maxBytes_;
    std::string dir_;
    common::UniqueFd fd_;
    uint64_t size_ = 0;
    uint64_t lost_ = 0;                  // entries a full disk took
    std::vector<wire::LogEntry> early_;  // before open
};

}  // namespace session
