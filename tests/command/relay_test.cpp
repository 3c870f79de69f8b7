// The prompt attached to a session with RELAYHUB: a batch file that relays a program through
// RELAYCMD and tells from ERRORLEVEL whether RelayHub is there, starting RelayHub again from the
// prompt, and Ctrl-C that stays away from the session.
#include <sys/stat.h>

#include <filesystem>

#include "command_fixture.h"
#include "fixture.h"

namespace command_test {
namespace {

const std::string kBanner = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";

// The batch file of the README.
const std::string kCheckBat =
    "@echo off\r\n"
    "rem Starts a Windows program through RelayHub, or says that RelayHub is not there.\r\n"
    "relaycmd %1 %2 %3\r\n"
    "if errorlevel 1 goto nohub\r\n"
    "echo RelayHub started %1\r\n"
    "goto end\r\n"
    ":nohub\r\n"
    "echo RelayHub is not running\r\n"
    ":end\r\n";

class PromptInSession : public testing_session::SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"relayhub"};
        // The prompt is started in the scratch directory, drive C: of the session.
        o.drives = {"C=" + files_.c()};
        startSession(o);
        ASSERT_TRUE(window("RelayHub")) << "RELAYHUB did not come up";
        files_.file("c/check.bat", kCheckBat);
    }
    bool hubRunning() { return !windowsOfClass("RelayWClass").empty(); }
    // `win dos ARGS...` in the scratch directory, as a user types it in a shell.
    Result winDos(const std::vector<std::string> &args) {
        std::vector<std::string> a{"--dir", dir_, "dos"};
        a.insert(a.end(), args.begin(), args.end());
        auto r = runArgs("win", a, files_.c(), baseEnvironment(dir_));
        waitIdle();
        return r;
    }
    Scratch files_;
};

