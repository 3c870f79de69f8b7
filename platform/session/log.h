// The session's log: what happened, in order, each entry with the session's time. A session
// that runs for long keeps its newest entries, so its memory stays bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wire.h"

namespace session {

class Log {
  public:
    static constexpr size_t kKeep = 100000;

    explicit Log(std::function<uint32_t()> clock) : clock_(std::move(clock)) {}

    void add(const std::string &kind, const std::string &text);
    const std::vector<wire::LogEntry> &entries() const { return entries_; }

  private:
    std::function<uint32_t()> clock_;
    std::vector<wire::LogEntry> entries_;
};

}  // namespace session
