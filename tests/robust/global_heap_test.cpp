// The session's global heap on a backing of a test's choosing: a file on a small file system,
// which fills up for real.
#include "global_heap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "robust_fixture.h"
#include "temp_dir.h"

namespace robust_test {
namespace {

uint64_t allocatedBytes(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return static_cast<uint64_t>(st.st_blocks) * 512;
}

// A heap of 4 MiB backed by a file on 512 KiB of room.
class GlobalHeapBacking : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(mountSmallFileSystem(tmp_.str(), 512 * 1024, &why)) << why;
        mounted_ = true;
        fd = ::open((tmp_ / "heap").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        std::string error;
        ASSERT_TRUE(heap.create(4u << 20, &error, fd)) << error;
        tables = allocatedBytes(fd);
    }
    void TearDown() override {
        if (mounted_) unmountSmallFileSystem(tmp_.str());
    }

    testing_support::TempDir tmp_{"heap_test"};
    bool mounted_ = false;
    int fd = -1;  // the heap's, which it closes
    session::GlobalHeap heap;
    uint64_t tables = 0;  // what its tables take of the room
};

TEST_F(GlobalHeapBacking, ABlockThatCannotBeBackedIsNotMadeAndFreedMemoryGoesBack) {

    constexpr uint32_t kSize = 64 * 1024;
    std::vector<uint16_t> blocks;
    while (uint16_t h = heap.alloc(kSize, 0x0002, 1)) {
        // Every byte of a block it made is there to be written.
        std::memset(heap.bytes(h).data(), 0x5A, kSize);
        blocks.push_back(h);
    }
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_LT(blocks.size() * kSize, 512u * 1024);
    EXPECT_EQ(heap.lastError(), "no memory to back it: " + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(heap.used(), blocks.size() * (kSize + 32));

    // A freed block's memory goes back, so another block can be made, zero-filled.
    heap.release(blocks.back());
    blocks.back() = heap.alloc(kSize, 0x0002, 1);
    ASSERT_NE(blocks.back(), 0) << heap.lastError();
    for (uint8_t b : heap.bytes(blocks.back())) ASSERT_EQ(b, 0);

    for (uint16_t h : blocks) heap.release(h);
    EXPECT_EQ(heap.used(), 0u);
    EXPECT_TRUE(heap.handles().empty());
    EXPECT_EQ(allocatedBytes(fd), tables);
}

TEST_F(GlobalHeapBacking, FreedPagesKeptForReuseAreZeroAndGoBackBeforeABlockIsRefused) {
    // Blocks of one page each, until the file system is full.
    const auto page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    const uint32_t onePage = page - 32;
    std::vector<uint16_t> blocks;
    while (uint16_t h = heap.alloc(onePage, 0x0002, 1)) {
        std::memset(heap.bytes(h).data(), 0x5A, onePage);
        blocks.push_back(h);
    }
    const size_t kept = session::GlobalHeap::kWarmPages;
    ASSERT_GT(blocks.size(), 2 * kept + 1);

    // Every other one of the first blocks goes: single free pages, which stay backed.
    std::vector<uint8_t *> stale;
    for (size_t i = 0; i < 2 * kept; i += 2) {
        stale.push_back(heap.bytes(blocks[i]).data());
        heap.release(blocks[i]);
        blocks[i] = 0;
    }
    // A block made in a kept page is zero-filled, even where a stale pointer wrote after the free.
    std::memset(stale[0], 0x77, onePage);
    uint16_t again = heap.alloc(onePage, 0x0002, 1);
    ASSERT_NE(again, 0) << heap.lastError();
    ASSERT_EQ(heap.bytes(again).data(), stale[0]);
    for (uint8_t b : heap.bytes(again)) ASSERT_EQ(b, 0);
    heap.release(again);

    // A block of two pages fits in none of the holes, and the file system is full: the kept
    // pages go back so that it can be made.
    uint16_t two = heap.alloc(2 * page - 32, 0x0002, 1);
    ASSERT_NE(two, 0) << heap.lastError();
    for (uint8_t b : heap.bytes(two)) ASSERT_EQ(b, 0);
    blocks.push_back(two);

    for (uint16_t h : blocks)
        if (h) heap.release(h);
    EXPECT_EQ(heap.used(), 0u);
    EXPECT_LE(allocatedBytes(fd), tables + kept * page);
}

}  // namespace
}  // namespace robust_test
