// Clients that hold on to the session's resources: one that sends and never reads its replies,
// and more connections than the session has descriptors, none of which says hello. And where a
// DOS machine waits for its answers: on the session's processor, asleep, or awake on its own.
#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "awake_wait.h"
#include "log_file.h"
#include "read_file.h"
#include "robust_fixture.h"
#include "temp_dir.h"
#include "unique_fd.h"

namespace robust_test {
namespace {

pid_t peerPid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : -1;
}

size_t openDescriptors(pid_t pid) {
    size_t n = 0;
    if (DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Waits until the thread, by its /proc path, is blocked in a system call (or has ended), so
// that what the test does next comes after what the thread was about to do.
void waitUntilBlocked(const std::string &path) {
    for (;;) {
        std::string stat = common::readFile(path).value_or("");
        auto paren = stat.rfind(')');
        if (paren == std::string::npos || paren + 2 >= stat.size()) return;  // gone
        char state = stat[paren + 2];
        if (state == 'S' || state == 'Z' || state == 'X') return;
        sched_yield();
    }
}

cpu_set_t onlyCpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

// A session's listening socket in dir, with nothing behind it: the test answers by hand.
common::UniqueFd fakeSession(const std::string &dir) {
    common::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/socket";
    if (!listener || path.size() >= sizeof addr.sun_path) return {};
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::bind(listener.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        ::listen(listener.get(), 2) < 0)
        return {};
    return listener;
}

using Clients = RobustTest;

TEST_F(Clients, OneThatNeverReadsIsNoLongerReadUntilItReadsAndLosesNothing) {
    HeapClient greedy(dir_);
    const auto request = wire::encode(1, wire::Snapshot{});
    const std::string paused = "bytes of replies unread; its requests wait";
    size_t sent = 0;
    // It sends as long as its socket takes requests; once the session no longer reads them,
    // the socket stays full. Before that the session had sent it a few megabytes at most.
    for (int waits = 0; sent < 20000 && waits < 200;) {
        if (::send(greedy.conn.fd(), request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            ++sent;
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        if (!logged("task", paused).empty()) break;
        // Full for now: the session is still busy with what it took, or has just stopped.
        pollfd p{greedy.conn.fd(), POLLOUT, 0};
        poll(&p, 1, 100);
        ++waits;
    }
    ASSERT_LT(sent, 20000u);
    EXPECT_EQ(logged("task", paused).size(), 1u);
    // Everybody else is served meanwhile.
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.out, relay_test::kBanner);

    // Once it reads, it gets a reply to every request it sent.
    std::vector<uint8_t> buf(wire::kMaxPacket);
    size_t replies = 0;
    while (replies < sent) {
        pollfd p{greedy.conn.fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1) << replies << " replies of " << sent;
        ssize_t n = ::recv(greedy.conn.fd(), buf.data(), buf.size(), 0);
        ASSERT_GT(n, 0);
        auto h = wire::header(std::span<const uint8_t>(buf.data(), static_cast<size_t>(n)));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->op, static_cast<uint16_t>(wire::Op::Reply));
        ++replies;
    }
    EXPECT_EQ(logged("task", "has read its replies").size(), 1u);
    expectServingAndAccounted();
}

// A DOS program says hello as it starts and may end before the answer comes: the session
// forgets it, and refuses nothing.
TEST_F(Clients, OneGoneBeforeItsHelloIsAnsweredIsNoFault) {
    for (int i = 0; i < 5; ++i) {
        wire::Connection conn;
        std::string error;
        ASSERT_TRUE(conn.connect(dir_, &error)) << error;
        ASSERT_NE(conn.send(dosHello("GONE")), 0u);
        conn.close();
    }
    waitIdle();
    EXPECT_EQ(logged("refused", "").size(), 0u);
    expectServingAndAccounted();
}

// Connections that never say hello, more than the session has descriptors for.
TEST_F(Clients, AtTheDescriptorLimitConnectionsWaitAndSilentOnesAreDropped) {
    expectCleanLog_ = false;  // what it refused is logged
    HeapClient probe(dir_);
    pid_t session = peerPid(probe.conn.fd());
    ASSERT_GT(session, 0);
    rlimit old{};
    ASSERT_EQ(prlimit(session, RLIMIT_NOFILE, nullptr, &old), 0);
    rlim_t limit = openDescriptors(session) + 16;
    rlimit low{limit, old.rlim_max};
    ASSERT_EQ(prlimit(session, RLIMIT_NOFILE, &low, nullptr), 0);
    struct Restore {
        pid_t pid;
        rlimit lim;
        ~Restore() { prlimit(pid, RLIMIT_NOFILE, &lim, nullptr); }
    };
    {
        Restore restore{session, old};

        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = dir_ + "/socket";
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        std::vector<int> silent;
        for (int i = 0; i < 200; ++i) {
            int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
                ::close(fd);  // the backlog is full as well
                break;
            }
            silent.push_back(fd);
        }
        ASSERT_GT(silent.size(), limit);
        waitIdle();
        EXPECT_EQ(
            logged("refused", "new connections wait: " + std::string(std::strerror(EMFILE))).size(),
            1u);

        // A program is still started with no descriptor left to watch its process by.
        auto started = probe.conn.call(wire::WinExec{"true", 1});
        ASSERT_TRUE(started);
        EXPECT_GE(started->h, 32) << "WinExec gave " << started->h;

        // RELAYCMD waits behind them (its connect blocks while the backlog is full).
        relay_test::BackgroundRun exchange("relaycmd", {"true"}, dir_);
        // Past the time for a hello (real time, whatever the session's clock) the silent ones
        // go, and those that waited are taken in their place: each of them in turn, until none
        // is left; RELAYCMD is served on the way. Each round waits for the next to be dropped.
        size_t dropped = 0;
        std::vector<bool> hungUp(silent.size());
        for (int round = 0; round < 50 && dropped < silent.size(); ++round) {
            std::vector<pollfd> open;
            for (size_t i = 0; i < silent.size(); ++i)
                if (!hungUp[i]) open.push_back({silent[i], POLLIN, 0});
            ASSERT_GT(poll(open.data(), open.size(), 30000), 0) << "no connection was dropped";
            for (size_t i = 0, j = 0; i < silent.size(); ++i)
                if (!hungUp[i] && (open[j++].revents & (POLLHUP | POLLIN))) hungUp[i] = true;
            waitIdle();
            dropped = logged("refused", "dropped: no hello in 2000 ms").size();
        }
        EXPECT_EQ(dropped, silent.size());
        auto r = exchange.finish();
        EXPECT_EQ(r.out, relay_test::kBanner);
        EXPECT_EQ(r.code, 0);
        for (int fd : silent) ::close(fd);
        waitIdle();
    }
    expectServingAndAccounted();
}

// The time for a hello is real time: under the manual clock, which nobody moves here, a
// connection that says nothing is dropped all the same, and its descriptor is free again.
TEST_F(Clients, ASilentConnectionIsDroppedInRealTimeUnderTheManualClock) {
    expectCleanLog_ = false;  // the drop is logged as refused
    const uint32_t before = snapshot().now;
    common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(fd);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir_ + "/socket";
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    pollfd p{fd.get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1) << "the silent connection was kept";
    char byte;
    EXPECT_EQ(::recv(fd.get(), &byte, 1, 0), 0) << "the session hung up";
    waitIdle();
    EXPECT_EQ(logged("refused", "dropped: no hello in 2000 ms").size(), 1u);
    EXPECT_EQ(snapshot().now, before) << "the session's clock did not move";
    expectServingAndAccounted();
}

// A DOS machine that sleeps while it waits is given the session's processor at its first call
// that waits, to run beside the session; one that waits awake keeps the processors it has.
TEST_F(Clients, ASleepingDosMachineIsGivenTheSessionsProcessorAnAwakeOneKeepsItsOwn) {
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    for (bool awake : {false, true}) {
        SCOPED_TRACE(awake ? "awake" : "asleep");
        wire::Connection conn;
        std::string error;
        ASSERT_TRUE(conn.connect(dir_, &error)) << error;
        wire::Hello hello = dosHello("WAITER");
        hello.waitsAwake = awake;
        auto welcome = conn.call(hello, &error);
        ASSERT_TRUE(welcome) << error;
        ::close(conn.takeReceivedFd());
        if (welcome->cpu < 0) GTEST_SKIP() << "the session keeps no processor of its own";
        // The session sets this process's processors: its main thread is this one.
        auto opened = conn.call(wire::OpenClipboard{{welcome->hwnd}}, &error);
        cpu_set_t after;
        ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
        ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
        ASSERT_TRUE(opened && opened->ok) << error;
        ASSERT_TRUE(conn.call(wire::CloseClipboard{}));
        cpu_set_t expected = awake ? own : onlyCpu(welcome->cpu);
        EXPECT_TRUE(CPU_EQUAL(&after, &expected))
            << CPU_COUNT(&after) << " processors, the session's is " << welcome->cpu;
    }
    expectServingAndAccounted();
}

// A DOS machine that sleeps while it waits and says hello from the session's processor is held
// there as it joins, before the answer wakes it; one from another processor is left where it is
// until its first call that waits.
TEST_F(Clients, ASleepingDosMachineOnTheSessionsProcessorIsHeldThereAsItJoins) {
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    int session = -1;
    {
        wire::Connection conn;
        std::string error;
        ASSERT_TRUE(conn.connect(dir_, &error)) << error;
        wire::Hello hello = dosHello("ASKER");
        hello.waitsAwake = 1;  // so that this process is not moved
        auto welcome = conn.call(hello, &error);
        ASSERT_TRUE(welcome) << error;
        ::close(conn.takeReceivedFd());
        session = welcome->cpu;
    }
    if (session < 0) GTEST_SKIP() << "the session keeps no processor of its own";
    int other = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && other < 0; ++cpu)
        if (cpu != session && CPU_ISSET(cpu, &own)) other = cpu;
    if (other < 0) GTEST_SKIP() << "this test has one processor";
    cpu_set_t both = onlyCpu(session);
    CPU_SET(other, &both);
    for (int from : {session, other}) {
        SCOPED_TRACE("hello from processor " + std::to_string(from));
        ASSERT_EQ(sched_setaffinity(0, sizeof both, &both), 0);
        wire::Connection conn;
        std::string error;
        ASSERT_TRUE(conn.connect(dir_, &error)) << error;
        wire::Hello hello = dosHello("JOINER");
        hello.cpu = static_cast<int16_t>(from);
        auto welcome = conn.call(hello, &error);
        ASSERT_TRUE(welcome) << error;
        ::close(conn.takeReceivedFd());
        cpu_set_t after;
        ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
        ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
        cpu_set_t expected = from == session ? onlyCpu(session) : both;
        EXPECT_TRUE(CPU_EQUAL(&after, &expected)) << CPU_COUNT(&after) << " processors";
    }
    expectServingAndAccounted();
}

// A client that waits awake for its answers never does so on the processor it is to keep off
// (the session's, whose work it would hold up): there it sleeps at once. Elsewhere it takes an
// answer that comes while it is awake. Were it awake where it must not be, the first part would
// wait for it to sleep until its time ran out.
TEST(AwakeWaits, OnTheProcessorToKeepOffTheClientSleeps) {
    testing_support::TempDir dir;
    common::UniqueFd listener = fakeSession(dir.str());
    ASSERT_TRUE(listener);

    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    const int here = sched_getcpu();
    ASSERT_GE(here, 0);
    cpu_set_t pinned = onlyCpu(here);
    ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);

