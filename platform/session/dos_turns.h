// When a DOS machine's clipboard call is carried out.
//
// WinOldAp carries out a DOS machine's INT 2Fh clipboard call as a Windows task, and Windows 3.0
// does not preempt its tasks: the call waits while any Windows task runs (bounded, as the yield
// of PeekMessage is, so that a busy task cannot starve the DOS boxes for ever). DOS machines
// themselves are preempted in time slices: the machine whose call was carried out last keeps its
// turn while it goes on calling, until it releases its time slice (INT 2Fh AX=1680h), ends, or
// lets a time slice pass without a call; the calls of the others wait meanwhile, in the order in
// which they came.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace session {

class DosTurns {
  public:
    using Clock = std::chrono::steady_clock;
    // How long a call waits for the Windows tasks at most, counted from when they began to run
    // (a call that waited its turn behind other DOS machines before still waits for a task that
    // has just started: its handling must not be interleaved). Longer than PeekMessage's yield: a
    // program that handles a DOS box's request (starting a program, writing the reply) must not
    // be interleaved by another box's call on a loaded machine, and a DOS box that waits a
    // second for a busy Windows is what Windows 3.0 gave (without any bound).
    static constexpr auto kTaskBound = std::chrono::milliseconds(1000);
    // A DOS machine's time slice, as 386 enhanced mode gives one at least.
    static constexpr auto kTimeSlice = std::chrono::milliseconds(20);

    struct Call {
        uint32_t machine = 0;  // the DOS machine's client
        std::vector<uint8_t> packet;
        Clock::time_point came;
    };

    // A call that has just come: true when it may be carried out at once, else it is kept.
    bool admit(uint32_t machine, std::span<const uint8_t> packet, bool taskRuns,
               Clock::time_point now);
    // Takes the next kept call that may be carried out now.
    std::optional<Call> next(bool taskRuns, Clock::time_point now);
    // Whether the machine that has the turn is inside a call: its slice starts when it leaves it.
    void holderBusy(bool busy, Clock::time_point now);
    // The machine released its time slice: the others' calls go first.
    void release(uint32_t machine);
    // Whether a call of the machine is kept.
    bool keeps(uint32_t machine) const;
    // Whether a call of the machine that came now, while no Windows task runs, would be carried
    // out at once.
    bool wouldAdmit(uint32_t machine, Clock::time_point now) const {
        return !keeps(machine) && turnAllows(machine, now) && (holder_ == machine || kept_.empty());
    }
    // The machine has ended: its kept call goes, and so does its turn.
    void gone(uint32_t machine);

    uint32_t holder() const { return holder_; }
    bool empty() const { return kept_.empty(); }
    // When a kept call may next become due, nullopt when none is kept.
    std::optional<Clock::time_point> wakeAt(Clock::time_point now) const;

  private:
    bool turnAllows(uint32_t machine, Clock::time_point now) const;
    // Notes whether Windows tasks run, and since when they have run without a break.
    void noteTasks(bool taskRuns, Clock::time_point now);
    // When the front call's wait for the Windows tasks is over.
    Clock::time_point boundOfFront() const;
    void serve(uint32_t machine, Clock::time_point now);

    std::deque<Call> kept_;
    uint32_t holder_ = 0;
    bool holderWasBusy_ = false;
    Clock::time_point lastActive_;
    bool tasksRun_ = false;
    Clock::time_point tasksSince_;
};

}  // namespace session
