// RELAYCMD against RELAYHUB: what is printed, the exit code, what RELAYHUB was asked to start,
// and the clipboard left empty.
#include <unistd.h>

#include "relay_fixture.h"

namespace relay_test {
namespace {

class Relaycmd : public RelayTest {
  protected:
    void SetUp() override { startWithHub(); }
};

struct Exchange {
    const char *name;
    std::vector<std::string> args;
    int forced;           // a forced WinExec result, or -1 for a real start
    std::string printed;  // after the banner and the blank line
    int code;
};

// The replies, as the text that follows the prefix; the rows hold CR LF where they break.
const std::string kRow15 =
    "Attempt in protected (standard or 386 enhanced) mode\r\nto load an .EXE created for an "
    "earlier version of Windows";
const std::string kRow16 =
    "Attempt to load a second instance of an .EXE\r\ncontaining multiple, writeable data segments";
const std::string kRow17 =
    "Attempt in large-frame EMS mode to load a\r\nsecond instance of an application that links to "
    "certain nonshareable\r\nDLLs already in use";

std::string reported(const std::string &row) {
    return dosText(kReport + row + "\n");
}

TEST_F(Relaycmd, ExchangesPrintTheReplyUnlessItIsOK) {
    writeFile("NOTAPROG.TXT", "just text\n");
    const std::vector<Exchange> table = {
        {"a program that starts", {"true"}, -1, "", 0},
        {"a bare name that does not exist", {"nosuchprogram"}, -1, reported("File not found"), 0},
        {"a directory that does not exist", {"/nosuchdir/prog"}, -1, reported("Path not found"), 0},
        {"a file that is no program",
         {dir_ + "/NOTAPROG.TXT"},
         -1,
         reported("Invalid .EXE file (non-Windows .EXE or error in .EXE image)"),
         0},
        {"out of memory (0)", {"prog"}, 0, reported("Out of memory"), 0},
        {"forced 15, two lines", {"prog"}, 15, reported(kRow15), 0},
        {"forced 16, two lines", {"prog"}, 16, reported(kRow16), 0},
        {"forced 17, three lines", {"prog"}, 17, reported(kRow17), 0},
        {"forced 18, two lines",
         {"prog"},
         18,
         reported("Attempt in real mode to load an application\r\nmarked for protected mode only"),
         0},
        {"forced 8, no row", {"prog"}, 8, "", 1},
        {"forced 31, no row", {"prog"}, 31, "", 1},
        {"forced 32, the first instance handle", {"prog"}, 32, "", 0},
        {"forced 64 from WinExec is reported, not a quit",
         {"prog"},
         64,
         reported("Program sucessfully terminated"),
         0},
        {"forced 0x8000", {"prog"}, 0x8000, "", 0},
        {"forced 0xFFFF", {"prog"}, 0xFFFF, "", 0},
    };
    for (auto &x : table) {
        SCOPED_TRACE(x.name);
        if (x.forced >= 0) fail("winexec", "", static_cast<uint16_t>(x.forced));
        auto r = relaycmd(x.args);
        EXPECT_EQ(r.out, kBanner + x.printed);
        EXPECT_EQ(r.code, x.code);
        waitIdle();
        EXPECT_TRUE(snapshot().clipboard.empty()) << "the clipboard is left as it was";
    }
    // Each exchange was served once, with the command line as RELAYCMD sent it.
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        std::string cmd;
        for (auto &a : table[i].args) cmd += (cmd.empty() ? "" : " ") + a;
        EXPECT_NE(starts[i].find(": \"" + cmd + "\" -> "), std::string::npos) << starts[i];
    }
    EXPECT_TRUE(hubRunning());
}

TEST_F(Relaycmd, ArgumentsArriveJoinedBySingleBlanks) {
    struct Case {
        std::string tail, received;
    };
    const std::vector<Case> cases = {
        {"true a b", "true a b"},
        {"  true \t a  \t\t  b   ", "true a b"},
        {"true \"two words\" c", "true two words c"},
        {"true \"\" x", "true  x"},
        {"true a\\\"b \\\\\"c d\"", "true a\"b \\c d"},
        {"true C:\\DOS\\FILE.TXT", "true C:\\DOS\\FILE.TXT"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.tail);
        auto r = dosTail("relaycmd", c.tail);
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.code, 0);
        auto starts = hubStarts();
        ASSERT_FALSE(starts.empty());
        EXPECT_NE(starts.back().find(": \"" + c.received + "\" -> "), std::string::npos)
            << starts.back();
    }
}

TEST_F(Relaycmd, QuitRequestEndsRelayHubAndRepairsTheChain) {
    for (const char *q : {"/Q", "/q"}) {
        SCOPED_TRACE(q);
        if (!hubRunning()) {
            run("relayhub");
            waitIdle("RelayHub");
        }
        uint16_t hwnd = hub().hwnd, h = hubInstance();
        auto r = relaycmd({q});
        EXPECT_EQ(r.out, kBanner + reported("Program sucessfully terminated"));
        EXPECT_EQ(r.code, 0);
        waitIdle();
        EXPECT_FALSE(hubRunning());
        EXPECT_EQ(exitCode(h), 0);
        EXPECT_FALSE(windowByHandle(hwnd));
        EXPECT_NE(snapshot().clipViewer, hwnd);
        EXPECT_TRUE(snapshot().clipboard.empty());
    }
    // Nothing was started: the quit is RELAYHUB's own.
    EXPECT_TRUE(hubStarts().empty());
}

