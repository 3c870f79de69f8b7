/*
 * Checks the path of a typed DOS line: splitting it into a name and a raw tail, finding the
 * program by that name, and running it. The search and run tests use small shell scripts written
 * into a temporary tree that stands for the current directory, the system directory and two PATH
 * entries. A DosPrompt gets those same places, so its runs find the scripts just as findProgram
 * does.
 */
#include "dos_prompt.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace {

using wincmd::DosPrompt;
using wincmd::findProgram;
using wincmd::SearchPlaces;
using wincmd::splitDosLine;
using wincmd::splitTailWords;

// The tail starts with the very blank that ended the name, and keeps its inner and trailing
// blanks. Only blanks before the name and the line end are dropped.
TEST(DosLine, NameUpToABlankAndTheRawTailAfterIt) {
    struct Case {
        std::string line, name, tail;
    } cases[] = {
        {"RELAYCMD notepad README.md", "RELAYCMD", " notepad README.md"},
        {"relaycmd", "relaycmd", ""},
        {"  relaycmd   two  blanks ", "relaycmd", "   two  blanks "},
        {"prog\ttab", "prog", "\ttab"},
        {"prog \"quoted words\" /x\r\n", "prog", " \"quoted words\" /x"},
        {"", "", ""},
        {" \t ", "", ""},
    };
    for (const auto &c : cases) {
        auto l = splitDosLine(c.line);
        EXPECT_EQ(l.name, c.name) << c.line;
        EXPECT_EQ(l.tail, c.tail) << c.line;
    }
}

TEST(DosLine, TailWordsSplitAtBlanksAndTabs) {
    EXPECT_EQ(splitTailWords("  a \t b  c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(splitTailWords(" \t ").empty());
}

class DosDirs : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdir makes no parent directories, so cwd has to come before cwd/sub.
        for (auto d : {"cwd", "sys", "p1", "p2", "cwd/sub"})
            ::mkdir((root_ + "/" + d).c_str(), 0755);
        places_ = {root_ + "/cwd", root_ + "/sys", root_ + "/p1:" + root_ + "/p2"};
    }

    std::string program(const std::string &rel, const std::string &body = "exit 0\n",
                        mode_t mode = 0755) {
        std::string path = root_ + "/" + rel;
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), mode);
        return path;
    }

    static std::string slurp(const std::string &path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    const testing_support::TempDir tmp_{"win_dos_test"};
    const std::string root_ = tmp_.str();
    SearchPlaces places_;
};

// The places are filled from the last to the first, so each new copy must win over those already
// there.
TEST_F(DosDirs, LooksInTheCurrentDirectoryThenTheSystemDirectoryThenPath) {
    program("p2/tool");
    EXPECT_EQ(findProgram("tool", places_), root_ + "/p2/tool");
    program("p1/tool");
    EXPECT_EQ(findProgram("tool", places_), root_ + "/p1/tool");
    program("sys/tool");
    EXPECT_EQ(findProgram("tool", places_), root_ + "/sys/tool");
    program("cwd/tool");
    EXPECT_EQ(findProgram("tool", places_), root_ + "/cwd/tool");
}

