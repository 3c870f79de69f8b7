// The prompt at a terminal: line editing and history, Ctrl-C at the prompt, in a program and in
// a batch file, and the process groups that keep Ctrl-C away from everything else; the keys
// of DOS at the console (Ctrl-Z, Ctrl-C in COPY CON), Ctrl-D and Tab.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "command_fixture.h"

namespace command_test {
namespace {

const std::string kPrompt = "C:\\>";
const std::string kUp = "\033[A", kLeft = "\033[D", kHome = "\033[H", kEnd = "\033[F";

class Terminal : public ::testing::Test {
  protected:
    std::unique_ptr<Pty> prompt() {
        auto p = std::make_unique<Pty>("command", std::vector<std::string>{}, t_.c(),
                                       baseEnvironment(t_.win()));
        p->waitFor(kPrompt);
        return p;
    }
    // Types a line and gives what the terminal showed up to the next prompt (on a line of its
    // own: libedit redraws the prompt it is in after a carriage return only).
    static std::string type(Pty &p, const std::string &keys) {
        p.send(keys);
        return p.waitFor("\n" + kPrompt);
    }
    // A program that says when it waits for a line from the terminal, so that keys typed
    // after that reach it and not the prompt; it echoes the line.
    void waiter() {
        t_.file("c/waiter", "#!/bin/sh\necho waiting\nread line\necho \"got $line\"\n");
        ::chmod((t_.c() + "/waiter").c_str(), 0755);
    }
    Scratch t_;
};

TEST_F(Terminal, EditingKeysAndHistoryRecallWork) {
    auto p = prompt();
    EXPECT_NE(type(*p, "echo first\r").find("\nfirst\r"), std::string::npos);
    // Up recalls the line; Home, End and the arrows move in it; Ctrl-L only redraws.
    EXPECT_NE(type(*p, kUp + "\r").find("\nfirst\r"), std::string::npos);
    EXPECT_NE(type(*p, "cho mid" + kHome + "e" + kEnd + "dle" + kLeft + kLeft + "X\r")
                  .find("\nmiddXle\r"),
              std::string::npos);
    EXPECT_NE(type(*p, "echo a\x0c" "b\r").find("\nab\r"), std::string::npos);
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);

    // The history is kept across runs, in the Windows directory.
    auto again = prompt();
    EXPECT_NE(type(*again, kUp + kUp + kUp + kUp + "\r").find("\nfirst\r"), std::string::npos);
    again->send("exit\r");
    EXPECT_EQ(again->finish(), 0);
    EXPECT_NE(t_.read("win/.dos_history").find("first"), std::string::npos);
}

TEST_F(Terminal, PromptShowsItsCodes) {
    auto p = prompt();
    p->send("prompt [$n$q$p$b]$g\r");
    p->waitFor("\n[C=C:\\|]>");
    p->send("d:\r");
    p->waitFor("\n[D=D:\\|]>");
    p->send("prompt\r");  // back to DOS's own
    p->waitFor("\nD>");
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, CtrlCCancelsTheLineAndStopsAProgramButNotThePrompt) {
    auto p = prompt();
    p->send("echo never");
    p->waitFor("never");
    // The line is dropped and a new prompt starts on a new line.
    std::string cancelled = type(*p, "\x03");
    EXPECT_NE(cancelled.find("^C\r"), std::string::npos) << cancelled;
    // Ctrl-C ends the program that waits; the prompt comes back on a line of its own.
    waiter();
    p->send("waiter\r");
    p->waitFor("waiting\r\n");
    std::string after = type(*p, "\x03");
    EXPECT_EQ(after.find("got"), std::string::npos) << after;
    EXPECT_NE(after.find("\n\r\r\n" + kPrompt), std::string::npos) << after;
    EXPECT_NE(type(*p, "echo alive\r").find("\nalive\r"), std::string::npos);
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 128 + 2);  // the exit code of the last program: Ctrl-C ended it
}

