// Finding the program a typed name stands for, and running it with its raw command tail.
#include "programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"
#include <sstream>

#include "parser.h"

namespace {

using command::findProgram;
using command::FoundProgram;
using command::SearchPlaces;
using command::splitCommand;

// The name keeps its case and loses leading blanks; the tail starts with the delimiter itself and
// is kept byte for byte. A dot ends the name after cd and echo but not in relaycmd.exe, and a
// slash ends dir but not a name that begins with one, such as /usr/bin/env.
TEST(CommandLine, NameUpToADelimiterAndTheRawTailAfterIt) {
    struct Case {
        std::string line, name, tail;
    } cases[] = {
        {"RELAYCMD notepad README.md", "RELAYCMD", " notepad README.md"},
        {"relaycmd", "relaycmd", ""},
        {"  relaycmd   two  blanks ", "relaycmd", "   two  blanks "},
        {"prog\ttab", "prog", "\ttab"},
        {"prog \"quoted words\" /x", "prog", " \"quoted words\" /x"},
        {"relaycmd.exe /q", "relaycmd.exe", " /q"},
        {"dir/w", "dir", "/w"},
        {"cd..", "cd", ".."},
        {"CD\\SUB", "CD", "\\SUB"},
        {"echo.", "echo", "."},
        {"echo.txt", "echo", ".txt"},  // as DOS reads it: ECHO with ".txt"
        {"notepad.exe", "notepad.exe", ""},
        {"/usr/bin/env A=1", "/usr/bin/env", " A=1"},
        {"", "", ""},
        {" \t ", "", ""},
    };
    for (const auto &c : cases) {
        auto l = splitCommand(c.line);
        EXPECT_EQ(l.name, c.name) << c.line;
        EXPECT_EQ(l.tail, c.tail) << c.line;
    }
}

// Taking out a redirection leaves the blanks around it: those before and after >out.txt make the
// two at the end of the first text, and the second text keeps four between sort and x.
TEST(CommandLine, PipesAndRedirectionsAreTakenOut) {
    auto segs = command::splitPipeline("type a.txt >out.txt | sort <in.txt >> log  x");
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].text, "type a.txt  ");
    EXPECT_EQ(segs[0].redirection.output, "out.txt");
    EXPECT_FALSE(segs[0].redirection.append);
    EXPECT_EQ(segs[1].text, " sort    x");
    EXPECT_EQ(segs[1].redirection.input, "in.txt");
    EXPECT_EQ(segs[1].redirection.output, "log");
    EXPECT_TRUE(segs[1].redirection.append);
}

class DosDirs : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto d : {"cwd", "sys", "p1", "p2", "cwd/sub"})
            std::filesystem::create_directory(root_ + "/" + d);
        places_.currentDir = root_ + "/cwd";
        places_.systemDir = root_ + "/sys";
        // A file in the system directory is found by search when its name is listed here, so a
        // test that puts a new program in sys must add it. probe is not listed, and a test below
        // relies on that.
        places_.systemPrograms = {"tool", "relaycmd", "Mixed", "plain", "prog.exe", "SUBTOOL",
                                  "show", "dies"};
        places_.path = {root_ + "/p1", root_ + "/p2"};
    }

    // Writes a shell script. The stream closes within its statement, so the script is complete
    // before it can run, and chmod sets the mode exactly, whatever the umask.
    std::string program(const std::string &rel, const std::string &body = "exit 0\n",
                        mode_t mode = 0755) {
        std::string path = root_ + "/" + rel;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), mode);
        return path;
    }

    // Puts path and kind into one string, so that one comparison checks both.
    std::optional<std::string> found(std::string_view name) {
        auto f = findProgram(name, places_);
        if (!f) return std::nullopt;
        return f->path + (f->batch ? " (batch)" : "");
    }

    static std::string slurp(const std::string &path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    const testing_support::TempDir tmp_{"command_programs_test"};
    const std::string root_ = tmp_.str();
    SearchPlaces places_;
};

// The copies are added from the last place to the first, so each new file must take over from the
// one before without anything being removed.
TEST_F(DosDirs, LooksInTheCurrentDirectoryThenTheSystemDirectoryThenPath) {
    program("p2/tool");
    EXPECT_EQ(found("tool"), root_ + "/p2/tool");
    program("p1/tool");
    EXPECT_EQ(found("tool"), root_ + "/p1/tool");
    program("sys/tool");
    EXPECT_EQ(found("tool"), root_ + "/sys/tool");
    program("cwd/tool");
    EXPECT_EQ(found("tool"), root_ + "/cwd/tool");
}

TEST_F(DosDirs, TheSystemDirectoryGivesOnlyTheSystemsProgramsEvenOnPath) {
    program("sys/probe");  // a test program of the build, beside the system's
    places_.path.insert(places_.path.begin(), root_ + "/sys");
    EXPECT_EQ(found("probe"), std::nullopt);
    program("p2/probe");
    EXPECT_EQ(found("probe"), root_ + "/p2/probe");
}

TEST_F(DosDirs, FoldsCaseAndDropsADosExtension) {
    program("sys/relaycmd");
    program("sys/Mixed");
    // RelayCmd.EXE loses its extension and then matches in another case; .bat is not dropped to
    // reach a program, and .exe alone leaves no name to look for.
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
    for (const auto &c : cases) EXPECT_EQ(found(c.typed), c.found) << c.typed;
}