// Mixed is found only by its exact spelling, since folding gives lower case. The extensions exe
// and com are dropped but bat is not, and ".exe" leaves no name to look for.
TEST_F(DosDirs, FoldsCaseAndDropsADosExtension) {
    program("sys/relaycmd");
    program("sys/Mixed");
    struct Case {
        const char *typed;
        std::optional<std::string> found;
    } cases[] = {
        {"relaycmd", root_ + "/sys/relaycmd"},
        {"RELAYCMD", root_ + "/sys/relaycmd"},
        {"RelayCmd.EXE", root_ + "/sys/relaycmd"},
        {"relaycmd.com", root_ + "/sys/relaycmd"},
        {"Mixed", root_ + "/sys/Mixed"},
        {"relaycmd.bat", std::nullopt},
        {".exe", std::nullopt},
        {"nosuch", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(findProgram(c.typed, places_), c.found) << c.typed;
}

TEST_F(DosDirs, TheExactNameWinsOverAFoldedOne) {
    program("sys/prog.exe");
    program("cwd/PROG");
    // In the current directory the folded name is tried before the system directory is.
    EXPECT_EQ(findProgram("PROG", places_), root_ + "/cwd/PROG");
    // Folded, this is prog, which does not match the PROG in cwd, so the search goes on to sys and
    // finds the full name.
    EXPECT_EQ(findProgram("prog.exe", places_), root_ + "/sys/prog.exe");
}

TEST_F(DosDirs, OnlyExecutableFilesCountAndPathsAreTakenAsPaths) {
    program("cwd/plain", "", 0644);
    program("sys/plain");
    ::mkdir((root_ + "/cwd/dir").c_str(), 0755);
    EXPECT_EQ(findProgram("plain", places_), root_ + "/sys/plain");
    // A directory has execute permission too, but is no program.
    EXPECT_EQ(findProgram("dir", places_), std::nullopt);

    program("cwd/sub/TOOL");
    EXPECT_EQ(findProgram("sub/tool.exe", places_), std::nullopt);  // only the last part folds
    EXPECT_EQ(findProgram("sub/TOOL", places_), root_ + "/cwd/sub/TOOL");
    program("sys/SUBTOOL");
    EXPECT_EQ(findProgram("./subtool", places_), std::nullopt);  // a path is not searched
    EXPECT_EQ(findProgram(root_ + "/sys/subtool.EXE", places_), std::nullopt);
    EXPECT_EQ(findProgram(root_ + "/sys/SUBTOOL", places_), root_ + "/sys/SUBTOOL");
}

TEST_F(DosDirs, RunsTheProgramWithItsRawTailNamedForItsOwnProcess) {
    std::string out = root_ + "/out";
    // The script writes down the tail, its own process number, the session and its argument count,
    // then each argument in brackets. Its exit code 7 has to come back from runLine.
    program("sys/show", "printf '%s|%s|%s|%s|' \"$DOS_CMDTAIL\" \"$$\" \"$WIN_SESSION\" \"$#\" > " +
                            out + "\nfor a; do printf '[%s]' \"$a\" >> " + out +
                            "; done\nexit 7\n");
    DosPrompt prompt("/the/session", places_);
    EXPECT_EQ(prompt.runLine("SHOW.EXE  one\ttwo  \"three four\""), 7);

    std::string got = slurp(out);
    // DOS_CMDTAIL holds a process number, a colon and the tail. The number is taken from there and
    // must be the script's own $$ as well. Quotes do not join words, so "three four" counts as two
    // of the four arguments.
    std::string pid = got.substr(0, got.find(':'));
    // The run time takes the tail only in the process it names: the program's own.
    EXPECT_EQ(got, pid + ":  one\ttwo  \"three four\"|" + pid +
                       "|/the/session|4|[one][two][\"three][four\"]");
}

TEST_F(DosDirs, BlankLinesExitAndMissingProgramsAreNoRuns) {
    DosPrompt prompt("/s", places_);
    // A blank line counts as success with 0, while exit gives no value at all and so cannot be
    // confused with a program's code.
    EXPECT_EQ(prompt.runLine("   "), 0);
    EXPECT_EQ(prompt.runLine("EXIT"), std::nullopt);
    EXPECT_EQ(prompt.runLine("  exit  "), std::nullopt);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(prompt.runLine("nosuch arg"), wincmd::kNotFoundExitCode);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Bad command or file name\n");
}

TEST_F(DosDirs, AProgramKilledBySignalGivesShellStyleCode) {
    // In the script $$ is the shell running it, so the program itself dies of signal 9 and the
    // result is 128 + 9 = 137.
    program("sys/dies", "kill -9 $$\n");
    DosPrompt prompt("/s", places_);
    EXPECT_EQ(prompt.runLine("dies"), 128 + 9);
}

}  // namespace
