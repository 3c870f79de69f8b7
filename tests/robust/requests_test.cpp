// Requests at the edges of what a client may send, and what a session that died half way left
// behind for the next one.
#include <sys/resource.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

#include "robust_fixture.h"

namespace robust_test {
namespace {

using Requests = RobustTest;

std::string readStatus(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Requests, AnEmptyRequestIsAnsweredAsNoProgram) {
    auto r = relaycmd({""});
    EXPECT_EQ(r.out,
              relay_test::kBanner + relay_test::dosText(relay_test::kReport + "File not found\n"));
    EXPECT_EQ(r.code, 0);
    expectServingAndAccounted();
}

// WIN.INI declares 64 GiB (a sparse file): it is not read, GetProfileString gives its default,
// and the session goes on.
TEST_F(Requests, AProfileFileOfSixtyFourGigabytesIsNotRead) {
    { std::ofstream(dir_ + "/HUGE.INI") << "[windows]\r\nload=\r\n"; }
    std::filesystem::resize_file(dir_ + "/HUGE.INI", uint64_t{64} << 30);
    HeapClient task(dir_);
    auto r = task.conn.call(wire::GetProfileString{"HUGE.INI", "windows", "load", "default"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, "default");
    EXPECT_EQ(logged("profile", "HUGE.INI has 68719476736 bytes, more than").size(), 1u);
    expectServingAndAccounted();
}

pid_t sessionPid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : -1;
}

// Memory that cannot be had in the middle of a request (the session's address space is cut
// down while it reads a log of some megabytes for the reply): that request is refused and
// logged as a fault, and the session goes on.
TEST_F(Requests, AnExceptionInsideOneRequestRefusesThatRequestAlone) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer an allocation that fails ends the process by design";
#endif
    expectCleanLog_ = false;
    HeapClient task(dir_);
    const std::string text(60 * 1024, 'q');
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(task.conn.call(wire::Log{"bulk", text}));
    pid_t pid = sessionPid(task.conn.fd());
    ASSERT_GT(pid, 0);
    std::string status = readStatus(pid);
    auto at = status.find("VmSize:");
    ASSERT_NE(at, std::string::npos);
    rlim_t size = std::stoull(status.substr(at + 7)) * 1024;
    rlimit old{}, low{size + (1u << 20), RLIM_INFINITY};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &low, &old), 0);
    std::string refusal;
    auto r = task.conn.call(wire::GetLog{}, &refusal);
    prlimit(pid, RLIMIT_AS, &old, nullptr);
    EXPECT_FALSE(r);
    EXPECT_EQ(refusal, "the request failed: std::bad_alloc");
    EXPECT_EQ(logged("fault", "failed: std::bad_alloc").size(), 1u);
    EXPECT_EQ(logged("fault", "request GetLog failed").size(), 1u) << "named, not numbered";
    expectServingAndAccounted();
}

// A profile write that died between making its new file and renaming it left the new file.
class Leftovers : public RobustTest {
  protected:
    StartOptions options() override {
        StartOptions o;
        o.prepare = [](const std::string &dir) {
            std::ofstream(dir + "/.win-new.WIN.INI.a8Xk2Q") << std::string(1 << 20, 'x');
            std::ofstream(dir + "/.HIDDEN") << "kept";
            // A user's file whose name only looks like a temporary one.
            std::ofstream(dir + "/.notes.backup") << "kept";
        };
        return o;
    }
};

TEST_F(Leftovers, TheNextStartRemovesTheTemporaryFileOfAWriteThatDiedHalfWay) {
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/.win-new.WIN.INI.a8Xk2Q"));
    EXPECT_EQ(readFile(".HIDDEN"), "kept");
    EXPECT_EQ(readFile(".notes.backup"), "kept");
    EXPECT_EQ(logged("profile", "removed .win-new.WIN.INI.a8Xk2Q").size(), 1u);
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
