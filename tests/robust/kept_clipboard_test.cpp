// The clipboard kept for a viewer told of a change. In Windows no other task runs while the
// viewer handles WM_DRAWCLIPBOARD, so its open finds the clipboard as the change left it; here
// the session keeps it for the viewer until the viewer's first request, and the viewer's open,
// sure to succeed, goes without waiting. The keeping is given up at once for a DOS machine's
// call (which comes only once the viewer has run its bound) and for another task once the
// viewer has run as long, but never after the viewer has taken it for its open.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "probe_fixture.h"
#include "relay_fixture.h"
#include "robust_fixture.h"

namespace {

using relay_test::BackgroundRun;
using robust_test::HeapClient;

class KeptClipboard : public testing_session::ProbeTest {
  protected:
    void SetUp() override {
        ProbeTest::SetUp();
        said_ = dir_ + "/said";
        go_ = dir_ + "/go";
        ASSERT_EQ(mkfifo(said_.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(go_.c_str(), 0600), 0);
        // Both ends held here never block: the viewer's opens of them do not wait for the test.
        saidFd_ = open(said_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        goFd_ = open(go_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(saidFd_, 0);
        ASSERT_GE(goFd_, 0);
        probe("plain", "W");  // another task, which opens the clipboard when its menu says so
    }
    // The viewer V, which waits before its open as the test says (probe.cpp).
    void startViewer(const std::string &mode = "pauseviewer") {
        probe(mode, "V", said_ + " " + go_);
    }
    void TearDown() override {
        if (writer_) letGo();  // the viewer must not hold the writer's close for ever
        writer_.reset();
        close(saidFd_);
        close(goFd_);
        ProbeTest::TearDown();
    }

    // A DOS program changes the clipboard; the viewer is told inside its close, and waits.
    void changeAndHoldTheViewer() {
        // Opened afresh: a reader that has seen a writer go reads the end of the pipe at once.
        close(saidFd_);
        saidFd_ = open(said_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(saidFd_, 0);
        writer_ = std::make_unique<BackgroundRun>("dosprobe", std::vector<std::string>{"roundtrip"},
                                                  dir_);
        pollfd p{saidFd_, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 30000), 1) << "the viewer was not told of the change";
        char byte;
        ASSERT_EQ(read(saidFd_, &byte, 1), 1);
    }
    void letGo() { ASSERT_EQ(write(goFd_, "g", 1), 1); }
    // Once the writer has ended, everything the viewer did is written down.
    void finishWriter() {
        writer_->finish();
        writer_.reset();
        waitIdle();
    }

    // Waits for a value of a probe to become `want` (the session is not idle while the viewer
    // waits, so what a probe did is waited for where it writes it down).
    void awaitValue(const std::string &name, const std::string &key, const std::string &want) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (value(name, key) != want)
            ASSERT_LT(std::chrono::steady_clock::now(), until) << name << "." << key << " " << want;
    }
    // W opens the clipboard from its menu; what its OpenClipboard returned.
    std::string openFromW() {
        if (!menu("W", "Open clipboard").ok) return "no menu";
        awaitValue("W", "opens", std::to_string(++opens_));
        return value("W", "opened");
    }
    // The viewer goes on to its open; what that returned.
    std::string viewerOpens() {
        letGo();
        awaitValue("V", "pauses", std::to_string(++pauses_));
        return value("V", "open");
    }

    std::string said_, go_;
    int saidFd_ = -1, goFd_ = -1;
    int opens_ = 0, pauses_ = 0;
    std::unique_ptr<BackgroundRun> writer_;
};

TEST_F(KeptClipboard, TheViewerOpensItFirstAndSeesTheChange) {
    startViewer();
    changeAndHoldTheViewer();
    EXPECT_EQ(openFromW(), "0") << "another task opened it before the viewer";
    EXPECT_EQ(viewerOpens(), "1");
    EXPECT_EQ(value("V", "saw"), "ping");
    finishWriter();
    EXPECT_EQ(snapshot().clipOpener, 0);
}

TEST_F(KeptClipboard, AnotherTaskHasItOnceTheViewerHasRunItsBoundAndTheViewersOpenThenFails) {
    startViewer();
    changeAndHoldTheViewer();
    EXPECT_EQ(openFromW(), "0");
    clock(1000);  // as long as a task may run before a DOS machine's call is carried out
    EXPECT_EQ(openFromW(), "1");
    // The open the viewer was offered is good no more: it asks, and W holds the clipboard.
    EXPECT_EQ(viewerOpens(), "0");
    ASSERT_TRUE(menu("W", "Close clipboard").ok);
    finishWriter();
}

TEST_F(KeptClipboard, ADosMachineHasItUnlessTheViewerHasTakenIt) {
    startViewer();
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        changeAndHoldTheViewer();
        HeapClient dos(dir_);
        ASSERT_TRUE(dos.base);
        EXPECT_TRUE(dos.hello.opened.empty()) << "an open offered while the viewer runs";
        auto &word = dos.header().clipboardKeptFor;
        uint32_t viewer = word.load();
        ASSERT_NE(viewer, 0u) << "nothing kept for the viewer";
        // As the viewer's own open takes it, just before it is sent.
        if (taken) {
            ASSERT_TRUE(word.compare_exchange_strong(viewer, viewer | heap::kClipboardTaken));
        }
        // The machine's call waits while the viewer runs, up to its bound.
        auto opened = dos.conn.call(wire::OpenClipboard{{dos.hello.hwnd}});
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->ok, taken ? 0 : 1);
        // Taken, the viewer has it (its own taking failed, and it asked); not taken, the
        // machine has it, and the viewer's offered open is good no more.
        EXPECT_EQ(viewerOpens(), taken ? "1" : "0");
        if (!taken) {
            EXPECT_TRUE(dos.conn.call(wire::CloseClipboard{}));
        }
        finishWriter();
    }
}

// A DOS machine's open is carried out while no Windows task runs and the turn is the machine's.
// Then, with the answer to its hello and to a close it waited for, the machine is offered its
// next open, the clipboard kept for it. Once a Windows task is set running (here W, by a menu
// command that has nothing to do with the clipboard) the keeping is given up, and the machine
// can no longer take it: its open would wait for the task. Taken before, the machine holds the
// clipboard: W's open fails, and the machine's, sent without waiting, is carried out.
TEST_F(KeptClipboard, ADosMachineIsOfferedItsOpenTillATaskIsSetRunning) {
    auto run = [&](bool fromClose, bool taken) {
        HeapClient dos(dir_);
        ASSERT_TRUE(dos.base);
        std::vector<uint8_t> opened = dos.hello.opened;
        if (fromClose) {
            ASSERT_TRUE(dos.conn.call(wire::OpenClipboard{{dos.hello.hwnd}}));
            auto closed = dos.conn.call(wire::CloseClipboard{});
            ASSERT_TRUE(closed);
            EXPECT_EQ(closed->ok, 1);
            opened = closed->opened;
        }
        auto offered = wire::decodeBody<wire::OpenClipboard::Reply>(opened);
        ASSERT_TRUE(offered) << "no open offered";
        EXPECT_EQ(offered->ok, 1);
        auto &word = dos.header().clipboardKeptFor;
        uint32_t me = dos.hello.taskId;
        ASSERT_EQ(word.load(), me);
        if (taken) {
            ASSERT_TRUE(word.compare_exchange_strong(me, me | heap::kClipboardTaken));
        }
        ASSERT_TRUE(menu("W", "Kill timer").ok);
        waitIdle();
        if (!taken) {
            EXPECT_EQ(word.load(), 0u) << "still kept for the machine after W ran";
            // The block offered for what the machine would put went with the keeping.
            for (auto &b : snapshot().blocks) EXPECT_NE(b.ownerTask, me) << "block " << b.h;
            EXPECT_EQ(openFromW(), "1");
            ASSERT_TRUE(menu("W", "Close clipboard").ok);
            return;
        }
        EXPECT_EQ(openFromW(), "0") << "W opened what the machine had taken";
        ASSERT_TRUE(dos.conn.post(wire::OpenClipboard{{dos.hello.hwnd}}));
        waitIdle();
        EXPECT_EQ(snapshot().clipOpener, dos.hello.hwnd);
        EXPECT_TRUE(dos.conn.call(wire::CloseClipboard{}));
    };
    for (bool fromClose : {false, true})
        for (bool taken : {false, true}) {
            SCOPED_TRACE(
                std::string(fromClose ? "offered with a close" : "offered with the hello") +
                (taken ? ", taken" : ", not taken"));
            run(fromClose, taken);
            waitIdle();  // the machine has ended
        }
}

// While a Windows task runs (the viewer, inside its WM_DRAWCLIPBOARD, once W has had the
// clipboard and closed it again) a DOS machine is offered nothing: its open waits for the task.
TEST_F(KeptClipboard, ADosMachineIsOfferedNothingWhileATaskRuns) {
    startViewer();
    changeAndHoldTheViewer();
    clock(1000);
    EXPECT_EQ(openFromW(), "1");
    ASSERT_TRUE(menu("W", "Close clipboard").ok);
    awaitValue("W", "closed", "1");
    {
        HeapClient dos(dir_);
        ASSERT_TRUE(dos.base);
        EXPECT_TRUE(dos.hello.opened.empty()) << "an open offered while the viewer runs";
        EXPECT_EQ(dos.header().clipboardKeptFor.load(), 0u);
    }
    EXPECT_EQ(viewerOpens(), "1");
    finishWriter();
}

// Another DOS machine's call is carried out only in its turn: the keeping offered to one machine
// is given up for it, unless that machine took it, whose turn it then is. Taken, the other's open
// comes after the first machine's open and close (it waits out the first machine's time slice).
TEST_F(KeptClipboard, AnotherDosMachineWaitsForTheTurnOfOneThatTookItsOffer) {
    auto run = [&](bool taken) {
        HeapClient first(dir_);
        ASSERT_TRUE(first.base);
        ASSERT_FALSE(first.hello.opened.empty()) << "no open offered";
        HeapClient second(dir_);
        ASSERT_TRUE(second.base);
        EXPECT_TRUE(second.hello.opened.empty()) << "offered while it is kept for the first";
        uint32_t me = first.hello.taskId;
        auto &word = first.header().clipboardKeptFor;
        if (taken) {
            ASSERT_TRUE(word.compare_exchange_strong(me, me | heap::kClipboardTaken));
        }
        // The second machine's open goes now: it finds the first's keeping given up, or the
        // first's turn, behind which it waits.
        uint32_t seq = second.conn.send(wire::OpenClipboard{{second.hello.hwnd}});
        ASSERT_NE(seq, 0u);
        if (taken) {
            ASSERT_TRUE(first.conn.post(wire::OpenClipboard{{first.hello.hwnd}}));
            auto closed = first.conn.call(wire::CloseClipboard{});
            ASSERT_TRUE(closed);
            EXPECT_EQ(closed->ok, 1) << "the first machine did not hold the clipboard";
        }
        auto opened = second.conn.replyTo<wire::OpenClipboard>(seq);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->ok, 1);
        EXPECT_EQ(snapshot().clipOpener, second.hello.hwnd);
        // Not taken, the first's offer is good no more: its own open would ask.
        EXPECT_EQ(word.load(), 0u);
        EXPECT_TRUE(second.conn.call(wire::CloseClipboard{}));
    };
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        run(taken);
        waitIdle();  // both machines have ended
    }
}

