#include "robust_fixture.h"

#include <cstdio>

namespace robust_test {

void RobustTest::SetUp() {
    startWithHub();
    // One exchange first, so that what a first exchange sets up for good is in the baseline.
    auto r = relaycmd({"true"});
    ASSERT_EQ(r.out, relay_test::kBanner);
    waitIdle();
    baseline_ = holdings();
}

RobustTest::Holdings RobustTest::holdings() {
    auto s = snapshot();
    Holdings h;
    char b[64];
    for (auto &blk : s.blocks) {
        std::snprintf(b, sizeof b, "%u bytes of task %u", blk.size, blk.ownerTask);
        h.blocks.push_back(b);
    }
    for (auto &a : s.atoms) h.atoms.push_back(a.name + " x" + std::to_string(a.refs));
    h.heapUsed = s.heapUsed;
    return h;
}

void RobustTest::expectServingAndAccounted() {
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.out, relay_test::kBanner);
    EXPECT_EQ(r.code, 0);
    waitIdle();
    Holdings now = holdings();
    EXPECT_EQ(now.blocks, baseline_.blocks);
    EXPECT_EQ(now.atoms, baseline_.atoms);
    EXPECT_EQ(now.heapUsed, baseline_.heapUsed);
}

}  // namespace robust_test
