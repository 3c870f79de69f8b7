#include "dos_turns.h"

#include <algorithm>

namespace session {

bool DosTurns::turnAllows(uint32_t machine, Clock::time_point now) const {
    return holder_ == 0 || holder_ == machine || now - lastActive_ >= kTimeSlice;
}

void DosTurns::noteTasks(bool taskRuns, Clock::time_point now) {
    if (taskRuns && !tasksRun_) tasksSince_ = now;
    tasksRun_ = taskRuns;
}

DosTurns::Clock::time_point DosTurns::boundOfFront() const {
    Clock::time_point from = kept_.front().came;
    if (tasksRun_) from = std::max(from, tasksSince_);
    return from + kTaskBound;
}

void DosTurns::serve(uint32_t machine, Clock::time_point now) {
    if (holder_ != machine) holderWasBusy_ = false;
    holder_ = machine;
    lastActive_ = now;
}

bool DosTurns::admit(uint32_t machine, std::span<const uint8_t> packet, bool taskRuns,
                     Clock::time_point now) {
    noteTasks(taskRuns, now);
    // The machine with the turn goes on; any other waits behind the calls kept before its own.
    // A machine's calls keep their order: one that it sent without waiting may still be kept.
    if (!taskRuns && wouldAdmit(machine, now)) {
        serve(machine, now);
        return true;
    }
    kept_.push_back({machine, std::vector<uint8_t>(packet.begin(), packet.end()), now});
    return false;
}

std::optional<DosTurns::Call> DosTurns::next(bool taskRuns, Clock::time_point now) {
    auto take = [&](std::deque<Call>::iterator it) {
        Call c = std::move(*it);
        kept_.erase(it);
        serve(c.machine, now);
        return c;
    };
    noteTasks(taskRuns, now);
    if (kept_.empty()) return std::nullopt;
    // The oldest call has waited long enough, whoever runs.
    if (now >= boundOfFront()) return take(kept_.begin());
    if (taskRuns) return std::nullopt;
    auto own = std::find_if(kept_.begin(), kept_.end(),
                            [&](const Call &c) { return c.machine == holder_; });
    if (own != kept_.end()) return take(own);
    if (turnAllows(kept_.front().machine, now)) return take(kept_.begin());
    return std::nullopt;
}

void DosTurns::holderBusy(bool busy, Clock::time_point now) {
    if (!holder_) return;
    if (busy || holderWasBusy_) lastActive_ = now;
    holderWasBusy_ = busy;
}

void DosTurns::release(uint32_t machine) {
    // Not while a call it made before is kept: the release comes in its order, when it is
    // carried out.
    if (holder_ == machine && !keeps(machine)) holder_ = 0;
}

void DosTurns::gone(uint32_t machine) {
    std::erase_if(kept_, [machine](const Call &c) { return c.machine == machine; });
    release(machine);
}

bool DosTurns::keeps(uint32_t machine) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [machine](const Call &c) { return c.machine == machine; });
}

std::optional<DosTurns::Clock::time_point> DosTurns::wakeAt(Clock::time_point now) const {
    if (kept_.empty()) return std::nullopt;
    Clock::time_point at = boundOfFront();
    // A turn that ends later; one that has ended waits only for the Windows tasks, and a task
    // that stops running tells the session so.
    if (holder_ && lastActive_ + kTimeSlice > now) at = std::min(at, lastActive_ + kTimeSlice);
    return at;
}

}  // namespace session