// A viewer that starts a host program inside its WM_DRAWCLIPBOARD goes on as from the message:
// its open after the start, where a hub writes its reply, is kept for it too.
TEST_F(KeptClipboard, AfterAStartInsideTheMessageTheViewersNextOpenIsKeptForItToo) {
    startViewer("execviewer");
    changeAndHoldTheViewer();
    EXPECT_EQ(openFromW(), "0");
    EXPECT_EQ(viewerOpens(), "1");
    finishWriter();
    EXPECT_EQ(value("V", "first"), "1");
    EXPECT_EQ(value("V", "started"), "1");
}

// The open offered after such a start comes with a block for the reply; a viewer that does not
// open the clipboard next leaves no block behind.
TEST_F(KeptClipboard, AViewerThatDoesNotOpenAfterTheStartKeepsNoBlock) {
    probe("startviewer", "V");
    auto v = window("V");
    ASSERT_TRUE(v);
    dos("dosprobe", {"roundtrip"});
    waitIdle();
    EXPECT_EQ(value("V", "started"), "1");
    for (auto &b : snapshot().blocks)
        EXPECT_TRUE(b.clipboard || b.ownerTask != v->ownerTask)
            << "block of " << b.size << " bytes left with the viewer";
}

// A viewer that opens the clipboard in the message and returns with it open holds it: its
// open, the last it asked, reaches the session before its answer to the message does.
TEST_F(KeptClipboard, AViewerThatReturnsWithItOpenHoldsIt) {
    probe("holdviewer", "V");
    auto v = window("V");
    ASSERT_TRUE(v);
    dos("dosprobe", {"roundtrip"});
    EXPECT_EQ(snapshot().clipOpener, v->hwnd);
    EXPECT_EQ(openFromW(), "0");
    ASSERT_TRUE(menu("V", "Close clipboard").ok);
    waitIdle();
    EXPECT_EQ(snapshot().clipOpener, 0);
    EXPECT_EQ(openFromW(), "1");
    ASSERT_TRUE(menu("W", "Close clipboard").ok);
}

// A viewer that ends while the clipboard is kept for it leaves it to the others.
TEST_F(KeptClipboard, AViewerThatEndsLeavesItToTheOthers) {
    startViewer();
    changeAndHoldTheViewer();
    auto v = window("V");
    ASSERT_TRUE(v);
    pid_t viewer = 0;
    for (auto &t : snapshot().tasks)
        if (t.id == v->ownerTask) viewer = static_cast<pid_t>(t.pid);
    ASSERT_GT(viewer, 0);
    ASSERT_EQ(kill(viewer, SIGKILL), 0);
    writer_->finish();
    writer_.reset();
    waitIdle();
    EXPECT_EQ(openFromW(), "1");
    ASSERT_TRUE(menu("W", "Close clipboard").ok);
}

}  // namespace
