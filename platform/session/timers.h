// The timers of the session: each belongs to a task, a window (0 for none) and an id. A due
// timer gives one WM_TIMER however late it is served; setting an existing one restarts it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace session {

struct Timer {
    uint32_t owner = 0;  // the task
    uint16_t hwnd = 0, id = 0;
    uint32_t elapse = 0, due = 0;
    uint64_t proc = 0;  // the task's callback, as it gave it
};

class TimerTable {
  public:
    // Starts the timer, or starts an existing one over with the new period and callback. A
    // timer without a window gets an id of the table's choosing. Returns the id.
    uint16_t set(uint32_t owner, uint16_t hwnd, uint16_t id, uint32_t elapse, uint64_t proc,
                 uint32_t now);
    bool kill(uint32_t owner, uint16_t hwnd, uint16_t id);

    // The task's first timer that is due at `now`, for the window (0: any). Taking it (remove)
    // makes it due a period from now: one WM_TIMER however late it is served.
    std::optional<Timer> due(uint32_t owner, uint16_t hwnd, uint32_t now, bool take);
    // Milliseconds until the soonest timer is due (0 when one is due), nullopt without timers.
    std::optional<uint32_t> untilNext(uint32_t now) const;

    void taskGone(uint32_t owner);
    void windowGone(uint16_t hwnd);
    size_t size() const { return timers_.size(); }

  private:
    std::vector<Timer> timers_;
    uint16_t nextId_ = 1;
};

}  // namespace session
