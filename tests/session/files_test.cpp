// DOS paths in a Windows task: its module file, the Windows and system directories, OpenFile
// and the _l calls, profile files and WinExec, on the session's drives.
#include <filesystem>
#include <fstream>

#include "probe_fixture.h"
#include "temp_dir.h"

namespace {

class Files : public testing_session::ProbeTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(c_.str() + "/Sub Dir");
        std::ofstream(c_.str() + "/Sub Dir/Long name.txt") << "long";
        std::ofstream(c_.str() + "/Sub Dir/note.txt") << "note";
        StartOptions o;
        o.drives = {"C=" + c_.str()};
        o.winIni = "[windows]\r\n";
        startSession(o);
    }
    std::string host(const std::string &rel) const { return c_.str() + "/" + rel; }
    static std::string text(const std::string &path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    const testing_support::TempDir c_{"files-test-c"};
};

TEST_F(Files, ATaskSeesItsProgramAndTheDirectoriesAsDosPaths) {
    probe("files", "F");
    EXPECT_EQ(value("F", "module"), "S:\\PROBE");
    EXPECT_EQ(value("F", "windir"), "D:\\");
    EXPECT_EQ(value("F", "sysdir"), "S:\\");
}

TEST_F(Files, OpenFileReadsDosPathsAndSearchesAsWindowsDoes) {
    struct Case {
        std::string name, seen;  // seen: the DOS path and the text, or the error
    } cases[] = {
        {"C:\\SUBDIR~1\\LONGNA~1.TXT", "C:\\SUBDIR~1\\LONGNA~1.TXT long"},
        {"c:\\subdir~1\\note.txt", "C:\\SUBDIR~1\\NOTE.TXT note"},  // any case
        {"SUBDIR~1\\NOTE.TXT", "C:\\SUBDIR~1\\NOTE.TXT note"},      // the current directory
        {"\\SUBDIR~1\\.\\..\\SUBDIR~1\\NOTE.TXT", "C:\\SUBDIR~1\\NOTE.TXT note"},
        {"WIN.INI", "D:\\WIN.INI [windows]"},  // no directory: the Windows directory too
        {"C:\\NOSUCH.TXT", "error 2"},
        {"C:\\NODIR\\NOTE.TXT", "error 3"},
        {"Q:\\NOTE.TXT", "error 15"},
    };
    std::string args;
    for (const auto &c : cases) args += (args.empty() ? "" : " ") + c.name;
    probe("files", "F", args);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(value("F", "arg" + std::to_string(i)), cases[i].seen) << cases[i].name;
}

TEST_F(Files, FilesAndProfilesAreMadeWhereTheirDosPathsSay) {
    probe("files", "F", "+C:\\SUBDIR~1\\MADE.TXT @C:\\SUBDIR~1\\MY.INI +C:\\NODIR\\X.TXT");
    EXPECT_EQ(value("F", "arg0"), "6");
    EXPECT_EQ(text(host("Sub Dir/made.txt")), "made\r\n");
    EXPECT_EQ(value("F", "arg1"), "1");
    EXPECT_EQ(text(host("Sub Dir/my.ini")), "[s]\r\nk=v\r\n");
    EXPECT_EQ(value("F", "arg2"), "cannot make");
    // A profile named without a directory is still the Windows directory's.
    EXPECT_FALSE(std::filesystem::exists(host("MY.INI")));
}

TEST_F(Files, WinExecTakesDosPathsAndGivesAHostProgramTheHostPaths) {
    probe("exec", "E", "S:\\PROBE.EXE files F2");
    EXPECT_GE(std::stoi(value("E", "exec")), 32) << value("E", "exec");
    waitIdle("F2");
    EXPECT_EQ(value("F2", "module"), "S:\\PROBE");
    probe("exec", "E2", "/bin/cp C:\\SUBDIR~1\\NOTE.TXT C:\\SUBDIR~1\\COPY.TXT");
    EXPECT_GE(std::stoi(value("E2", "exec")), 32) << value("E2", "exec");
    waitProgramsEnded();
    EXPECT_EQ(text(host("Sub Dir/copy.txt")), "note");
}

// A host program that a task starts runs in the host directory of the task's current DOS
// directory (C:\ here: the session was started in a directory on no drive), and the words
// that are DOS paths reach it as host paths.
TEST_F(Files, AHostProgramStartedByATaskRunsInTheTasksCurrentDirectory) {
    probe("exec", "E", "/bin/cp SUBDIR~1\\NOTE.TXT copy2.txt");
    EXPECT_GE(std::stoi(value("E", "exec")), 32) << value("E", "exec");
    waitProgramsEnded();
    EXPECT_EQ(text(host("copy2.txt")), "note");
}

// Every task has a DOS path for its own file, however WinExec was given the program: a program
// on no drive gets one in the root of the system's drive (an alias where S: has a file of that
// name already), and WinExec finds it by that path again.
TEST_F(Files, EveryTaskHasADosPathForItsProgramOnADriveOrOnTheSystemsDrive) {
    namespace fs = std::filesystem;
    const testing_support::TempDir elsewhere{"files-test-elsewhere"};
    fs::create_directories(host("apps"));
    fs::copy_file(testing_session::bin("probe"), host("apps/probe"));
    fs::copy_file(testing_session::bin("probe"), elsewhere.str() + "/probe");
    fs::copy_file(testing_session::bin("probe"), elsewhere.str() + "/ToolProgram");
    struct Case {
        std::string cmdLine, name, module, exePath;
    } cases[] = {
        {host("apps/probe"), "OnC", "C:\\APPS\\PROBE", host("apps/probe")},
        {testing_session::bin("probe"), "OnS", "S:\\PROBE", testing_session::bin("probe")},
        {elsewhere.str() + "/probe", "Nowhere", "S:\\PROBE~1", elsewhere.str() + "/probe"},
        {elsewhere.str() + "/ToolProgram", "Nowhere2", "S:\\TOOLPR~1",
         elsewhere.str() + "/ToolProgram"},
        // By the path it was given: the same program again.
        {"s:\\probe~1.exe", "Again", "S:\\PROBE~1", elsewhere.str() + "/probe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmdLine);
        uint16_t h = run(c.cmdLine + " files " + c.name);
        ASSERT_GE(h, 32);
        waitIdle(c.name);
        EXPECT_EQ(value(c.name, "module"), c.module);
        auto t = task(h);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->exePath, c.exePath);
        EXPECT_EQ(t->modulePath, c.module);
    }
    // The log says where the program is as the programs see it, and on the host.
    EXPECT_EQ(logged("winexec", "Windows program PROBE, S:\\PROBE~1 (" + elsewhere.str() +
                                    "/probe)")
                  .size(),
              2u);
}

}  // namespace
