#include "timers.h"

#include <algorithm>

namespace session {

namespace {
// Times are milliseconds of a 32-bit tick count, which wraps after about 49.7 days: a time is
// reached when the count has passed it by less than half the circle, as tick counts are
// compared.
bool reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
}  // namespace

uint16_t TimerTable::set(uint32_t owner, uint16_t hwnd, uint16_t id, uint32_t elapse,
                         uint64_t proc, uint32_t now) {
    if (hwnd == 0) id = nextId_++;
    // With a period of 0, a taken timer would be due again at the same now.
    elapse = std::max<uint32_t>(elapse, 1);
    for (auto &t : timers_)
        if (t.owner == owner && t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = now + elapse;
            t.proc = proc;
            return id;
        }
    timers_.push_back({owner, hwnd, id, elapse, now + elapse, proc});
    return id ? id : 1;
}

bool TimerTable::kill(uint32_t owner, uint16_t hwnd, uint16_t id) {
    return std::erase_if(timers_, [&](auto &t) {
               return t.owner == owner && t.hwnd == hwnd && t.id == id;
           }) > 0;
}

std::optional<Timer> TimerTable::due(uint32_t owner, uint16_t hwnd, uint32_t now, bool take) {
    for (auto &t : timers_)
        if (t.owner == owner && reached(now, t.due) && (hwnd == 0 || hwnd == t.hwnd)) {
            Timer got = t;
            if (take) t.due = now + t.elapse;
            return got;
        }
    return std::nullopt;
}

std::optional<uint32_t> TimerTable::untilNext(uint32_t now) const {
    std::optional<uint32_t> best;
    for (auto &t : timers_) {
        uint32_t left = reached(now, t.due) ? 0 : t.due - now;
        if (!best || left < *best) best = left;
    }
    return best;
}

void TimerTable::taskGone(uint32_t owner) {
    std::erase_if(timers_, [owner](auto &t) { return t.owner == owner; });
}

void TimerTable::windowGone(uint16_t hwnd) {
    std::erase_if(timers_, [hwnd](auto &t) { return t.hwnd == hwnd; });
}

}  // namespace session
