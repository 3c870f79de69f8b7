// The prompt at a terminal, attached to a session in 386 enhanced mode, has a window on the
// desktop too: it takes keys typed into that window (`win type`, as the page types) beside the
// terminal's, into the same line editor; the terminal shows them as it shows its own, and the
// window shows the line as it is edited.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command_fixture.h"

namespace command_test {
namespace {

const std::string kPrompt = "C:\\>";

class WindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ::chmod(t_.win().c_str(), 0700);
        auto r = runArgs("win",
                         {"start", "--dir", t_.win(), "--clock", "manual", "--exit-with",
                          std::to_string(::getpid())},
                         t_.c(), baseEnvironment(t_.win()));
        ASSERT_EQ(r.code, 0) << r.out;
    }
    void TearDown() override {
        runArgs("win", {"--dir", t_.win(), "stop"}, t_.c(), baseEnvironment(t_.win()));
    }
    Result win(const std::vector<std::string> &args) {
        std::vector<std::string> all{"--dir", t_.win()};
        all.insert(all.end(), args.begin(), args.end());
        return runArgs("win", all, t_.c(), baseEnvironment(t_.win()));
    }
    Scratch t_;
};

TEST_F(WindowKeys, APromptAtATerminalTakesKeysFromItsWindowToo) {
    Pty p("win", {"--dir", t_.win(), "dos"}, t_.c(), baseEnvironment(t_.win()));
    p.waitFor(kPrompt);
    // Half the line at the terminal, the rest typed into the window, then back at the terminal.
    p.send("echo one");
    p.waitFor("echo one");
    Result typed = win({"type", "COMMAND", " two"});
    ASSERT_EQ(typed.code, 0) << typed.out;
    p.waitFor(" two");
    // The window shows the line as it is edited, keys from both in it.
    ASSERT_EQ(win({"wait"}).code, 0);
    Result screen = win({"screen", "--json"});
    EXPECT_NE(screen.out.find("\"C:\\\\>echo one two\""), std::string::npos) << screen.out;
    p.send(" three\r");
    const std::string first = p.waitFor("\n" + kPrompt);
    EXPECT_NE(first.find("\none two three"), std::string::npos) << first;
    // Up recalls the line in the editor from the window as at the terminal; Enter runs it.
    ASSERT_EQ(win({"key", "COMMAND", "Up"}).code, 0);
    ASSERT_EQ(win({"key", "COMMAND", "Enter"}).code, 0);
    const std::string again = p.waitFor("\n" + kPrompt);
    EXPECT_NE(again.find("\none two three"), std::string::npos) << again;
    // EXIT typed into the window leaves the prompt.
    ASSERT_EQ(win({"type", "COMMAND", "exit\r"}).code, 0);
    EXPECT_EQ(p.finish(), 0);
}

}  // namespace
}  // namespace command_test
