// The task table is full: WinExec of a Windows program gives 0 (out of memory, as Windows has
// it) and nobody is told "OK" for a program that could not run. A Windows program's place is
// taken when WinExec decides, so a burst of DOS machines joining cannot take it from under it.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "robust_fixture.h"

namespace robust_test {
namespace {

// Kills the process and returns once it has ended (the session has then been told).
void killAndWait(pid_t pid) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 30000), 1);
    ::close(fd);
}

class TaskTable : public RobustTest {
  protected:
    // DOS machines of this process join until the session has no room for another; then
    // `room` of them leave again, and the session has let them go.
    void fill(size_t room) {
        for (int i = 0; i < 300; ++i) {
            auto m = std::make_unique<wire::Connection>();
            std::string error;
            ASSERT_TRUE(m->connect(dir_, &error)) << error;
            auto welcome = m->call(dosHello("FILLER"), &error);
            ASSERT_TRUE(welcome) << error;
            if (!welcome->taskId) break;  // the session has no room for it
            ::close(m->takeReceivedFd());
            machines_.push_back(std::move(m));
        }
        ASSERT_LT(machines_.size(), 300u) << "the table has no end";
        ASSERT_GE(machines_.size(), room);
        machines_.resize(machines_.size() - room);
        waitIdle();
    }
    void empty() {
        machines_.clear();
        waitIdle();
    }
    // How many recorder windows each start's words have.
    std::map<std::string, int> recorded() {
        std::map<std::string, int> n;
        for (auto &w : windowsOfClass("RecorderClass")) n[w.title.substr(4)]++;
        return n;
    }

    std::vector<std::unique_ptr<wire::Connection>> machines_;
};

TEST_F(TaskTable, WhenFullWinExecOfAWindowsProgramGivesOutOfMemoryAndNobodyIsToldOk) {
    expectCleanLog_ = false;  // the refused hellos are logged
    fill(0);
    EXPECT_EQ(run("recorder direct"), 0);
    EXPECT_EQ(logged("winexec", "\"recorder direct\" -> 0, no room for another task").size(), 1u);
    // A host program needs no place in the table.
    EXPECT_GE(run("true"), 32);

    // Room for RELAYCMD's own machine, and none for the program it asks for.
    machines_.pop_back();
    waitIdle();
    auto r = relaycmd({"recorder", "relayed"});
    EXPECT_EQ(r.out, relay_test::kBanner + relay_test::kReport + "Out of memory\r\n");
    EXPECT_EQ(r.code, 0);
    waitIdle();
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(logged("refused", "(RECORDER): no room").size(), 0u) << "a started task was refused";

    empty();
    expectServingAndAccounted();
}

// A Windows program that ends before its hello leaves its place free: with one place left,
// programs killed at once after their start leave it for the next one, every time.
TEST_F(TaskTable, APlaceTakenForAProgramThatDiesBeforeItJoinsIsFreeAgain) {
    expectCleanLog_ = false;
    fill(1);
    for (int i = 0; i < 5; ++i) {
        uint16_t h = run("recorder killed" + std::to_string(i));
        ASSERT_GE(h, 32) << "round " << i;
        for (auto &t : snapshot().tasks)
            if (t.hInstance == h) killAndWait(static_cast<pid_t>(t.pid));
        waitIdle();
    }
    EXPECT_GE(run("recorder last"), 32);
    waitIdle();
    EXPECT_EQ(recorded()["last"], 1);
    EXPECT_EQ(run("recorder over"), 0) << "the table is full again";
}

// Many clients at once for few places, each a DOS machine asking for a Windows program: the
// machines and the programs take the places in whatever order they come, and every client
// told "OK" has its program running, every other has none.
TEST_F(TaskTable, ABurstForFewPlacesTellsOkOnlyForTheProgramsThatRun) {
    expectCleanLog_ = false;
    fill(6);
    // One alone finds a place: the burst below may find none, as its DOS machines take the
    // places their programs would have had.
    auto alone = relaycmd({"recorder", "alone"});
    EXPECT_EQ(alone.out, relay_test::kBanner);
    EXPECT_EQ(alone.code, 0);
    waitIdle();
    constexpr int kClients = 60;
    std::vector<std::unique_ptr<relay_test::BackgroundRun>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(std::make_unique<relay_test::BackgroundRun>(
            "relaycmd", std::vector<std::string>{"recorder", "burst" + std::to_string(i)}, dir_));
    std::vector<testing_session::ProcessResult> results;
    for (auto &c : clients) results.push_back(c->finish());
    waitIdle();
    auto rec = recorded();
    int ok = 0;
    for (int i = 0; i < kClients; ++i) {
        const auto &r = results[static_cast<size_t>(i)];
        const std::string words = "burst" + std::to_string(i);
        bool toldOk = r.code == 0 && r.out == relay_test::kBanner;
        EXPECT_EQ(toldOk, rec[words] == 1) << words << ": " << r.out;
        EXPECT_LE(rec[words], 1) << words;
        ok += toldOk;
    }
    EXPECT_LT(ok, kClients) << "the places did not run out";
    EXPECT_EQ(logged("refused", "(RECORDER): no room").size(), 0u) << "a started task was refused";
}

}  // namespace
}  // namespace robust_test
