// RELAYSTB on its own and as the DOS part of a Windows program. On its own it is only a DOS
// program: it relays only when its file carries a Windows part, for RELAYHUB would start the
// bare stub's own path again, which would relay again without end. The Windows program that
// carries the stub (the platform's Notepad) is the real case; the runs that only look at what it
// forwards force the WinExec result, so that no Notepad starts.
#include <limits.h>
#include <stdlib.h>

#include "relay_fixture.h"

namespace relay_test {
namespace {

std::string realPath(const std::string &path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

TEST(RelaystbAlone, WithoutWindowsItOnlySaysSo) {
    for (auto args : std::vector<std::vector<std::string>>{{}, {"a", "b"}}) {
        auto r = testing_session::runProgram("relaystb", args, {"WIN_SESSION="});
        EXPECT_EQ(r.out, "This program requires Microsoft Windows.\r\n");
        EXPECT_EQ(r.code, 1);
    }
}

class Relaystb : public RelayTest {
  protected:
    void SetUp() override { startWithHub(); }
};

TEST_F(Relaystb, ForwardsItsOwnFullPathFirst) {
    const std::string self = realPath(testing_session::bin("notepad"));
    struct Case {
        std::string tail;
        int forced;
        std::string received, printed;
        int code;
    };
    const std::vector<Case> cases = {
        {"", 2, self, dosText(kReport + "File not found\n"), 0},
        {"a.txt", 0x1236, self + " a.txt", "", 0},
        {"  one \t \"two three\"  ", 0x1236, self + " one two three", "", 0},
        {"x", 8, self + " x", "", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE("tail '" + c.tail + "'");
        fail("winexec", "", static_cast<uint16_t>(c.forced));
        auto r = dosTail("notepad", c.tail);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_EQ(r.code, c.code);
        auto starts = hubStarts();
        ASSERT_FALSE(starts.empty());
        EXPECT_NE(starts.back().find(": \"" + c.received + "\" -> "), std::string::npos)
            << starts.back();
        waitIdle();
        EXPECT_TRUE(snapshot().clipboard.empty());
    }
    EXPECT_EQ(hubStarts().size(), cases.size());
}

// The bare stub, run where RELAYHUB runs: its file has no Windows part, so it relays nothing
// (and nothing starts it again and again); it says what the default stub says.
TEST_F(Relaystb, TheBareStubDoesNotRelayItself) {
    for (auto args : std::vector<std::vector<std::string>>{{}, {"a.txt"}}) {
        auto r = dos("relaystb", args);
        EXPECT_EQ(r.out, "This program requires Microsoft Windows.\r\n");
        EXPECT_EQ(r.code, 1);
    }
    waitIdle();
    EXPECT_TRUE(hubStarts().empty());
    EXPECT_TRUE(snapshot().clipboard.empty());
}

TEST_F(Relaystb, TypingTheNameOfAWindowsProgramStartsIt) {
    auto r = dos("notepad", {"X.TXT"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 0);
    waitIdle("Notepad - X.TXT");
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find(": \"" + realPath(testing_session::bin("notepad")) + " X.TXT\" -> "),
              std::string::npos)
        << starts[0];
    EXPECT_TRUE(snapshot().clipboard.empty());
}

TEST_F(Relaystb, FromTheSessionsDosPrompt) {
    auto r = testing_session::runProgram("win", {"--dir", dir_, "dos", "-c", "notepad y.txt"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 0);
    waitIdle("Notepad - Y.TXT");
    EXPECT_TRUE(snapshot().clipboard.empty());
}

TEST_F(Relaystb, WithoutRelayHubNothingIsPrinted) {
    menu("RelayHub", "&Close");
    waitIdle();
    ASSERT_FALSE(hubRunning());
    auto r = dos("notepad", {"X.TXT"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(snapshot().clipboard.empty());
    EXPECT_FALSE(window("Notepad - X.TXT"));
}

}  // namespace
}  // namespace relay_test
