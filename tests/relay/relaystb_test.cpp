// RELAYSTB on its own and as the DOS part of a Windows program. On its own it is only a DOS
// program: it relays only when its file carries a Windows part, for RELAYHUB would start the
// bare stub's own path again, which would relay again without end. The Windows program that
// carries the stub (the platform's Notepad) is the real case; the runs that only look at what it
// forwards force the WinExec result, so that no Notepad starts. Its own path is the DOS path
// that the DOS machine gives it on the session's drives (the build's programs are on S:).
#include <filesystem>
#include <fstream>

#include "relay_fixture.h"
#include "temp_dir.h"

namespace relay_test {
namespace {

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
    const std::string self = testing_session::systemDosPath("notepad");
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
    EXPECT_NE(starts[0].find(": \"" + testing_session::systemDosPath("notepad") + " X.TXT\" -> "),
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

// A Windows program on a drive of the user's, in a directory with a long host name: the stub
// forwards the DOS path it has there, by the aliases the prompt shows, however it was started,
// and that very program starts.
struct StartedBy {
    const char *how;
    std::vector<std::string> words;  // `win dos` and its words, or the program's own words
};

class RelaystbOnADrive : public RelayTest, public ::testing::WithParamInterface<StartedBy> {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(c_.str() + "/My Apps");
        std::filesystem::copy_file(testing_session::bin("notepad"), copy_);
        std::ofstream(c_.str() + "/go.bat") << "@echo off\r\ncd \\myapps~1\r\nnotepad a.txt\r\n";
        StartOptions o;
        o.drives = {"C=" + c_.str()};
        startWithHub(o);
    }
    const testing_support::TempDir c_{"relaystb-c"};
    const std::string copy_ = c_.str() + "/My Apps/notepad";
};

TEST_P(RelaystbOnADrive, ForwardsTheDosPathOfItsWindowsProgram) {
    const auto &words = GetParam().words;
    ProcessResult r;
    if (words[0] == "dos") {
        std::vector<std::string> args{"--dir", dir_};
        args.insert(args.end(), words.begin(), words.end());
        r = testing_session::runProgram("win", args);
    } else {
        r = testing_session::runProgram(copy_, words, {"WIN_SESSION=" + dir_});
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 0);
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find(": \"C:\\MYAPPS~1\\NOTEPAD a.txt\" -> "), std::string::npos)
        << starts[0];
    waitIdle("Notepad - A.TXT");
    bool started = false;
    for (auto &t : snapshot().tasks) started = started || t.exePath == copy_;
    EXPECT_TRUE(started) << "the copy on C: runs";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RelaystbOnADrive,
    ::testing::Values(StartedBy{"PromptByDosPath", {"dos", "-c", "C:\\MYAPPS~1\\NOTEPAD a.txt"}},
                      StartedBy{"PromptInItsDirectory", {"dos", "-c", "C:\\GO"}},
                      StartedBy{"HostPath", {"a.txt"}}),
    [](const auto &info) { return std::string(info.param.how); });

// A Windows program on no drive is given a DOS path on the system's drive (an alias, for S:
// has a NOTEPAD of its own): its stub forwards that path, and it is this program that starts.
class RelaystbOnNoDrive : public RelayTest {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(testing_session::bin("notepad"), copy_);
        StartOptions o;
        o.drives = {"C=" + c_.str()};
        startWithHub(o);
    }
    const testing_support::TempDir c_{"relaystb-c"}, elsewhere_{"relaystb-elsewhere"};
    const std::string copy_ = elsewhere_.str() + "/notepad";
};

TEST_F(RelaystbOnNoDrive, ForwardsThePathTheSessionGaveItsProgram) {
    auto r = testing_session::runProgram(copy_, {"b.txt"}, {"WIN_SESSION=" + dir_});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 0);
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find(": \"S:\\NOTEPA~1 b.txt\" -> "), std::string::npos) << starts[0];
    waitIdle("Notepad - B.TXT");
    bool started = false;
    for (auto &t : snapshot().tasks) started = started || t.exePath == copy_;
    EXPECT_TRUE(started) << "the copy on no drive runs";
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
