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
