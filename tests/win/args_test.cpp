/*
 * Checks, without starting a session, how number and size texts are read, how the words of a start
 * command become a request, and how a session's drives are completed. Most tests walk a table of
 * inputs and wanted results. The start tests go through two helpers, one that expects the parse to
 * succeed and hands back the request, and one that expects it to fail and hands back the message.
 * The drive test also fills in the directories by hand before it has the drives completed.
 */
#include <gtest/gtest.h>

#include "numbers.h"
#include "start_args.h"

namespace {

using wincmd::parseNumber;
using wincmd::parseSize;

// The limit is inclusive: with 100, "100" passes and "101" does not. The whole text has to be the
// number, so a sign, a blank or a trailing letter refuses it. 18446744073709551616 is one more
// than 64 bits hold; arithmetic that wrapped would make it 0 and let it through.
TEST(ParseNumber, DecimalAndHexWithinTheLimit) {
    struct Case {
        const char *text;
        uint64_t max;
        std::optional<uint64_t> want;
    } cases[] = {
        {"0", 100, 0},
        {"42", 100, 42},
        {"100", 100, 100},
        {"101", 100, std::nullopt},
        {"0x106", 0xFFFF, 0x106},
        {"0X8000", 0xFFFF, 0x8000},
        {"0xffff", 0xFFFF, 0xFFFF},
        {"0x10000", 0xFFFF, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"", 100, std::nullopt},
        {"0x", 100, std::nullopt},
        {"-1", 100, std::nullopt},
        {"+5", 100, std::nullopt},
        {"12a", 1000, std::nullopt},
        {"0x1g", 1000, std::nullopt},
        {" 1", 100, std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(parseNumber(c.text, c.max), c.want) << c.text;
}

// The limit applies to the product, not to the digits: 4096 alone is small, but 4096M is
// 4294967296, and 4194304K is the same amount. One suffix letter is allowed, after decimal or hex
// digits, so "0x10K" is 16 * 1024.
TEST(ParseSize, SuffixesMultiplyAndOverflowIsRefused) {
    struct Case {
        const char *text;
        std::optional<uint64_t> want;
    } cases[] = {
        {"1048576", 1048576},       {"64K", 64 * 1024},   {"64k", 64 * 1024},
        {"16M", 16u << 20},         {"0x10K", 16 * 1024}, {"4095M", 4095ull << 20},
        {"4096M", std::nullopt},  // one past 32 bits
        {"4194304K", std::nullopt}, {"K", std::nullopt},  {"16MB", std::nullopt},
        {"1.5M", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(parseSize(c.text, UINT32_MAX), c.want) << c.text;
}

// A failed parse is reported but does not end the test: the request comes back as the parser left
// it, and the caller's own checks still run.
wincmd::StartRequest parsed(std::vector<std::string> args) {
    wincmd::StartRequest req;
    std::string error;
    EXPECT_TRUE(wincmd::parseStartArgs(args, &req, &error)) << error;
    return req;
}

std::string refused(std::vector<std::string> args) {
    wincmd::StartRequest req;
    std::string error;
    EXPECT_FALSE(wincmd::parseStartArgs(args, &req, &error));
    return error;
}

TEST(StartArgs, DefaultsAre386EnhancedModeAndNoProgram) {
    auto r = parsed({});
    EXPECT_EQ(r.options.mode, wire::Mode::Enhanced);
    EXPECT_TRUE(r.dir.empty());
    EXPECT_FALSE(r.options.manualClock);
    EXPECT_EQ(r.options.heapLimit, 16u << 20);
    EXPECT_EQ(r.options.firstInstance, 0x0106);
    EXPECT_TRUE(r.options.program.empty());
}

TEST(StartArgs, ModeFlagsInEitherSpelling) {
    struct Case {
        const char *flag;
        wire::Mode mode;
    } cases[] = {{"/3", wire::Mode::Enhanced}, {"-3", wire::Mode::Enhanced},
                 {"/S", wire::Mode::Standard}, {"-s", wire::Mode::Standard},
                 {"/R", wire::Mode::Real},     {"-R", wire::Mode::Real}};
    // The leading "/R" moves the mode off its default. Without it the Enhanced rows would pass
    // even if their flag were ignored. It also shows that a later flag overrides an earlier one.
    for (const auto &c : cases) EXPECT_EQ(parsed({"/R", c.flag}).options.mode, c.mode) << c.flag;
}

// The first word that is no option ends the options. The "/R" after "relayhub" therefore goes to
// the program, and the mode stays Standard.
TEST(StartArgs, EveryOptionThenTheProgramWordsAsTheyAre) {
    auto r =
        parsed({"/S", "--dir", "/tmp/s", "--clock", "manual", "--debug", "--heap", "64K",
                "--first-instance", "0x8000", "--exit-with", "1234", "relayhub", "--debug", "/R"});
    EXPECT_EQ(r.options.mode, wire::Mode::Standard);
    EXPECT_EQ(r.dir, "/tmp/s");
    EXPECT_TRUE(r.options.manualClock);
    EXPECT_TRUE(r.options.debug);
    EXPECT_EQ(r.options.heapLimit, 64u * 1024);
    EXPECT_EQ(r.options.firstInstance, 0x8000);
    EXPECT_EQ(r.options.exitWithPid, 1234);
    EXPECT_EQ(r.options.program, (std::vector<std::string>{"relayhub", "--debug", "/R"}));
}

TEST(StartArgs, AProgramPathIsNoModeFlag) {
    auto r = parsed({"/usr/bin/prog", "/3"});
    EXPECT_EQ(r.options.mode, wire::Mode::Enhanced);
    EXPECT_EQ(r.options.program, (std::vector<std::string>{"/usr/bin/prog", "/3"}));
    // "--" ends the options and is dropped, so a program name may begin with dashes.
    EXPECT_EQ(parsed({"--", "--odd-name"}).options.program,
              (std::vector<std::string>{"--odd-name"}));
}

TEST(StartArgs, BadOptionsSayWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--heap"}, "--heap needs a value"},
        {{"--heap", "lots"}, "'lots'"},
        {{"--heap", "0"}, "'0'"},
        {{"--clock", "fast"}, "'fast'"},
        {{"--first-instance", "0x10000"}, "'0x10000'"},
        {{"--exit-with", "me"}, "'me'"},
        {{"--dir", ""}, "--dir"},
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"--drive", "C"}, "--drive takes LETTER=DIRECTORY"},
        {{"--drive", "C="}, "--drive takes LETTER=DIRECTORY"},
        {{"--drive", "1=/"}, "'1' is no drive letter (A to Z)"},
        {{"--drive", "CD=/"}, "'CD' is no drive letter"},
        {{"--drive", "C=/no/such/dir"}, "no such directory /no/such/dir"},
        {{"--drive", "C=/dev/null"}, "/dev/null is not a directory"},
        {{"--drive", "E=/", "--drive", "e:=/tmp"}, "drive E: is given twice"},
    };
    for (const auto &c : cases) {
        // Only a fragment is looked for, so the wording around it may change.
        std::string error = refused(c.args);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(StartArgs, DrivesAskedForKeepTheirLettersAndTheSessionsOwnTakeFreeOnes) {
    // C: the current directory unless asked for; the Windows directory on D: and the system's
    // programs on S:, or on the first free letter after them; a drive of the very directory
    // serves as it.
    struct Case {
        std::vector<std::string> args;
        std::string want;  // LETTER=ROOT(role) in letter order
    } cases[] = {
        {{}, "C=/cur D=/win(windows) S=/sys(system)"},
        {{"--drive", "c=/"}, "C=/ D=/win(windows) S=/sys(system)"},
        {{"--drive", "D=/", "--drive", "S=/tmp"}, "C=/cur D=/ E=/win(windows) S=/tmp T=/sys(system)"},
        {{"--drive", "w:=/tmp/.."}, "C=/cur D=/win(windows) S=/sys(system) W=/"},
    };
    for (const auto &c : cases) {
        auto r = parsed(c.args);
        // These are made-up paths, set after parsing; only directories given to --drive have to
        // exist.
        r.options.currentDir = "/cur";
        r.options.dir = "/win";
        r.options.systemDir = "/sys";
        wincmd::completeDrives(r.options);
        std::string got;
        // Joined in stored order, so the comparison also checks that the drives are sorted by
        // letter.
        for (const auto &d : r.options.drives)
            got += (got.empty() ? "" : " ") + std::string(1, char(d.letter)) + "=" + d.root +
                   (d.role.empty() ? "" : "(" + d.role + ")");
        EXPECT_EQ(got, c.want);
    }
    // Both directories already have a drive here, so no D: or S: is added.
    auto same = parsed({"--drive", "W=/"});
    same.options.currentDir = same.options.dir = "/cur";
    same.options.systemDir = "/";
    wincmd::completeDrives(same.options);
    // Fatal, because the next lines index both elements.
    ASSERT_EQ(same.options.drives.size(), 2u);
    EXPECT_EQ(same.options.drives[0].role, "windows");  // C:, the current directory
    EXPECT_EQ(same.options.drives[1].role, "system");   // W:, asked for with that directory
}

}  // namespace
