// The global heap against a full file system and a task that scribbles on the shared block
// table or tries to cut the heap short.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "robust_fixture.h"

namespace robust_test {
namespace {

// A session whose directory is a file system of 64 KiB, filled up once the session runs.
class TinyFileSystem : public RobustTest {
  protected:
    void SetUp() override {
        std::string why;
        if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
        RobustTest::SetUp();
    }
    StartOptions options() override {
        StartOptions o;
        o.prepare = [this](const std::string &dir) {
            std::string why;
            mounted_ = mountSmallFileSystem(dir, 64 * 1024, &why);
            ASSERT_TRUE(mounted_) << why;
        };
        return o;
    }
    void TearDown() override {
        RobustTest::TearDown();
        if (mounted_) unmountSmallFileSystem(dir_);
    }
    bool mounted_ = false;
};

TEST_F(TinyFileSystem, TheSessionStartsServesAndItsBlocksAreBacked) {
    // Whatever room was left goes to one file.
    {
        int fd = ::open((dir_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        char chunk[4096] = {};
        while (::write(fd, chunk, sizeof chunk) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    // A block many times the file system's size, every byte of it written.
    HeapClient task(dir_);
    ASSERT_TRUE(task.base);
    auto h = task.conn.call(wire::GlobalAlloc{0x0002, 4u << 20});
    ASSERT_TRUE(h && h->h);
    std::memset(task.bytes(h->h), 0xA5, 4u << 20);
    auto freed = task.conn.call(wire::GlobalFree{h->h});
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->h, 0);
    expectServingAndAccounted();
}

using SharedTable = RobustTest;

// A task may write anywhere in the shared heap, the block table included: the session goes by
// its own table, and nobody can make the heap shorter under the others' mappings.
TEST_F(SharedTable, AScribbledTableAndAnAttemptToCutTheHeapShortEndNothing) {
    expectCleanLog_ = false;
    HeapClient task(dir_);
    ASSERT_TRUE(task.base);
    auto mine = task.conn.call(wire::GlobalAlloc{0x0002, 100});
    ASSERT_TRUE(mine && mine->h);
    auto before = holdings();

    std::memset(static_cast<void *>(task.header().blocks), 0xFF, sizeof task.header().blocks);
    EXPECT_NE(::ftruncate(task.fd, 4096), 0);
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(::ftruncate(task.fd, static_cast<off_t>(task.size) * 2), 0);

    // The session's own table: what it reports, frees and copies is where it put it.
    EXPECT_EQ(holdings(), before);
    auto freed = task.conn.call(wire::GlobalFree{mine->h});
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->h, 0);
    auto stale = task.conn.call(wire::GlobalFree{0x7FFE});
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->h, 0x7FFE);  // no such block, whatever the shared table says
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