TEST_F(PromptInSession, ABatchFileRelaysAProgramAndReactsToAMissingRelayHub) {
    struct Step {
        const char *what;
        std::vector<std::string> args;
        std::string out;
        int code;
    };
    const std::vector<Step> steps = {
        {"RelayHub there", {"check.bat", "notepad", "x.txt"},
         kBanner + "RelayHub started notepad\r\n", 0},
        {"RelayHub told to quit", {"-c", "RELAYCMD /Q"},
         kBanner + "RELAYHUB reports - Program sucessfully terminated\r\n", 0},
        {"RelayHub gone: ERRORLEVEL 1", {"CHECK", "notepad"},
         kBanner + "RelayHub is not running\r\n", 1},
        {"its name at the prompt runs its DOS part", {"-c", "relayhub"},
         "This program requires Microsoft Windows.\r\n", 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        auto r = winDos(s.args);
        EXPECT_EQ(r.out, s.out);
        EXPECT_EQ(r.code, s.code);
    }
    EXPECT_TRUE(window("Notepad - X.TXT"));
    EXPECT_FALSE(hubRunning());

    // `win run` at the prompt starts it in the session again, and relaying works once more.
    auto started = winDos({"-c", "win run relayhub"});
    EXPECT_EQ(started.code, 0) << started.out;
    waitIdle("RelayHub");
    EXPECT_TRUE(hubRunning());
    auto again = winDos({"check", "notepad", "y.txt"});
    EXPECT_EQ(again.out, kBanner + "RelayHub started notepad\r\n");
    EXPECT_EQ(again.code, 0);
    waitIdle("Notepad - Y.TXT");
}

TEST_F(PromptInSession, HostProgramsGetTheirWordsAsADosUserMeansThem) {
    // Double quotes group a title's words and go; the words are not split at its blank.
    auto menu = winDos({"-c", "win menu RelayHub \"RelayHub &Options...\""});
    EXPECT_EQ(menu.code, 0) << menu.out;
    waitIdle("RelayHub Options");
    EXPECT_TRUE(window("RelayHub Options"));

    // A DOS path on a drive reaches the program as the host path it names.
    auto shot = winDos({"-c", "win shot C:\\SHOT.PNG"});
    EXPECT_EQ(shot.code, 0) << shot.out;
    EXPECT_EQ(files_.read("c/shot.png").substr(0, 4), "\x89PNG");
    EXPECT_FALSE(std::filesystem::exists(files_.c() + "/C:\\SHOT.PNG"));
    auto dir = winDos({"-c", "dir /w *.png"});
    EXPECT_NE(dir.out.find("\r\nSHOT.PNG\r\n"), std::string::npos) << dir.out;

    auto cancel = winDos({"-c", "win click \"RelayHub Options\" Cancel"});
    EXPECT_EQ(cancel.code, 0) << cancel.out;
    waitIdle();
    EXPECT_FALSE(window("RelayHub Options"));
}

TEST_F(PromptInSession, TheHostsProgramsAreNotDosCommandsUnlessPathNamesThem) {
    // The shell's PATH (the tests give /usr/bin:/bin) is not the prompt's: the prompt starts
    // with none, and a name that is no DOS command, no program of the system and in no
    // directory of the prompt's PATH is a bad command, whatever the host has of that name.
    for (const char *line : {"find", "FIND .", "more", "sort", "ls"}) {
        SCOPED_TRACE(line);
        auto r = winDos({"-c", line});
        EXPECT_EQ(r.out, "Bad command or file name\r\n");
        EXPECT_EQ(r.code, 127);
    }
    auto path = winDos({"-c", "path"});
    EXPECT_EQ(path.out, "No Path\r\n");
    // The system's programs, and what the current directory holds, are found all the same.
    auto relaycmd = winDos({"-c", "relaycmd"});
    EXPECT_EQ(relaycmd.out.substr(0, 8), "RELAYCMD") << relaycmd.out;
    // A PATH set at the prompt is searched, host directories included.
    files_.file("c/hostpath.bat", "@path /usr/bin:/bin\r\n@find check.bat\r\n");
    auto found = winDos({"hostpath.bat"});
    EXPECT_EQ(found.out, "check.bat\n");
    EXPECT_EQ(found.code, 0);
}

TEST_F(PromptInSession, EveryPromptHasTheSessionsDrivesAndACurrentDirectoryOfItsOwn) {
    files_.dir("c/Sub Dir");
    files_.file("c/Sub Dir/note.txt", "x");
    writeFile("WIN.INI", "[windows]\r\nload=\r\n");
    auto at = [&](const std::string &where, const std::string &line) {
        return runArgs("win", {"--dir", dir_, "dos", "-c", line}, where, baseEnvironment(dir_));
    };
    // Started in a directory of C:, the prompt is there; another prompt started elsewhere
    // has its own.
    EXPECT_EQ(at(files_.c() + "/Sub Dir", "cd").out, "C:\\SUBDIR~1\r\n");
    EXPECT_EQ(at(files_.c(), "cd").out, "C:\\\r\n");
    // Both see the Windows directory on D: and the system's programs on S:.
    EXPECT_EQ(at(files_.c() + "/Sub Dir", "type d:\\win.ini").out, "[windows]\r\nload=\r\n");
    EXPECT_EQ(at(files_.c(), "if exist s:\\relayhub echo there").out, "there\r\n");
    EXPECT_EQ(at(dir_, "cd").out, "D:\\\r\n");
    // A prompt started on no drive of the session begins at C:\.
    EXPECT_EQ(at("/", "cd").out, "C:\\\r\n");
    // `win status` lists them.
    auto status = runArgs("win", {"--dir", dir_, "status"}, files_.c(), baseEnvironment(dir_));
    EXPECT_NE(status.out.find("    C:  " + files_.c() + "\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("    D:  " + dir_ + "  (the Windows directory)\n"),
              std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("    S:  "), std::string::npos) << status.out;
    auto json = runArgs("win", {"--dir", dir_, "status", "--json"}, files_.c(),
                        baseEnvironment(dir_));
    EXPECT_NE(json.out.find("{\"letter\":\"D\",\"root\":\"" + dir_ + "\",\"role\":\"windows\"}"),
              std::string::npos)
        << json.out;
}

TEST_F(PromptInSession, RelaycmdOpensNotepadWithTheFileItsDosPathNamesFromAnyDirectory) {
    files_.dir("c/sub");
    files_.dir("c/other");
    files_.file("c/sub/file.txt", "text of the file\r\n");
    auto editText = [&](const std::string &title) -> std::string {
        auto w = window(title);
        if (!w) return "(no window " + title + ")";
        auto kids = children(w->hwnd);
        return kids.empty() ? "(no edit field)" : kids.front().title;
    };
    struct Case {
        std::string where;  // the prompt's host directory
        std::string tail;
    } cases[] = {
        {files_.c(), "notepad C:\\SUB\\FILE.TXT"},
        {files_.c() + "/other", "notepad C:\\SUB\\FILE.TXT"},
        {files_.c() + "/sub", "notepad c:\\sub\\file.txt"},
        // Relative to Windows' current directory (C:\, where the session started the task),
        // not to the prompt's.
        {files_.c() + "/other", "notepad SUB\\FILE.TXT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where + ": relaycmd " + c.tail);
        auto r = runArgs("win", {"--dir", dir_, "dos", "-c", "relaycmd " + c.tail}, c.where,
                         baseEnvironment(dir_));
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.code, 0);
        waitIdle("Notepad - FILE.TXT");
        EXPECT_EQ(editText("Notepad - FILE.TXT"), "text of the file\r\n");
        ASSERT_TRUE(menu("Notepad - FILE.TXT", "Close").ok);
        waitIdle();
        ASSERT_FALSE(window("Notepad - FILE.TXT"));
    }
}

TEST_F(PromptInSession, WithoutWindowsTheBatchFileSaysSoToo) {
    // A Windows directory where no session runs: the DOS box is on plain DOS.
    auto r = runDos("command", " /C check notepad", files_.c(), baseEnvironment(files_.win()));
    EXPECT_EQ(r.out, kBanner + "Windows must be runnning to relay program\r\n"
                               "RelayHub is not running\r\n");
    EXPECT_EQ(r.code, 1);
}

TEST_F(PromptInSession, CtrlCAtThePromptAndInAProgramLeavesTheSessionRunning) {
    files_.file("c/waiter", "#!/bin/sh\necho waiting\nread line\n");
    ::chmod((files_.c() + "/waiter").c_str(), 0755);
    Pty p("win", {"--dir", dir_, "dos"}, files_.c(), baseEnvironment(dir_));
    p.waitFor("C:\\>");
    p.send("relaycmd notep");
    p.waitFor("notep");
    p.send("\x03");
    p.waitFor("\nC:\\>");
    p.send("waiter\r");
    p.waitFor("waiting");
    p.send("\x03");
    p.waitFor("\nC:\\>");
    p.send("relaycmd notepad z.txt\r");
    p.waitFor("\nC:\\>");
    p.send("exit\r");
    p.finish();
    waitIdle("Notepad - Z.TXT");
    EXPECT_TRUE(hubRunning());
    EXPECT_FALSE(window("Notepad - NOTEP"));
}

}  // namespace
}  // namespace command_test