TEST_F(Relaycmd, QuitWithMoreWordsIsAnOrdinaryCommandLine) {
    auto r = relaycmd({"/Q", "notepad"});
    EXPECT_EQ(r.out, kBanner + reported("File not found"));
    EXPECT_EQ(r.code, 0);
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find(": \"/Q notepad\" -> 2"), std::string::npos) << starts[0];
    EXPECT_TRUE(hubRunning());

    // Nor is a quit in another letter case or with a blank after it.
    for (std::string tail : {"/QQ", "\"/Q \"", "\"/Q\"x"}) {
        SCOPED_TRACE(tail);
        r = dosTail("relaycmd", tail);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out, kBanner + reported("Program sucessfully terminated"));
    }
    EXPECT_TRUE(hubRunning());
}

TEST_F(Relaycmd, StartsAWindowsProgram) {
    auto r = relaycmd({"notepad", "README.TXT"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);
    waitIdle("Notepad - README.TXT");
    EXPECT_TRUE(snapshot().clipboard.empty());
}

// Only the exact text "OK" is silent. The reply is changed on its way by a viewer after
// RELAYHUB in the chain.
TEST_F(Relaycmd, OnlyTheExactOKIsSilent) {
    for (std::string text : {"ok", "OK!", "OKAY", "Ok"}) {
        SCOPED_TRACE(text);
        startCbtest("T" + text, "view tamper=" + text);
        // The viewer joined after RELAYHUB: it sees the reply first, from RELAYHUB's own close.
        cbtestMenu("T" + text, "Tamper");
        auto r = relaycmd({"true"});
        EXPECT_EQ(r.out, kBanner + text + "\r\n");
        EXPECT_EQ(r.code, 0);
        cbtestMenu("T" + text, "Close");
    }
}

// RELAYCMD's own screens, with RELAYHUB running or not.
class RelaycmdScreens : public RelayTest {};

TEST_F(RelaycmdScreens, UsageScreenLineByLine) {
    startWithHub();
    auto r = relaycmd({});
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> lines = {
        "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers",
        " ",
        "RELAYCMD runs Windows applications from the DOS box, through RelayHub.",
        " ",
        "RELAYCMD command format:",
        " ",
        "  RELAYCMD [/Q] [progname] [args] [...]",
        " ",
        "where:",
        " ",
        "  /Q       quits the Windows Relay program (RelayHub)",
        "  progname is the program you's like to run",
        "  args     are the program arguments",
    };
    std::string expected;
    for (auto &l : lines) expected += l + "\r\n";
    EXPECT_EQ(r.out, expected);
    // The descriptions of the three options begin in column 12 of the lines as printed.
    std::vector<std::string> printed;
    for (size_t at = 0, end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
        printed.push_back(r.out.substr(at, end - at));
    ASSERT_GE(printed.size(), 3u);
    for (size_t i = printed.size() - 3; i < printed.size(); ++i) {
        ASSERT_GE(printed[i].size(), 12u) << printed[i];
        EXPECT_EQ(printed[i].substr(0, 2), "  ") << printed[i];
        EXPECT_EQ(printed[i][10], ' ') << printed[i];
        EXPECT_NE(printed[i][11], ' ') << printed[i];
    }
    // Nothing was asked of RELAYHUB.
    EXPECT_TRUE(hubStarts().empty());
}

TEST_F(RelaycmdScreens, WithoutASessionTheAbsenceMessageComesBeforeTheArgumentCheck) {
    const std::string absent = kBanner + "Windows must be runnning to relay program\r\n";
    // No session named, or one named where none runs: plain DOS either way.
    for (std::string env : {"WIN_SESSION=", "WIN_SESSION=/nonexistent/relay-session"}) {
        for (auto args : std::vector<std::vector<std::string>>{{}, {"notepad"}, {"/Q"}}) {
            SCOPED_TRACE(env + ", " + std::to_string(args.size()) + " arguments");
            auto r = testing_session::runProgram("relaycmd", args, {env});
            EXPECT_EQ(r.out, absent);
            EXPECT_EQ(r.code, 1);
        }
    }
}

class RelaycmdOtherModes : public RelayTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(RelaycmdOtherModes, HaveNoClipboardServices) {
    StartOptions o;
    o.mode = GetParam();
    startSession(o);
    auto r = relaycmd({"notepad"});
    EXPECT_EQ(r.out, kBanner + "Windows must be runnning to relay program\r\n");
    EXPECT_EQ(r.code, 1);
}

INSTANTIATE_TEST_SUITE_P(StandardAndReal, RelaycmdOtherModes, ::testing::Values("/S", "/R"));

TEST_F(RelaycmdScreens, WithoutRelayHubNothingFollowsTheBlankLine) {
    startSession();
    // Something on the clipboard before: the run takes it away all the same.
    startCbtest("C");
    cbtestMenu("C", "Copy");
    ASSERT_FALSE(snapshot().clipboard.empty());
    auto r = relaycmd({"notepad", "X.TXT"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(snapshot().clipboard.empty());
    // No command line of Notepad's was started (the log names programs' host paths too, which
    // may hold the word anywhere).
    EXPECT_TRUE(logged("winexec", "\"notepad").empty());
}

}  // namespace
}  // namespace relay_test
