#include "far_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

// platform_dos's start-up calls the program's main; this test has no program.
extern "C" int dos_program_main(int, char **) {
    return 0;
}

namespace {

// A heap of 100 paragraphs at segment 100h; a block of n paragraphs takes n + 1 with its header.
class FarHeapTest : public ::testing::Test {
  protected:
    std::array<dos::FarHeap::Block, 100> storage_{};
    dos::FarHeap heap_{0x100, storage_};
};

TEST_F(FarHeapTest, FirstFitReusesTheFirstHoleLargeEnough) {
    EXPECT_EQ(heap_.allocate(10), 0x101u);
    const auto b = heap_.allocate(10);
    EXPECT_EQ(b, 0x10Cu);
    EXPECT_EQ(heap_.allocate(20), 0x117u);
    const auto d = heap_.allocate(3);
    EXPECT_EQ(d, 0x12Cu);
    ASSERT_TRUE(heap_.free(*b));
    EXPECT_EQ(heap_.allocate(12), 0x130u);  // too large for the hole: after the last block
    EXPECT_EQ(heap_.allocate(4), 0x10Cu);   // the hole, split
    EXPECT_EQ(heap_.allocate(5), 0x111u);   // the hole's rest, exactly
    EXPECT_EQ(heap_.allocate(1), 0x13Du);
}

TEST_F(FarHeapTest, FreedNeighboursMergeOnEitherSide) {
    const auto a = heap_.allocate(10);
    const auto b = heap_.allocate(10);
    const auto c = heap_.allocate(10);
    const auto rest = heap_.allocate(66);  // the heap is now full
    ASSERT_TRUE(a && b && c && rest);
    EXPECT_FALSE(heap_.allocate(1));

    ASSERT_TRUE(heap_.free(*a));
    ASSERT_TRUE(heap_.free(*c));
    EXPECT_FALSE(heap_.allocate(11));  // two holes of 11, not one of 22
    ASSERT_TRUE(heap_.free(*b));       // joins both
    EXPECT_EQ(heap_.allocate(32), *a);
    ASSERT_TRUE(heap_.free(*a));
    ASSERT_TRUE(heap_.free(*rest));
    EXPECT_EQ(heap_.allocate(99), 0x101u);  // all of it again
}

TEST_F(FarHeapTest, ExhaustionAndOversizeGiveNothing) {
    EXPECT_FALSE(heap_.allocate(100));  // its header would not fit
    const auto all = heap_.allocate(99);
    ASSERT_TRUE(all);
    EXPECT_FALSE(heap_.allocate(1));
    ASSERT_TRUE(heap_.free(*all));
    EXPECT_TRUE(heap_.allocate(1));
}

TEST_F(FarHeapTest, RefusesToFreeWhatIsNotALiveBlock) {
    EXPECT_FALSE(heap_.free(0x101));  // nothing allocated yet
    const auto a = heap_.allocate(10);
    const auto b = heap_.allocate(10);
    ASSERT_TRUE(a && b);
    // Before the range, the first header, inside a block, b's header, the free rest, the last
    // paragraph, beyond the range.
    for (std::uint32_t segment : {0u, 0xFFu, 0x100u, *a + 1, *b - 1, 0x117u, 0x164u, 0x200u}) {
        EXPECT_FALSE(heap_.free(segment)) << std::hex << segment;
    }
    ASSERT_TRUE(heap_.free(*a));
    EXPECT_FALSE(heap_.free(*a));  // twice
    // Nothing was disturbed: b is still there, a's place is free.
    EXPECT_EQ(heap_.allocate(10), *a);
    EXPECT_TRUE(heap_.free(*b));
}

}  // namespace
