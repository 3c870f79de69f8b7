// When DOS machines' clipboard calls are carried out, on its own, without a session.
#include <gtest/gtest.h>

#include "dos_turns.h"

namespace {

using session::DosTurns;
using namespace std::chrono_literals;

constexpr uint32_t kA = 3, kB = 4, kC = 5;
const std::vector<uint8_t> kPacket{1, 2, 3};

DosTurns::Clock::time_point at(std::chrono::milliseconds ms) {
    return DosTurns::Clock::time_point{} + 1h + ms;
}

uint32_t nextMachine(DosTurns &t, bool taskRuns, std::chrono::milliseconds ms) {
    auto c = t.next(taskRuns, at(ms));
    return c ? c->machine : 0;
}

TEST(DosTurns, ACallWaitsWhileAWindowsTaskRunsUpToItsBound) {
    DosTurns t;
    EXPECT_FALSE(t.admit(kA, kPacket, true, at(0ms)));
    EXPECT_FALSE(t.empty());
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(DosTurns::kTaskBound);
    EXPECT_EQ(nextMachine(t, true, bound - 1ms), 0u);
    EXPECT_EQ(t.wakeAt(at(bound - 1ms)), at(bound));
    auto c = t.next(true, at(bound));  // a busy task cannot starve it for ever
    ASSERT_TRUE(c);
    EXPECT_EQ(c->machine, kA);
    EXPECT_EQ(c->packet, kPacket);
    EXPECT_TRUE(t.empty());
}

TEST(DosTurns, ACallThatWaitedItsTurnStillWaitsForATaskThatHasJustStarted) {
    DosTurns t;
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(0ms)));
    EXPECT_FALSE(t.admit(kB, kPacket, false, at(1ms)));  // A has the turn and goes on calling
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(DosTurns::kTaskBound);
    t.holderBusy(true, at(bound + 500ms));
    // A Windows task starts to run (one handling A's close, say) long after B's call came.
    EXPECT_EQ(nextMachine(t, true, bound + 500ms), 0u);
    EXPECT_EQ(nextMachine(t, true, 2 * bound + 499ms), 0u);
    EXPECT_EQ(t.wakeAt(at(2 * bound + 499ms)), at(2 * bound + 500ms));
    EXPECT_EQ(nextMachine(t, true, 2 * bound + 500ms), kB);
}

TEST(DosTurns, TheMachineWithTheTurnGoesOnTheOthersWaitInOrder) {
    DosTurns t;
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(0ms)));
    EXPECT_FALSE(t.admit(kB, kPacket, false, at(1ms)));
    EXPECT_FALSE(t.admit(kC, kPacket, false, at(2ms)));
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(5ms)));  // A goes on calling
    EXPECT_EQ(nextMachine(t, false, 10ms), 0u);
    // A lets a time slice pass without a call: B, then C, each in its turn.
    EXPECT_EQ(nextMachine(t, false, 25ms), kB);
    EXPECT_EQ(nextMachine(t, false, 26ms), 0u);
    EXPECT_FALSE(t.admit(kA, kPacket, false, at(27ms)));  // A now waits behind C
    EXPECT_EQ(nextMachine(t, false, 46ms), kC);
    EXPECT_EQ(nextMachine(t, false, 67ms), kA);
}

TEST(DosTurns, ReleasingTheTimeSliceOrEndingPassesTheTurnAtOnce) {
    DosTurns t;
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(0ms)));
    EXPECT_FALSE(t.admit(kB, kPacket, false, at(1ms)));
    t.release(kA);
    EXPECT_EQ(nextMachine(t, false, 2ms), kB);
    EXPECT_FALSE(t.admit(kC, kPacket, false, at(3ms)));
    t.gone(kB);
    EXPECT_EQ(nextMachine(t, false, 4ms), kC);
    // A machine that ends takes its waiting call with it.
    EXPECT_FALSE(t.admit(kA, kPacket, false, at(5ms)));
    t.gone(kA);
    EXPECT_TRUE(t.empty());
}

// A machine may send a call without waiting for the one before (whose result it knew): the
// later one never goes first, nor does its release of the time slice.
TEST(DosTurns, AMachinesCallsKeepTheirOrderWhenOneIsKept) {
    DosTurns t;
    const std::vector<uint8_t> first{1}, second{2};
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(0ms)));
    EXPECT_FALSE(t.admit(kA, first, true, at(1ms)));  // a Windows task runs
    // The task has stopped and A has the turn, but its first call is still kept.
    EXPECT_FALSE(t.admit(kA, second, false, at(2ms)));
    t.release(kA);  // its release comes behind them too
    EXPECT_EQ(t.holder(), kA);
    auto c = t.next(false, at(3ms));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->packet, first);
    c = t.next(false, at(3ms));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->packet, second);
    t.release(kA);
    EXPECT_EQ(t.holder(), 0u);
}

TEST(DosTurns, AMachineInsideACallKeepsItsTurnUntilItLeavesIt) {
    DosTurns t;
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(0ms)));
    EXPECT_FALSE(t.admit(kB, kPacket, false, at(1ms)));
    // A's close waits 100 ms for the viewers; its slice starts only when it returns.
    for (auto ms = 10ms; ms <= 100ms; ms += 10ms) t.holderBusy(true, at(ms));
    t.holderBusy(false, at(105ms));
    EXPECT_EQ(nextMachine(t, false, 120ms), 0u);
    EXPECT_TRUE(t.admit(kA, kPacket, false, at(121ms)));
    EXPECT_EQ(nextMachine(t, false, 142ms), kB);
}

}  // namespace
