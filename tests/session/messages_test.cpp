// Messages between tasks: nested sends, posted order, WM_QUIT, broadcasts, PeekMessage's yield,
// and timers under the manual clock.
#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

using Messages = ProbeTest;

TEST_F(Messages, SendsNestThreeDeepAndResultsComeBackInOrder) {
    uint16_t b = probe("idle", "B");
    ASSERT_NE(b, 0);
    // A sends to B, B sends back to A, A sends to B again; each level folds in its depth.
    probe("nest", "A", hex(b));
    EXPECT_EQ(value("A", "result"), "321");
    EXPECT_EQ(trace(), "B<1 A<2 B<3 B>3 A>2 B>1");
}

TEST_F(Messages, PostedMessagesArriveInOrder) {
    uint16_t b = probe("idle", "B");
    probe("post", "A", hex(b));
    EXPECT_EQ(value("B", "seq"), "1,2,3,4,5");
}

TEST_F(Messages, WmQuitEndsTheLoopAndWinMainsResultIsTheExitCode) {
    uint16_t h = run("probe quit Q 7");
    waitIdle();
    EXPECT_FALSE(window("Q"));
    EXPECT_FALSE(task(h));
    EXPECT_EQ(logged("task", "(PROBE) ended").size(), 1u);
    EXPECT_EQ(logged("process", "of instance " + hex(h) + " ended with exit code 7").size(), 1u);
}

TEST_F(Messages, PostMessageToNoWindowFails) {
    probe("basics", "P");
    EXPECT_EQ(value("P", "post0"), "0");
    EXPECT_EQ(value("P", "postnone"), "0");
}

TEST_F(Messages, BroadcastReachesEveryTopLevelWindow) {
    probe("idle", "B");
    probe("idle", "C");
    probe("bcast", "A");
    EXPECT_EQ(value("A", "sent"), "1");
    for (auto name : {"A", "B", "C"}) EXPECT_EQ(value(name, "bcast"), "1") << name;
}

TEST_F(Messages, PeekMessageLetsAnotherTaskPostItsAnswerFirst) {
    uint16_t b = probe("idle", "B");
    // A posts B a request and peeks once at once: B's answer must be there.
    probe("peek", "A", hex(b));
    EXPECT_EQ(value("A", "peek"), "1");
}

using Timers = ProbeTest;

TEST_F(Timers, OneWmTimerWhenDueKillStopsSetRestarts) {
    probe("timer", "T");
    ASSERT_EQ(value("T", "set"), "1");
    auto timers = [&] { return value("T", "timer"); };
    clock(99);
    waitIdle();
    EXPECT_EQ(timers(), "") << "nothing before its time";
    clock(1);
    waitIdle();
    EXPECT_EQ(timers(), "1");
    clock(100000);
    waitIdle();
    EXPECT_EQ(timers(), "2") << "one WM_TIMER however far the clock jumps";

    ASSERT_TRUE(menu("T", "Kill timer").ok);
    waitIdle();
    EXPECT_EQ(value("T", "kill"), "1");
    clock(1000);
    waitIdle();
    EXPECT_EQ(timers(), "2") << "KillTimer stops it";

    ASSERT_TRUE(menu("T", "Set timer").ok);
    waitIdle();
    clock(60);
    waitIdle();
    // Set again while running: it starts over, so the old due time passes without a message.
    ASSERT_TRUE(menu("T", "Set timer").ok);
    waitIdle();
    clock(60);
    waitIdle();
    EXPECT_EQ(timers(), "2");
    clock(40);
    waitIdle();
    EXPECT_EQ(timers(), "3");
}

// Near the 32-bit wrap of the tick count a timer still waits for its time and gives one
// WM_TIMER a period, where comparing plain numbers fired it at once and at every look.
TEST_F(Timers, ATimerDueAcrossTheWrapOfTheTickCountWaitsForItsTime) {
    clock(0xFFFFFFFFu - 49);  // 50 ms before the count is 0 again
    probe("timer", "T");
    ASSERT_EQ(value("T", "set"), "1");
    auto timers = [&] { return value("T", "timer"); };
    EXPECT_EQ(timers(), "") << "set 50 ms before the wrap, it is due 50 ms after it";
    clock(99);
    waitIdle();
    EXPECT_EQ(timers(), "");
    clock(1);
    waitIdle();
    EXPECT_EQ(timers(), "1");
    clock(99);
    waitIdle();
    EXPECT_EQ(timers(), "1");
    clock(1);
    waitIdle();
    EXPECT_EQ(timers(), "2");
}

}  // namespace