    wire::Connection conn;
    std::string error;
    ASSERT_TRUE(conn.connect(dir.str(), &error)) << error;
    common::UniqueFd server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(server);
    const std::string thisThread = "/proc/self/task/" + std::to_string(gettid()) + "/stat";

    // The session answers a request: where the client must keep off, once it sleeps; else at
    // once.
    for (int awayFrom : {here, -1}) {
        SCOPED_TRACE(awayFrom == here ? "on the processor to keep off" : "anywhere");
        conn.setBeforeWait([awayFrom](int fd) { w16::waitAwake(fd, awayFrom, std::chrono::hours(1)); });
        std::thread session([&] {
            uint8_t buf[256];
            ssize_t n = ::recv(server.get(), buf, sizeof buf, 0);
            auto h = n > 0 ? wire::header(std::span<const uint8_t>(buf, static_cast<size_t>(n)))
                           : std::nullopt;
            if (!h) return;
            if (awayFrom == here) waitUntilBlocked(thisThread);
            wire::Header reply{static_cast<uint16_t>(wire::Op::Reply), 0, h->seq};
            ::send(server.get(), &reply, sizeof reply, MSG_NOSIGNAL);
        });
        auto r = conn.call(wire::Log{"test", "waits"}, &error);
        session.join();
        EXPECT_TRUE(r) << error;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
}

// Past the last place in the task table the session refuses a DOS machine's hello. Such a
// machine has no clipboard services, though it runs under Windows: its programs say that
// Windows has no room for it, and send nothing.
TEST_F(Clients, ADosMachineThatFindsNoRoomSaysSoAndSendsNothing) {
    expectCleanLog_ = false;  // the refusals are the point
    const size_t started = hubStarts().size();
    std::vector<std::unique_ptr<wire::Connection>> machines;
    for (;;) {
        ASSERT_LT(machines.size(), 1000u) << "the session refused no DOS machine";
        auto conn = std::make_unique<wire::Connection>();
        std::string error;
        ASSERT_TRUE(conn->connect(dir_, &error)) << error;
        auto welcome = conn->call(dosHello("FILLER"), &error);
        if (!welcome || !welcome->taskId) break;
        machines.push_back(std::move(conn));
    }
    ASSERT_FALSE(logged("refused", "no room for another task").empty());
    const std::string noRoom = "Windows has no room for another DOS machine: the request was not sent\r\n";
    struct Case {
        std::string program, tail, out;
    };
    for (auto &c : std::vector<Case>{{"relaycmd", "true", relay_test::kBanner + noRoom},
                                     {"relaycmd", "", relay_test::kBanner + noRoom},
                                     {"notepad", "a.txt", noRoom}}) {
        SCOPED_TRACE(c.program + " " + c.tail);
        auto r = dosTail(c.program, c.tail);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, 1);
    }
    EXPECT_EQ(hubStarts().size(), started);

    // With a place free again, the next one is served.
    machines.pop_back();
    waitIdle();
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.out, relay_test::kBanner);
    EXPECT_EQ(r.code, 0);
    machines.clear();
    waitIdle();
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
