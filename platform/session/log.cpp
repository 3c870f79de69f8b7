#include "log.h"

namespace session {

void Log::add(const std::string &kind, const std::string &text) {
    if (entries_.size() >= kKeep) {
        // A tenth goes at once, so that dropping is rare; the first entry left says so.
        entries_.erase(entries_.begin(), entries_.begin() + kKeep / 10);
        entries_.front() = {entries_.front().time, "log", "earlier entries were dropped"};
    }
    entries_.push_back({clock_(), kind, text});
}

}  // namespace session
