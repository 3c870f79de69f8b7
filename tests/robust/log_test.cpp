// The session's log as a file: its lines read back as they were written, it stays within its
// bound through rotation, a full disk loses entries but not the log, `win log` prints a log of
// any length and `win log --follow` sees every entry as it comes, across rotations.
#include "log.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "log_file.h"
#include "log_follow.h"
#include "robust_fixture.h"
#include "temp_dir.h"

namespace robust_test {
namespace {

TEST(LogFile, EveryEntryReadsBackAsItWasWritten) {
    const wire::LogEntry cases[] = {
        {0, "session", "started in /tmp/x"},
        {4294967295u, "winexec", "task 1 (RELAYHUB): \"a b\" -> 2, no program named"},
        {7, "odd kind", "line\nbreak\r\n\ttab \\ backslash \\n not an escape"},
        {8, "ctl", std::string("nul\0bell\x07 del\x7F high\xE9", 21)},
        {9, "empty", ""},
    };
    for (const auto &e : cases) {
        std::string line = wire::logLine(e);
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        auto back = wire::parseLogLine(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->time, e.time);
        EXPECT_EQ(back->kind, e.kind);
        EXPECT_EQ(back->text, e.text);
    }
    for (const char *bad : {"", "x kind text", "12", "12 kind", "12  text", "1 k \\q", "1 k \\x4"})
        EXPECT_FALSE(wire::parseLogLine(bad)) << bad;
}

// A log of a small bound, so that it rotates often.
struct SmallLog {
    testing_support::TempDir dir{"log_test"};
    uint32_t time = 0;
    session::Log log{[this] { return time; }, 2048};
    SmallLog() {
        std::string error;
        EXPECT_TRUE(log.open(dir.str(), &error)) << error;
    }
    std::vector<wire::LogEntry> read() {
        std::vector<wire::LogEntry> entries;
        std::string error;
        EXPECT_TRUE(wire::readLog(dir.str(), &entries, &error)) << error;
        return entries;
    }
    uint64_t size(std::string_view name) {
        struct stat st {};
        return ::stat((dir / name).c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
};

TEST(LogFile, RotationKeepsTheNewestEntriesWithinTheBound) {
    SmallLog s;
    for (uint32_t i = 0; i < 1000; ++i) {
        s.time = i;
        s.log.add("entry", "number " + std::to_string(i));
    }
    EXPECT_LE(s.size(wire::kLogFile), 2048u);
    EXPECT_LE(s.size(wire::kOldLogFile), 2048u);
    auto entries = s.read();
    ASSERT_GT(entries.size(), 40u);
    // The newest ones, in order, with none missing in between.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].time, 1000 - entries.size() + i);
    // What goes in one reply is the newest, within its size.
    auto newest = s.log.newest(600);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back().time, 999u);
    EXPECT_LT(newest.size(), entries.size());
}

TEST(LogFile, AFullDiskLosesEntriesAndTheLogSaysHowMany) {
    std::string why;
    if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
    testing_support::TempDir tmp("log_test");
    ASSERT_TRUE(mountSmallFileSystem(tmp.str(), 16 * 1024, &why)) << why;
    struct Unmount {
        std::string dir;
        ~Unmount() { unmountSmallFileSystem(dir); }
    } unmount{tmp.str()};
    session::Log log{[] { return 5u; }};
    std::string error;
    ASSERT_TRUE(log.open(tmp.str(), &error)) << error;
    log.add("before", "the disk fills");
    {
        std::ofstream filler(tmp / "FILLER");
        filler << std::string(64 * 1024, 'x');
    }
    // Each larger than a page, so that none fits in what the file has taken already.
    for (int i = 0; i < 3; ++i) log.add("lost", std::string(5000, 'y'));
    std::filesystem::remove(tmp / "FILLER");
    log.add("after", "room again");
    std::vector<wire::LogEntry> entries;
    ASSERT_TRUE(wire::readLog(tmp.str(), &entries, &error)) << error;
    std::vector<std::string> kinds;
    for (auto &e : entries) kinds.push_back(e.kind);
    ASSERT_EQ(kinds, (std::vector<std::string>{"before", "log", "after"})) << entries.size();
    EXPECT_EQ(entries[1].text, "3 entries before this one could not be written");
}

TEST(LogFile, FollowingSeesEveryEntryAcrossRotations) {
    SmallLog s;
    std::ofstream(s.dir / "socket");  // a session runs there while the file is there
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> seen;
    std::thread follower([&] {
        wincmd::followLog(s.dir.str(), [&](const wire::LogEntry &e) {
            std::lock_guard lock(m);
            seen.push_back(e.time);
            cv.notify_all();
        });
    });
    // In rounds smaller than a file, each waited for, so that no rotation outruns the reader.
    uint32_t next = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 10; ++i, ++next) {
            s.time = next;
            s.log.add("entry", "number " + std::to_string(next));
        }
        std::unique_lock lock(m);
        ASSERT_TRUE(
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() == next; }))
            << "seen " << seen.size() << " of " << next;
    }
    std::filesystem::remove(s.dir / "socket");
    follower.join();
    ASSERT_EQ(seen.size(), 200u);
    for (uint32_t i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

using LongLog = RobustTest;

// Far more than one packet of log: every entry is there for `win log`, and the session goes on.
TEST_F(LongLog, WinLogPrintsEveryEntryOfALogLargerThanAPacket) {
    HeapClient client(dir_);
    const std::string text(200, 'z');
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(client.conn.call(wire::Log{"many", std::to_string(i) + " " + text}));
    auto r = testing_session::runProgram("win", {"log", "--dir", dir_});
    EXPECT_EQ(r.code, 0);
    size_t lines = 0, many = 0;
    for (size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = r.out.find(" many ", at)) != std::string::npos; ++at) ++many;
    EXPECT_EQ(many, 3000u);
    EXPECT_GT(r.out.size(), wire::kMaxPacket * 2);
    EXPECT_EQ(lines, log().size());
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