TEST_F(Terminal, CtrlCInABatchFileAsksWhetherToTerminateIt) {
    t_.file("c/twice.bat",
            "@echo off\r\nwaiter\r\necho after one\r\nwaiter\r\necho after two\r\n");
    waiter();
    auto p = prompt();
    p->send("twice\r");
    p->waitFor("waiting\r\n");
    p->send("\x03");
    p->waitFor("Terminate batch job (Y/N)? ");
    p->send("n");
    p->waitFor("N");
    p->waitFor("after one");
    p->waitFor("waiting\r\n");
    p->send("\x03");
    p->waitFor("Terminate batch job (Y/N)? ");
    std::string rest = type(*p, "y");
    EXPECT_EQ(rest.find("after two"), std::string::npos) << rest;
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 128 + 2);
}

TEST_F(Terminal, CtrlCAtPauseAsksToo) {
    t_.file("c/wait.bat", "@echo off\r\npause\r\necho after the pause\r\n");
    auto p = prompt();
    p->send("wait\r");
    p->waitFor("Press any key to continue . . .");
    p->send("\x03");
    p->waitFor("Terminate batch job (Y/N)? ");
    std::string rest = type(*p, "Y");
    EXPECT_EQ(rest.find("after the pause"), std::string::npos) << rest;
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, CtrlCReachesNeitherTheShellThatStartedThePrompt) {
    // A script that starts the prompt, as the start script does: Ctrl-C at the prompt and in a
    // program leave the script running, so that it goes on once the prompt ends.
    std::string script = "'" + std::string(std::getenv("RELAY_BIN") ? std::getenv("RELAY_BIN")
                                                                      : RELAY_BIN_DIR) +
                         "/command'; echo script went on";
    Pty p("/bin/sh", {"-c", script}, t_.c(), baseEnvironment(t_.win()));
    p.waitFor(kPrompt);
    p.send("\x03");
    p.waitFor(kPrompt);
    waiter();
    p.send("waiter\r");
    p.waitFor("waiting\r\n");
    p.send("\x03");
    p.waitFor(kPrompt);
    p.send("exit\r");
    p.waitFor("script went on");
    EXPECT_EQ(p.finish(), 0);
}


