// The timer table on its own, without a session.
#include <gtest/gtest.h>

#include "timers.h"

namespace {

using session::TimerTable;

constexpr uint32_t kTask = 7, kOther = 8;
constexpr uint16_t kWnd = 0x2000, kWnd2 = 0x2004;

TEST(TimerTable, ADueTimerGivesOneTickHoweverLateItIsServed) {
    TimerTable t;
    // The arguments are task, window, id, period, procedure and the time now. Set at 1000 with a
    // period of 100, the timer falls due at 1100, so 1099 is one millisecond early.
    EXPECT_EQ(t.set(kTask, kWnd, 5, 100, 0xAB, 1000), 5);
    EXPECT_FALSE(t.due(kTask, 0, 1099, true));
    // Served 350 ms late: one tick, and the next a period after it was taken.
    auto tick = t.due(kTask, 0, 1450, true);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->id, 5);
    EXPECT_EQ(tick->hwnd, kWnd);
    EXPECT_EQ(tick->proc, 0xABu);
    // Steps of 100 from the first due time would give 1500; nothing at 1549 and a tick at 1550
    // show that the period runs from 1450.
    EXPECT_FALSE(t.due(kTask, 0, 1549, true));
    EXPECT_TRUE(t.due(kTask, 0, 1550, true));
}

TEST(TimerTable, LookingWithoutTakingLeavesTheTimerDue) {
    TimerTable t;
    t.set(kTask, kWnd, 1, 10, 0, 0);
    // Window 0 accepts a timer of any window of the task. The last argument says whether to take
    // the tick: only the third call does, which moves the timer to 20.
    EXPECT_TRUE(t.due(kTask, 0, 10, false));
    EXPECT_TRUE(t.due(kTask, 0, 10, false));
    EXPECT_TRUE(t.due(kTask, 0, 10, true));
    EXPECT_FALSE(t.due(kTask, 0, 10, true));
}

TEST(TimerTable, SettingAnExistingTimerStartsItOver) {
    TimerTable t;
    t.set(kTask, kWnd, 1, 100, 0, 0);
    // Same task, window and id, so this replaces the timer: due at 90 + 500 = 590, no longer at
    // 100.
    t.set(kTask, kWnd, 1, 500, 0x1, 90);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_FALSE(t.due(kTask, 0, 100, true));
    auto tick = t.due(kTask, 0, 590, true);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->proc, 0x1u);
    EXPECT_EQ(t.untilNext(590), 500u);
}

TEST(TimerTable, TimersAreTheirOwnersAndTheirWindows) {
    TimerTable t;
    t.set(kTask, kWnd, 1, 10, 0, 0);
    t.set(kTask, kWnd2, 1, 10, 0, 0);
    t.set(kOther, kWnd, 1, 10, 0, 0);  // the same pair under another task is another timer
    EXPECT_EQ(t.size(), 3u);
    // Both of the task's timers are due at 10; the window argument picks between them.
    EXPECT_EQ(t.due(kTask, kWnd2, 10, false)->hwnd, kWnd2);
    EXPECT_FALSE(t.kill(kOther, kWnd2, 1));
    EXPECT_TRUE(t.kill(kOther, kWnd, 1));
    EXPECT_FALSE(t.kill(kOther, kWnd, 1));
    EXPECT_FALSE(t.due(kOther, 0, 10, false));
    // The other task's timer on this window is already killed, so this removes one and leaves the
    // one on kWnd2.
    t.windowGone(kWnd);
    EXPECT_EQ(t.size(), 1u);
    t.taskGone(kTask);
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.untilNext(0), std::nullopt);
}

TEST(TimerTable, WindowlessTimersGetIdsOfTheirOwn) {
    TimerTable t;
    // Without a window the table picks a nonzero id itself, so a second identical call adds a
    // timer instead of restarting the first.
    uint16_t a = t.set(kTask, 0, 0, 10, 0, 0);
    uint16_t b = t.set(kTask, 0, 0, 10, 0, 0);
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(t.kill(kTask, 0, a));
    EXPECT_EQ(t.size(), 1u);
}

TEST(TimerTable, AZeroPeriodIsOneMillisecond) {
    TimerTable t;
    t.set(kTask, kWnd, 1, 0, 0, 50);
    EXPECT_FALSE(t.due(kTask, 0, 50, true));
    // Set at 50 and counted as 1 ms, it is due at 51, not in the same millisecond.
    EXPECT_EQ(t.untilNext(50), 1u);
    EXPECT_TRUE(t.due(kTask, 0, 51, true));
}

// The tick count wraps after 2^32 ms: a timer due past the wrap is not due before it, and one
// served late across the wrap gives one tick, then waits its period again.
TEST(TimerTable, TimesAreComparedAcrossTheWrapOfTheTickCount) {
    constexpr uint32_t kBeforeWrap = 0xFFFFFFFFu - 49;  // 50 ms before the count is 0 again
    TimerTable t;
    t.set(kTask, kWnd, 1, 100, 0, kBeforeWrap);  // due at 50 after the wrap
    for (uint32_t now : {kBeforeWrap, 0xFFFFFFFFu, 0u, 49u}) {
        EXPECT_FALSE(t.due(kTask, 0, now, false)) << now;
        EXPECT_EQ(t.untilNext(now), uint32_t(50 - now)) << now;
    }
    EXPECT_TRUE(t.due(kTask, 0, 50, true));
    EXPECT_FALSE(t.due(kTask, 0, 50, true)) << "one tick, not one at every look";
    EXPECT_EQ(t.untilNext(50), 100u);

    t.set(kTask, kWnd2, 2, 10, 0, 0xFFFFFFF0u);  // due at 0xFFFFFFFA, served 20 ms late
    auto late = t.due(kTask, kWnd2, 0x0000000Eu, true);
    ASSERT_TRUE(late);
    EXPECT_FALSE(t.due(kTask, kWnd2, 0x00000017u, true));
    EXPECT_TRUE(t.due(kTask, kWnd2, 0x00000018u, true));
}

}  // namespace
