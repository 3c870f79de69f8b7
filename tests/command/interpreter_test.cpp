// The interpreter as a program: internal commands and batch files, their exact output and
// exit codes, with a command tail and standard input from a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "command_fixture.h"

namespace command_test {
namespace {

// What depends on the machine: DIR's free bytes and volume serial number, and the scratch
// directory's name.
std::string steady(const std::string &out, const Scratch &t) {
    // The blanks before the number go too, since their count changes with its width.
    std::string s = std::regex_replace(out, std::regex(" *[0-9]+ bytes free"), "  N bytes free");
    s = std::regex_replace(s, std::regex("Serial Number is [0-9A-F]{4}-[0-9A-F]{4}"),
                           "Serial Number is XXXX-XXXX");
    // The search restarts from the beginning and still ends, because "<ROOT>" does not contain the
    // root's path.
    for (auto at = s.find(t.root()); at != std::string::npos; at = s.find(t.root()))
        s.replace(at, t.root().size(), "<ROOT>");
    return s;
}

// Holds the masked serial number, so it matches output that has been through steady.
const char kHeader[] =
    "\r\n Volume in drive C has no label\r\n Volume Serial Number is XXXX-XXXX\r\n";

// A few files with fixed times.
void populate(Scratch &t) {
    // The sizes add up in the listings: 18 bytes here and 11 in CMakeLists.txt make the 29 that
    // DIR reports, and GO.BAT has 14.
    t.file("c/readme.txt", "line one\nline two\n");
    t.file("c/CMakeLists.txt", "project(x)\n");
    t.dir("c/sub");
    t.file("c/sub/GO.BAT", "@echo in sub\r\n");
    t.file("c/.hidden", "");
    // Writing GO.BAT changed the time of c/sub, and making entries changed that of c, so both are
    // set again. DIR of SUB shows them as "." and "..".
    t.dir("c/sub");
    t.dir("c");
}

// GoogleTest builds a new fixture for each test, so files changed by one test are gone in the
// next.
class Interpreter : public ::testing::Test {
  protected:
    void SetUp() override { populate(t_); }
    // One line, as `COMMAND /C LINE` runs it.
    Result line(const std::string &text) {
        // The blank before /C belongs to the tail, which starts right after the program's name.
        return runDos("command", " /C " + text, t_.c(), baseEnvironment(t_.win()));
    }
    Scratch t_;
};

// input is one command line, or a script when it holds a newline; out is compared after steady has
// masked the real output.
struct Case {
    const char *input;
    std::string out;
    int code;
};

// The expected codes show what a script ends with: a failed TYPE followed by ECHO gives 0, but
// false followed by ECHO gives 1, because a program's code outlives a later internal command that
// succeeds.
TEST_F(Interpreter, InternalCommandsSayWhatDosSays) {
    const std::string root = kHeader + std::string(" Directory of  C:\\\r\n\r\n");
    // DIR counts directories as files: two files and SUB make "3 file(s)", and in SUB the entries
    // "." and ".." join GO.BAT for another 3. The long CD script shows that a drive keeps its own
    // current directory: with C: left in SUB, "cd c:" asked from D: still gives C:\SUB. In "del
    // sub" the Y is read from the same input as the commands, and "copy con" takes its text from
    // there up to Ctrl-Z, storing CR LF for LF.
    const std::vector<Case> cases = {
        {"VER", "\r\nDOS Version 5.00\r\n", 0},
        {"echo Hello,  world", "Hello,  world\r\n", 0},
        {"echo", "ECHO is on\r\n", 0},
        {"echo.", "\r\n", 0},
        {"ECHO OFF\necho\n", "ECHO is off\r\n", 0},
        {"rem anything at all", "", 0},
        {"cd", "C:\\\r\n", 0},
        {"cd sub\ncd\ncd..\ncd\ncd \\sub\ncd d:\nD:\ncd\ncd c:\n",
         "C:\\SUB\r\nC:\\\r\nD:\\\r\nD:\\\r\nC:\\SUB\r\n", 0},
        {"cd nosuch", "Invalid directory\r\n", 1},
        {"q:", "Invalid drive\r\n", 1},
        {"type readme.txt", "line one\nline two\n", 0},  // the file's bytes as they are
        {"TYPE C:\\README.TXT", "line one\nline two\n", 0},
        {"type nosuch.txt", "File not found\r\n", 1},
        {"type", "Required parameter missing\r\n", 1},
        {"dir",
         root +
             "CMAKEL~1 TXT        11 03-04-26   3:06p\r\n"
             "README   TXT        18 03-04-26   3:06p\r\n"
             "SUB          <DIR>     03-04-26   3:06p\r\n"
             "        3 file(s)         29 bytes\r\n"
             "  N bytes free\r\n",
         0},
        {"DIR/W", root + "CMAKEL~1.TXT    README.TXT      [SUB]\r\n"
                         "        3 file(s)         29 bytes\r\n"
                         "  N bytes free\r\n",
         0},
        {"dir sub",
         kHeader + std::string(" Directory of  C:\\SUB\r\n\r\n") +
             ".            <DIR>     03-04-26   3:06p\r\n"
             "..           <DIR>     03-04-26   3:06p\r\n"
             "GO       BAT        14 03-04-26   3:06p\r\n"
             "        3 file(s)         14 bytes\r\n"
             "  N bytes free\r\n",
         0},
        {"dir r*", root + "README   TXT        18 03-04-26   3:06p\r\n"
                          "        1 file(s)         18 bytes\r\n"
                          "  N bytes free\r\n",
         0},
        {"dir *.bat", root + "File not found\r\n", 1},
        {"dir /x", "Invalid switch - /x\r\n", 1},
        {"set",
         "PATH=/usr/bin:/bin\r\nTZ=UTC\r\nWIN_SESSION=<ROOT>/win\r\nPROMPT=$P$G\r\n", 0},
        {"set greeting=hi there\nset Other=x\nset other=\nset\n",
         "PATH=/usr/bin:/bin\r\nTZ=UTC\r\nWIN_SESSION=<ROOT>/win"
             "\r\nPROMPT=$P$G\r\nGREETING=hi there\r\n",
         0},
        {"set novalue", "Syntax error\r\n", 1},
        {"path", "PATH=/usr/bin:/bin\r\n", 0},
        {"path ;\npath\npath c:\\sub;/usr/bin\npath\n",
         "No Path\r\nPATH=c:\\sub;/usr/bin\r\n", 0},
        {"md new\ncd new\ncd\ncd ..\nrd new\ncd new\n",
         "C:\\NEW\r\nInvalid directory\r\n", 1},
        {"md sub", "Unable to create directory\r\n", 1},
        {"rd sub", "Invalid path, not directory,\r\nor directory not empty\r\n", 1},
        {"copy readme.txt copy.txt\ntype copy.txt\n",
         "        1 file(s) copied\r\nline one\nline two\n", 0},
        {"copy *.txt sub\ndir sub\\*.txt /w\n",
         "C:\\CMAKEL~1.TXT\r\nC:\\README.TXT\r\n        2 file(s) copied\r\n" + std::string(kHeader) +
             " Directory of  C:\\SUB\r\n\r\nCMAKEL~1.TXT    README.TXT\r\n"
             "        2 file(s)         29 bytes\r\n  N bytes free\r\n",
         0},
        {"copy readme.txt readme.txt",
         "File cannot be copied onto itself\r\n        0 file(s) copied\r\n", 1},
        {"copy con typed.txt\nfirst line\nsecond\x1a\ntype typed.txt\n",
         "        1 file(s) copied\r\nfirst line\r\nsecond", 0},
        {"copy nosuch.txt x.txt", "File not found\r\n        0 file(s) copied\r\n", 1},
        {"ren readme.txt notes.doc\ntype notes.doc\ntype readme.txt\n",
         "line one\nline two\nFile not found\r\n", 1},
        {"ren readme.txt cmakel~1.txt", "Duplicate file name or file not found\r\n", 1},
        {"del readme.txt\ndel readme.txt\n", "File not found\r\n", 1},
        {"erase *.txt\ndir /w\n",
         root + "[SUB]\r\n        1 file(s)          0 bytes\r\n  N bytes free\r\n",
         0},
        {"del sub\nY\ndir sub /w\n",
         "All files in directory will be deleted!\r\nAre you sure (Y/N)?" + std::string(kHeader) +
             " Directory of  C:\\SUB\r\n\r\n[.]             [..]\r\n"
             "        2 file(s)          0 bytes\r\n  N bytes free\r\n",
         0},
        {"echo to a file> out.txt\necho more>>out.txt\ntype out.txt\n",
         "to a file\r\nmore\r\n", 0},
        {"type nosuch.txt > NUL\necho gone >nul\n", "", 0},
        {"sort < readme.txt\ntype readme.txt | sort -r\n",
         "line one\nline two\nline two\nline one\n", 0},
        {"vol d:", " Volume in drive D has no label\r\n Volume Serial Number is XXXX-XXXX\r\n", 0},
        {"nosuch /x", "Bad command or file name\r\n", 127},
        {"exit\necho not reached\n", "", 0},
        {"false", "", 1},
        {"false\necho the code of the last program stays\n",
         "the code of the last program stays\r\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // A new tree per case, since the cases copy, rename and delete files; the fixture's t_ is
        // not used here.
        Scratch t;
        populate(t);
        // One line as `COMMAND /C LINE` runs it, several from standard input.
        std::string input = c.input;
        // A script goes in with an empty tail, so its lines and the answers to its questions share
        // standard input.
        bool one = input.find('\n') == std::string::npos;
        auto r = runDos("command", one ? " /C " + input : "", t.c(), baseEnvironment(t.win()),
                        one ? "" : input);
        EXPECT_EQ(steady(r.out, t), c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

// Uses a bare Scratch, because the files of populate would change the line count. Thirty empty
// files make 37 lines: 5 of heading, 30 files and 2 of totals. The first page takes 23, and the 14
// left fit on the second without another pause.
TEST(DirPages, DirPPausesAfterEachScreenful) {
    Scratch t;
    // Two-digit numbers from 10 keep name order and number order the same, so the 18th file is
    // f27.
    for (int i = 10; i < 40; ++i) t.file("c/f" + std::to_string(i) + ".txt", "");
    // The input has one key more than the single pause needs.
    auto r = runDos("command", " /C dir /p", t.c(), baseEnvironment(t.win()), "kk");
    const std::string pause = "Press any key to continue . . .\r\n";
    auto at = r.out.find(pause);
    // Stops here when there was no pause, because the slice taken below depends on this position.
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(pause, at + 1), std::string::npos) << "one pause for 37 lines";
    std::string before = r.out.substr(0, at);
    // The page: the blank line, the volume, directory and blank lines, then 18 files.
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 23);
    EXPECT_TRUE(before.ends_with("F27      TXT         0 03-04-26   3:06p\r\n")) << before;
}

TEST_F(Interpreter, TheBuildsTestProgramsAreNotOnThePromptsPath) {
    // dosprobe is a DOS program of the build's tests, beside the system's programs.
    auto r = line("dosprobe");
    // The name must fail just as one with no file does: the same message and 127 as nosuch in the
    // table above.
    EXPECT_EQ(r.out, "Bad command or file name\r\n");
    EXPECT_EQ(r.code, 127);
    r = line("RELAYCMD.EXE");
    // Compares the start of the text alone; upper case and the .EXE ending must still lead to the
    // program.
    EXPECT_EQ(r.out.substr(0, 8), "RELAYCMD");
    r = line("relayhub");  // a Windows program run at the prompt runs its DOS part
    EXPECT_EQ(r.out, "This program requires Microsoft Windows.\r\n");
    EXPECT_EQ(r.code, 1);
}

// The files are written in order before line runs, and a name may hold a directory, as in
// sub/inner.bat. out is compared unmasked, so a case must not print anything that depends on the
// machine.
struct BatchCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files;  // under c/
    std::string line;
    std::string out;
    int code;
};

// A code of 1 has two sources here: the last program's code, as in el.bat, which ends with false,
// and an error that ends the batch, as with the missing label. An unknown command followed by ECHO
// leaves 0.
TEST_F(Interpreter, BatchFilesRunAsDosRunsThem) {
    // "args.bat one,two  three" splits at the comma and the blanks; after SHIFT %0 is one and %3
    // is empty. IF ERRORLEVEL holds for codes at or above its number, so after false (1) the test
    // for 1 holds and that for 2 does not. FOR turns *.txt into the DOS names ONE.TXT and TWO.TXT
    // but passes x.y on as written, though no such file exists. ECHO OFF in main.bat still holds
    // inside sub.bat, and naming sub without CALL gives up main.bat for good.
    const std::vector<BatchCase> cases = {
        {"echo on shows each line after the prompt",
         {{"t.bat", "echo hello\r\n@echo quiet\r\nrem note\r\n"}},
         "t",
         "\r\nC:\\>echo hello\r\nhello\r\nquiet\r\n\r\nC:\\>rem note\r\n",
         0},
        {"parameters and SHIFT",
         {{"args.bat", "@echo off\r\necho %0 [%1] [%2] [%3]\r\nshift\r\necho %0 [%1] [%2] [%3]\r\n"}},
         "args.bat one,two  three",
         "args.bat [one] [two] [three]\r\none [two] [three] []\r\n",
         0},
        {"environment variables and %%",
         {{"env.bat", "@echo off\nset WHO=world\necho hello %who%, 100%% [%nosuch%]\n"}},
         "env",
         "hello world, 100% []\r\n",
         0},
        {"IF string, NOT, EXIST and GOTO",
         {{"iftest.bat",
           "@echo off\r\nif \"%1\"==\"\" goto none\r\nif not %1==x echo not x\r\nif %1 == x echo is x\r\n"
           "if exist iftest.bat echo here\r\nif exist nosuch.txt echo wrong\r\n"
           "if not exist *.nix echo no nix\r\ngoto end\r\n:none\r\necho no parameter\r\n:END\r\n"}},
         "iftest x",
         "is x\r\nhere\r\nno nix\r\n",
         0},
        {"GOTO with no parameter",
         {{"iftest.bat", "@echo off\r\nif \"%1\"==\"\" goto none\r\necho wrong\r\n:none\r\necho none\r\n"}},
         "iftest",
         "none\r\n",
         0},
        {"IF ERRORLEVEL is the exit code of the last program, and the batch ends with it",
         {{"el.bat",
           "@echo off\r\nfalse\r\nif errorlevel 1 echo one or more\r\nif errorlevel 2 echo wrong\r\n"
           "if not errorlevel 2 echo below two\r\ntrue\r\nif not errorlevel 1 echo zero\r\nfalse\r\n"}},
         "el",
         "one or more\r\nbelow two\r\nzero\r\n",
         1},
        {"FOR over words and wildcards",
         {{"loop.bat", "@echo off\r\nfor %%f in (a b,c) do echo item %%f\r\nfor %%f in (*.txt x.y) do echo %%f\r\n"},
          {"one.txt", ""},
          {"two.txt", ""}},
         "loop",
         "item a\r\nitem b\r\nitem c\r\nONE.TXT\r\nTWO.TXT\r\nx.y\r\n",
         0},
        {"CALL returns, a batch named without CALL does not",
         {{"main.bat", "@echo off\r\ncall sub %1\r\necho back in main\r\nsub again\r\necho not reached\r\n"},
          {"sub.bat", "echo in sub with %1\r\n"}},
         "main first",
         "in sub with first\r\nback in main\r\nin sub with again\r\n",
         0},
        {"CALL of a batch file by its DOS path returns too",
         {{"main.bat", "@echo off\r\ncall sub\\inner x\r\necho back\r\n"},
          {"sub/inner.bat", "@echo inner %1\r\n"}},
         "main",
         "inner x\r\nback\r\n",
         0},
        {"a label that is not there ends the batch",
         {{"bad.bat", "@echo off\r\ngoto nowhere\r\necho not reached\r\n"}},
         "bad",
         "Label not found\r\n",
         1},
        {"a bad command goes on with the next line",
         {{"bad.bat", "@echo off\r\nnosuch\r\necho next\r\n"}},
         "bad",
         "Bad command or file name\r\nnext\r\n",
         0},
        {"a batch file in another directory, by its DOS path",
         {{"sub/deep.bat", "@echo deep %1\r\n"}},
         "sub\\deep.bat x",
         "deep x\r\n",
         0},
        {"a long host name has its alias",
         {{"Long Name.bat", "@echo long\r\n"}},
         "LONGNA~1",
         "long\r\n",
         0},
        {"PAUSE waits for a key",
         {{"p.bat", "@echo off\r\npause\r\necho after\r\n"}},
         "p",
         "Press any key to continue . . .\r\nafter\r\n",
         0},
        {"EXIT ends the interpreter",
         {{"x.bat", "@echo off\r\necho before\r\nexit\r\necho after\r\n"}},
         "x",
         "before\r\n",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Left without the files of populate, whose readme.txt would turn up in FOR's *.txt.
        Scratch t;
        for (const auto &[name, text] : c.files) {
            auto slash = name.rfind('/');
            // Scratch::file does not make parent directories, so the directory has to come first.
            if (slash != std::string::npos) t.dir("c/" + name.substr(0, slash));
            t.file("c/" + name, text);
        }
        // The k is the key PAUSE waits for; the other cases get the same input though they ask for
        // no key.
        auto r = runDos("command", " /C " + c.line, t.c(), baseEnvironment(t.win()), "k");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

}  // namespace
}  // namespace command_test