TEST_F(Terminal, CopyConEndsAtCtrlZAndIsAbandonedAtCtrlC) {
    t_.file("c/old.txt", "old\r\n");
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> keys;     // typed one after the other, each seen echoed
        std::string shown;                 // what the terminal shows of it
        std::optional<std::string> after;  // the file then; nullopt: there is none
    };
    const std::vector<Case> cases = {
        {"Ctrl-Z then Enter ends it with the lines typed", "new.txt", {"one\r", "two\r", "\x1a\r"},
         "one\r\ntwo\r\n^Z\r\n        1 file(s) copied\r", "one\r\ntwo\r\n"},
        {"Ctrl-Z in a line ends the file there", "end.txt", {"one\r", "two\x1a\r"},
         "two^Z\r\n        1 file(s) copied\r", "one\r\ntwo"},
        {"Ctrl-C abandons the copy", "gone.txt", {"one\r", "tw", "\x03"}, "one\r\ntw^C\r",
         std::nullopt},
        {"Ctrl-C leaves a file it would replace as it was", "old.txt", {"new\r", "\x03"},
         "new\r\n^C\r", "old\r\n"},
    };
    // What the terminal echoes of keys typed while a line is read.
    auto echo = [](const std::string &keys) {
        std::string out;
        for (char k : keys) out += k == '\r' ? "\r\n" : k == '\x1a' ? "^Z" : std::string(1, k);
        return out;
    };
    auto p = prompt();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        p->runTillLineMode("copy con " + c.file + "\r");
        std::string shown;
        for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) {
            p->send(c.keys[i]);
            shown += p->waitFor(echo(c.keys[i]));
        }
        shown += type(*p, c.keys.back());
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        std::string path = t_.c() + "/" + c.file;
        if (c.after) {
            EXPECT_EQ(t_.read("c/" + c.file), *c.after);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_EQ(shown.find("copied"), std::string::npos) << shown;
        }
    }
    // The prompt goes on, and Ctrl-Z has not suspended it or the program it runs.
    EXPECT_NE(type(*p, "echo alive\r").find("\nalive\r"), std::string::npos);
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, CtrlCInCopyConInABatchFileAsksWhetherToTerminateIt) {
    t_.file("c/typein.bat", "@echo off\r\ncopy con typed.txt\r\necho after the copy\r\n");
    auto p = prompt();
    p->runTillLineMode("typein\r");
    p->send("line\r");
    p->waitFor("line\r\n");
    p->send("\x03");
    p->waitFor("Terminate batch job (Y/N)? ");
    std::string rest = type(*p, "y");
    EXPECT_EQ(rest.find("after the copy"), std::string::npos) << rest;
    EXPECT_FALSE(std::filesystem::exists(t_.c() + "/typed.txt"));
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, CtrlDAtAnEmptyLineSaysHowToLeaveAndEndsNothing) {
    auto p = prompt();
    for (int i = 0; i < 2; ++i) {
        std::string said = type(*p, "\x04");
        EXPECT_NE(said.find("\nType EXIT to leave the prompt.\r"), std::string::npos) << said;
    }
    // In a line it deletes the character under the cursor, as it does in a line editor.
    EXPECT_NE(type(*p, "echo abc" + kLeft + kLeft + "\x04\r").find("\nac\r"), std::string::npos);
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, AProgramFromThePromptHasTheTerminalsOwnCtrlD) {
    // Ctrl-D is a key to the prompt, but the end of the input to a host program it runs.
    t_.file("c/lines", "#!/bin/sh\necho reading\ncat\necho end of input\n");
    ::chmod((t_.c() + "/lines").c_str(), 0755);
    auto p = prompt();
    p->send("lines\r");
    p->waitFor("reading\r\n");
    p->send("one\r");
    p->waitFor("one\r\n");  // the terminal's echo, then cat's copy
    p->waitFor("one\r\n");
    std::string rest = type(*p, "\x04");
    EXPECT_NE(rest.find("end of input\r"), std::string::npos) << rest;
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(Terminal, ARunInTheBackgroundOfAShellLeavesTheTerminalAlone) {
    // A change of the terminal's keys from the background would stop the run (SIGTTOU).
    std::string command = std::string(std::getenv("RELAY_BIN") ? std::getenv("RELAY_BIN")
                                                                 : RELAY_BIN_DIR) +
                          "/command";
    std::string script = "set -m; bash -c 'DOS_CMDTAIL=\"$$: /C echo in the background\" exec " +
                         command + "' & wait $!; echo \"ended with $?\"";
    Pty p("/bin/bash", {"-c", script}, t_.c(), baseEnvironment(t_.win()));
    std::string shown = p.waitFor("ended with ");
    EXPECT_NE(shown.find("in the background\r"), std::string::npos) << shown;
    p.waitFor("0\r\n");
    EXPECT_EQ(p.finish(), 0);
}

TEST_F(Terminal, TabCompletesFileNamesUnderTheirDosNames) {
    t_.file("c/readme.md", "the readme\n");
    t_.file("c/relay.bat", "@echo relayed\r\n");
    t_.dir("c/subdir");
    t_.file("c/subdir/inner.txt", "inside\n");
    auto p = prompt();
    // One match: the whole name, and a blank after a file; a directory's name ends in \.
    EXPECT_NE(type(*p, "type rea\t\r").find("\nthe readme\r"), std::string::npos);
    EXPECT_NE(type(*p, "type su\tin\t\r").find("\ninside\r"), std::string::npos);
    // Several: they are listed as DIR /W lists them, and the line is as it was.
    p->send("echo re\t");
    std::string listed = p->waitFor(kPrompt + "echo re");
    EXPECT_NE(listed.find("\nREADME.MD       RELAY.BAT\r"), std::string::npos) << listed;
    EXPECT_NE(type(*p, "lay\t\r").find("\nRELAY.BAT \r"), std::string::npos);
    p->send("exit\r");
    EXPECT_EQ(p->finish(), 0);
}

}  // namespace
}  // namespace command_test
