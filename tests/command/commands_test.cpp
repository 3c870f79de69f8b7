// DATE and TIME, the help of the internal commands, and batch files that CALL themselves
// without end: their exact output and exit codes, with a command tail and standard input from
// a pipe.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "command_fixture.h"

namespace command_test {
namespace {

// One line as `COMMAND /C LINE` runs it, with `input` as its standard input.
Result line(const Scratch &t, const std::string &text, const std::string &input = "") {
    // The tail begins with a space because it is the raw text that follows the program's name.
    return runDos("command", " /C " + text, t.c(), baseEnvironment(t.win()), input);
}

// Several lines at the prompt, from standard input.
Result lines(const Scratch &t, const std::string &input) {
    // With an empty tail the interpreter takes its commands from the input until that ends. The
    // tests compare this output whole: neither a prompt nor the commands read appear in it.
    return runDos("command", "", t.c(), baseEnvironment(t.win()), input);
}

// The questions have no line end of their own: the answer, or the bare CR LF of an empty one,
// follows on the same row.
const std::string kAskDate = "Enter new date (mm-dd-yy): ";
const std::string kAskTime = "Enter new time: ";
const std::string kNoDate = "Cannot set the date: the session keeps the host's clock\r\n";
const std::string kNoTime = "Cannot set the time: the session keeps the host's clock\r\n";

TEST(DateTime, ShowTheSessionsDateAndTimeAndAnEmptyAnswerKeepsThem) {
    Scratch t;
    auto date = line(t, "date", "\n");
    // The pattern checks the form and leaves the exact day to the comparison with the host's clock
    // below.
    EXPECT_TRUE(std::regex_match(
        date.out, std::regex("Current date is (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                             "(0[1-9]|1[0-2])-[0-3][0-9]-20[0-9][0-9]\r\n" +
                             std::string("Enter new date \\(mm-dd-yy\\): \r\n"))))
        << date.out;
    EXPECT_EQ(date.code, 0);
    auto time = line(t, "TIME", "\n");
    EXPECT_TRUE(std::regex_match(
        time.out, std::regex("Current time is ( [1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]\\.[0-9][0-9]"
                             "[ap]\r\nEnter new time: \r\n")))
        << time.out;
    EXPECT_EQ(time.code, 0);

    // The date shown is the host's, in the session's time zone (UTC here).
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%m-%d-%Y", &tm);
    // The date is searched for in the output captured earlier, in the same mm-dd-yyyy form with
    // leading zeros.
    EXPECT_NE(date.out.find(today), std::string::npos) << date.out;
    // The date it has already is no change, and is taken.
    auto same = line(t, std::string("date ") + today);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.code, 0);
}

TEST(DateTime, ANewDateOrTimeIsCheckedThenRefused) {
    // A valid value is refused with exit code 1, since the clock is not the session's to set. An
    // invalid one is reported and asked for again, and an empty answer or the end of the input
    // then gives up with code 0. For "date tomorrow" the answer x is invalid too, so the question
    // comes a second time, and 06-15-2026 is valid and ends in the refusal. Answers read from the
    // pipe appear in the output after the question.
    struct Case {
        const char *command;
        const char *input;
        std::string out;
        int code;
    } cases[] = {
        {"date 12-25-26", "", kNoDate, 1},
        {"date 2-29-2024", "", kNoDate, 1},    // a leap day
        {"date 12/25/79", "", kNoDate, 1},     // 2079
        {"date 1.1.80", "", kNoDate, 1},       // 1980
        {"date 2-29-23", "", "Invalid date\r\n" + kAskDate + "\r\n", 0},
        {"date 13-01-26", "\n", "Invalid date\r\n" + kAskDate + "\r\n", 0},
        {"date 1-1-1979", "", "Invalid date\r\n" + kAskDate + "\r\n", 0},
        {"date 4-31-26", "", "Invalid date\r\n" + kAskDate + "\r\n", 0},
        {"date 12-25", "", "Invalid date\r\n" + kAskDate + "\r\n", 0},
        // Asked again until the answer is valid (or empty).
        {"date tomorrow", "x\n06-15-2026\n",
         "Invalid date\r\n" + kAskDate + "x\r\nInvalid date\r\n" + kAskDate + "06-15-2026\r\n" +
             kNoDate,
         1},
        {"time 3:15p", "", kNoTime, 1},
        {"time 15:15:00.50", "", kNoTime, 1},
        {"time 12a", "", kNoTime, 1},
        {"time 0", "", kNoTime, 1},
        {"time 9.30", "", kNoTime, 1},
        {"time 25:00", "", "Invalid time\r\n" + kAskTime + "\r\n", 0},
        {"time 3:60", "", "Invalid time\r\n" + kAskTime + "\r\n", 0},
        {"time 13p", "", "Invalid time\r\n" + kAskTime + "\r\n", 0},
        {"time noon", "\n", "Invalid time\r\n" + kAskTime + "\r\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        Scratch t;
        auto r = line(t, c.command, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

TEST(DateTime, AreNoLongerTheHostsProgramsOfThoseNames) {
    // The host has `date` and `time` on the PATH the tests give; DATE and TIME are DOS's own.
    Scratch t;
    // The blank lines answer the two questions. Without the first, the line "time" would be taken
    // as the new date.
    auto r = lines(t, "date\n\ntime\n\necho done\n");
    EXPECT_NE(r.out.find("Current date is "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Current time is "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("done\r\n"), std::string::npos) << r.out;
}

// Both spellings of a command, such as MD and MKDIR, are listed, because the test requires the
// help to contain the very name that was typed.
const std::vector<std::string> kInternal = {
    "CALL", "CD",   "CHDIR", "CLS",    "COPY",  "DATE",  "DEL",   "DIR",   "ECHO", "ERASE",
    "EXIT", "FOR",  "GOTO",  "IF",     "MD",    "MKDIR", "PATH",  "PAUSE", "PROMPT", "RD",
    "REM",  "REN",  "RENAME", "RMDIR", "SET",   "SHIFT", "TIME",  "TYPE",  "VER",  "VOL"};

TEST(Help, EveryInternalCommandHasAScreenOfHelpAndDoesNothingElse) {
    for (const auto &name : kInternal) {
        SCOPED_TRACE(name);
        Scratch t;
        t.file("c/keep.txt", "kept");
        // The second command shows that the prompt goes on. A command that ran instead of showing
        // its help and asked for input, as DATE does, would swallow this line.
        auto r = lines(t, name + " /?\necho after\n");
        const std::string after = "after\r\n";
        ASSERT_TRUE(r.out.ends_with(after)) << r.out;  // EXIT /? does not end the prompt
        std::string help = r.out.substr(0, r.out.size() - after.size());
        // What it does, a blank line, then the syntax, which names the command.
        std::istringstream in(help);
        std::vector<std::string> rows;
        // getline splits at LF alone, so the CR is still there to be checked; it is removed before
        // the width is measured.
        for (std::string row; std::getline(in, row);) {
            ASSERT_TRUE(row.ends_with("\r")) << "a line without CR LF: " << row;
            row.pop_back();
            EXPECT_LE(row.size(), 79u) << row;
            rows.push_back(row);
        }
        // This has to stop the test when it fails, because rows[0] and rows[1] are read below.
        ASSERT_GE(rows.size(), 3u) << help;
        EXPECT_LE(rows.size(), 24u) << "more than a screen";
        EXPECT_TRUE(rows[0].ends_with(".") && !rows[0].empty()) << rows[0];
        EXPECT_EQ(rows[1], "");
        EXPECT_NE(help.find(name), std::string::npos) << help;
        EXPECT_EQ(t.read("c/keep.txt"), "kept");
        EXPECT_EQ(r.code, 0);
    }
}

TEST(Help, ComesInTheFormsDosTakesAndLeavesFreeTextAlone) {
    // The switch is recognised directly after the name or after other arguments. ECHO shows help
    // when /? is its whole text but prints "ready /?" as a message, and REM ignores it. SET stores
    // it as a value without output, so the syntax error comes from the following "set x", which
    // has no equals sign.
    struct Case {
        const char *input;
        std::string starts;  // what the output begins with
    } cases[] = {
        {"dir/?\n", "Lists the files"},
        {"dir *.txt /?\n", "Lists the files"},
        {"cd/?\ncd\n", "Shows the current directory"},
        {"del keep.txt /?\ntype keep.txt\n", "Deletes files."},
        {"md new /?\ncd new\n", "Makes a directory."},
        {"date /?\n", "Shows the date and asks"},  // and asks nothing
        {"echo /?\n", "Shows a message"},
        {"echo ready /?\n", "ready /?\r\n"},
        {"rem a note /?\n", ""},
        {"set x=/?\nset x\n", "Syntax error"},
        {"if 1==1 echo /?\n", "Shows a message"},  // the help of the command IF runs
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Scratch t;
        t.file("c/keep.txt", "kept");
        auto r = lines(t, c.input);
        EXPECT_TRUE(r.out.starts_with(c.starts)) << r.out;
        // Every string starts with an empty prefix, so the REM case would pass with any output if
        // it were not compared exactly.
        if (c.starts.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(t.read("c/keep.txt"), "kept");
    }
    // Nothing ran: the directory and the file are as they were.
    Scratch t;
    t.file("c/keep.txt", "kept");
    // CD is the probe here: it can fail with "Invalid directory" only if MD created nothing.
    auto r = lines(t, "md new /?\ncd new\ndel keep.txt /?\n");
    EXPECT_NE(r.out.find("Invalid directory\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(t.read("c/keep.txt"), "kept");
}

TEST(Copy, IntoADirectoryByDosNamesEmptyFilesIncluded) {
    Scratch t;
    t.dir("c/src");
    t.dir("c/dst");
    t.file("c/src/Long Name One.txt", "new");  // LONGNA~1.TXT
    t.file("c/src/empty.txt", "");
    t.file("c/src/README.md", "readme");
    // The two long names differ on the host but shorten to the same DOS name, so the copy has to
    // find its target by DOS name and not by host name.
    t.file("c/dst/Long Name Other.txt", "old");  // LONGNA~1.TXT there too
    t.file("c/dst/ReadMe.MD", "old readme");      // README.MD there
    auto r = line(t, "copy src\\*.* dst");
    EXPECT_EQ(r.out,
              "C:\\SRC\\LONGNA~1.TXT\r\nC:\\SRC\\README.MD\r\nC:\\SRC\\EMPTY.TXT\r\n"
              "        3 file(s) copied\r\n");
    EXPECT_EQ(r.code, 0);
    // A file of the same DOS name is written over; a new one gets a lower-case host name.
    EXPECT_EQ(t.read("c/dst/Long Name Other.txt"), "new");
    EXPECT_EQ(t.read("c/dst/ReadMe.MD"), "readme");
    // Existence is checked directly because read() would give the same empty string for a file
    // that was never created.
    EXPECT_TRUE(std::filesystem::exists(t.c() + "/dst/empty.txt"));
    // A second file under the short name would mean that the copy missed the existing target and
    // created a new one beside it.
    EXPECT_FALSE(std::filesystem::exists(t.c() + "/dst/longna~1.txt"));
    EXPECT_FALSE(std::filesystem::exists(t.c() + "/dst/readme.md"));
}

TEST(Rename, ManyFilesByWildcardsEachUnderItsNewDosName) {
    Scratch t;
    t.file("c/report one.txt", "1");    // REPORT~1.TXT
    t.file("c/report three.txt", "3");  // REPORT~2.TXT
    t.file("c/report two.txt", "2");    // REPORT~3.TXT
    t.file("c/REPORT~2.DOC", "there");  // in the way of the second
    t.file("c/notes.txt", "n");
    // Each base name is kept and its extension replaced. REPORT~2.TXT meets the existing
    // REPORT~2.DOC and is skipped, yet the files after it are still renamed and the command ends
    // with code 1. The numbers ~1 to ~3 are those from before the first rename: "report two.txt"
    // becomes report~3.doc although "report one.txt" has already gone.
    auto r = line(t, "ren *.txt *.doc");
    EXPECT_EQ(r.out, "Duplicate file name or file not found\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(t.read("c/report~1.doc"), "1");
    EXPECT_EQ(t.read("c/report three.txt"), "3");  // left as it was
    EXPECT_EQ(t.read("c/REPORT~2.DOC"), "there");
    EXPECT_EQ(t.read("c/report~3.doc"), "2");
    EXPECT_EQ(t.read("c/notes.doc"), "n");
    // Short names follow from what the directory holds now. "report three.txt" was REPORT~2.TXT,
    // but as the one long .txt name left it is listed as REPORT~1.TXT. The names stand in columns
    // of 16 characters, five to a row.
    auto dir = line(t, "dir /w");
    EXPECT_NE(dir.out.find("REPORT~2.DOC    NOTES.DOC       REPORT~1.TXT    REPORT~1.DOC    "
                           "REPORT~3.DOC\r\n"),
              std::string::npos)
        << dir.out;
}

TEST(ForAndCall, ABatchFileCalledFromAForRunsAForOfItsOwn) {
    Scratch t;
    t.file("c/outer.bat", "@echo off\r\nfor %%a in (1 2) do call inner %%a\r\necho done\r\n");
    // %1 is filled in before the loop runs and %%b becomes the loop's variable. Called with 1, the
    // line turns into "echo 1%b" and prints 1x and 1y. The outer loop must keep its own place
    // meanwhile, or 2x and 2y would not follow.
    t.file("c/inner.bat", "@echo off\r\nfor %%b in (x y) do echo %1%%b\r\n");
    auto r = line(t, "outer");
    EXPECT_EQ(r.out, "1x\r\n1y\r\n2x\r\n2y\r\ndone\r\n");
    EXPECT_EQ(r.code, 0);
    // Within one batch file FOR still cannot be nested.
    t.file("c/nested.bat", "@for %%a in (1) do for %%b in (2) do echo %%a%%b\r\n");
    // The refusal is the whole output: the inner command does not run even once.
    EXPECT_EQ(line(t, "nested").out, "FOR cannot be nested\r\n");
}

TEST(CallDepth, ABatchFileThatCallsItselfEndsWithAMessageAndThePromptGoesOn) {
    // Going too deep ends the whole batch job, not just the innermost call, so the "unwound" lines
    // of the callers are not printed. The prompt then goes on with its next line.
    const std::string tooDeep = "Insufficient memory: CALL nested too deeply\r\n";
    // An empty out means that either of two messages is accepted, as the loop below checks. The
    // large file adds 256 << 10 = 262144 empty lines, so each level of the call holds much more
    // than in the small cases.
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string input;
        std::string out;
        int code;
    } cases[] = {
        {"without end",
         {{"r.bat", "@echo off\r\ncall r\r\necho unwound\r\n"}},
         "r\necho still here\n",
         tooDeep + "still here\r\n",
         0},
        {"through IF, with parameters",
         {{"r.bat", "@if not 1==2 if 1==1 call r %1 %2 x y z\r\n@echo unwound\r\n"}},
         "r a b\necho still here\n",
         "",  // the message depends on which runs out first
         0},
        {"from a FOR: the loop ends with the batch job",
         {{"f.bat", "@echo off\r\nfor %%i in (a b c) do call r\r\necho not reached\r\n"},
          {"r.bat", "@call r\r\n"}},
         "f\necho still here\n",
         tooDeep + "still here\r\n",
         0},
        {"a large batch file that calls itself: the lines held in memory run out first",
         {{"big.bat", "@call big\r\n@echo unwound\r\n" + std::string(256 << 10, '\n')}},
         "big\necho still here\n",
         tooDeep + "still here\r\n",
         0},
        {"CALLs that do end unwind in order",
         {{"n.bat",
           "@echo off\r\nset D=%D%x\r\nif not \"%D%\"==\"xxxxxxxxxx\" call n\r\necho back %D%\r\n"}},
         "n\n",
         [] {
             std::string s;
             // Each level adds one x to D, so the tenth sees ten of them and makes no further
             // call. The levels share one environment and expand the echo line after their call
             // has returned, so all ten print the full ten x's, not a shrinking row.
             for (int i = 0; i < 10; ++i) s += "back xxxxxxxxxx\r\n";
             return s;
         }(),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch t;
        for (const auto &[name, text] : c.files) t.file("c/" + name, text);
        // The commands go through the prompt rather than /C, because a second command is needed to
        // show that the interpreter survived the first.
        auto r = lines(t, c.input);
        if (c.out.empty()) {
            EXPECT_TRUE(r.out == tooDeep + "still here\r\n" ||
                        r.out == "Insufficient memory\r\nstill here\r\n")
                << r.out;
        } else {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_EQ(r.code, c.code);
    }
}

}  // namespace
}  // namespace command_test
