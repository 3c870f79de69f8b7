// A viewer's clipboard calls inside its WM_DRAWCLIPBOARD, beside another task's.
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

}  // namespace