TEST_F(DosDirs, BatchFilesAndDosNamesOfTheCurrentDirectory) {
    std::ofstream(root_ + "/cwd/go.bat") << "echo\r\n";  // not executable: a batch file
    std::ofstream(root_ + "/cwd/Long Name Script.bat") << "echo\r\n";
    program("cwd/tool");
    // Matches GO.BAT to the letter and is executable, yet go.bat wins because the current
    // directory is an earlier place.
    program("p1/GO.BAT");
    struct Case {
        const char *typed;
        std::optional<std::string> found;
    } cases[] = {
        {"go", root_ + "/cwd/go.bat (batch)"},
        {"GO.BAT", root_ + "/cwd/go.bat (batch)"},
        {"LONGNA~1", root_ + "/cwd/Long Name Script.bat (batch)"},
        {"longna~1.bat", root_ + "/cwd/Long Name Script.bat (batch)"},
        {"tool.bat", std::nullopt},
        {"TOOL", root_ + "/cwd/tool"},  // a program comes before a batch file of one name
    };
    for (const auto &c : cases) EXPECT_EQ(found(c.typed), c.found) << c.typed;
}

// cwd/PROG could answer to prog.exe once the extension is dropped and case ignored, and it lies in
// an earlier place, yet the full name in sys is taken.
TEST_F(DosDirs, TheExactNameWinsOverAFoldedOne) {
    program("sys/prog.exe");
    program("cwd/PROG");
    // In the current directory the folded name is tried before the system directory is.
    EXPECT_EQ(found("PROG"), root_ + "/cwd/PROG");
    EXPECT_EQ(found("prog.exe"), root_ + "/sys/prog.exe");
}

TEST_F(DosDirs, OnlyExecutableFilesCountAndPathsAreTakenAsPaths) {
    // Has no execute permission, so the search passes over it and goes on to sys.
    program("cwd/plain", "", 0644);
    program("sys/plain");
    std::filesystem::create_directory(root_ + "/cwd/dir");
    EXPECT_EQ(found("plain"), root_ + "/sys/plain");
    EXPECT_EQ(found("dir"), std::nullopt);

    program("cwd/sub/TOOL");
    EXPECT_EQ(found("sub/tool.exe"), std::nullopt);  // a host path is taken as it stands
    // A relative path starts from places_.currentDir, not from the directory the test itself runs
    // in.
    EXPECT_EQ(found("sub/TOOL"), root_ + "/cwd/sub/TOOL");
    program("sys/SUBTOOL");
    EXPECT_EQ(found("./subtool"), std::nullopt);  // a path is not searched
    EXPECT_EQ(found(root_ + "/sys/subtool.EXE"), std::nullopt);
    EXPECT_EQ(found(root_ + "/sys/SUBTOOL"), root_ + "/sys/SUBTOOL");
}

TEST_F(DosDirs, RunsTheProgramWithItsRawTailNamedForItsOwnProcess) {
    std::string out = root_ + "/out";
    // The script prints the tail variable, its own process id, the session variable, the argument
    // count and the directory, then the arguments in brackets. Its exit code 7 must come back from
    // runProgram unchanged.
    program("sys/show", "printf '%s|%s|%s|%s|%s|' \"$DOS_CMDTAIL\" \"$$\" \"$WIN_SESSION\" \"$#\" "
                        "\"$(pwd)\" > " + out + "\nfor a; do printf '[%s]' \"$a\" >> " + out +
                            "; done\nexit 7\n");
    command::Terminal terminal(false);
    command::ProgramRun run;
    run.path = root_ + "/sys/show";
    run.name = "SHOW.EXE";
    // The tail arrives twice: unchanged in DOS_CMDTAIL, and split at blanks and tabs into four
    // arguments. Quotes do not group, so the quoted words arrive as two arguments with a quote
    // mark on each.
    run.tail = "  one\ttwo  \"three four\"";
    run.environment = {"WIN_SESSION=/the/session", "PATH=/usr/bin:/bin"};
    run.directory = root_ + "/cwd";
    // Starts as true so that the check below shows runProgram wrote false.
    bool interrupted = true;
    EXPECT_EQ(command::runProgram(run, terminal, &interrupted), 7);
    EXPECT_FALSE(interrupted);

    std::string got = slurp(out);
    // Taken from the prefix of the tail and expected again as the shell's own id, which shows that
    // the two agree.
    std::string pid = got.substr(0, got.find(':'));
    // The run time takes the tail only in the process it names: the program's own.
    EXPECT_EQ(got, pid + ":  one\ttwo  \"three four\"|" + pid + "|/the/session|4|" + root_ +
                       "/cwd|[one][two][\"three][four\"]");
}

// The shell kills itself with signal 9, so the result is 128 + 9 = 137, and this death does not
// count as an interruption.
TEST_F(DosDirs, AProgramKilledBySignalGivesShellStyleCode) {
    program("sys/dies", "kill -9 $$\n");
    command::Terminal terminal(false);
    command::ProgramRun run;
    run.path = root_ + "/sys/dies";
    run.name = "dies";
    run.environment = {"PATH=/usr/bin:/bin"};
    bool interrupted = true;
    EXPECT_EQ(command::runProgram(run, terminal, &interrupted), 128 + 9);
    EXPECT_FALSE(interrupted);
}

}  // namespace
