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

TEST(GlobalHeapBacking, ABlockThatCannotBeBackedIsNotMadeAndFreedMemoryGoesBack) {
    std::string why;
    if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
    testing_support::TempDir tmp("heap_test");
    ASSERT_TRUE(mountSmallFileSystem(tmp.str(), 512 * 1024, &why)) << why;
    struct Unmount {
        std::string dir;
        ~Unmount() { unmountSmallFileSystem(dir); }
    } unmount{tmp.str()};

    int fd = ::open((tmp / "heap").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    session::GlobalHeap heap;
    std::string error;
    ASSERT_TRUE(heap.create(4u << 20, &error, fd)) << error;  // 4 MiB on 512 KiB of room
    const uint64_t tables = allocatedBytes(fd);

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

}  // namespace
}  // namespace robust_test
