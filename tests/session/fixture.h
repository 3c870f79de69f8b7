// A private session for a test: a temporary directory, the manual clock, the platform's programs
// from the build. It talks to the session as the `win` command does, and checks after each test
// that nothing was left behind that should not be.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "temp_dir.h"
#include "wire.h"

namespace testing_session {

struct ProcessResult {
    std::string out;  // standard output, byte for byte
    int code = -1;    // exit code, or -1 when it did not exit normally
};

// Runs a program of the build (or a path) to its end, with the given arguments and extra
// environment, and returns its output and exit code.
ProcessResult runProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::vector<std::string> &env = {});
// The path of a program of the build.
std::string bin(const std::string &name);
// The DOS path a program of the build has in a session: the system's programs are on S:.
std::string systemDosPath(const std::string &name);

class SessionTest : public ::testing::Test {
  protected:
    struct StartOptions {
        std::string mode = "/3";
        bool debug = false;
        bool manualClock = true;
        std::string heap;           // --heap
        std::string firstInstance;  // --first-instance
        std::string winIni;         // WIN.INI's text, written before the start
        std::vector<std::string> program;
        std::vector<std::string> drives;  // --drive L=DIR each
        // Runs on the fresh session directory before the session starts in it.
        std::function<void(const std::string &dir)> prepare;
    };

    void startSession(const StartOptions &o);
    void startSession() { startSession(StartOptions{}); }
    void TearDown() override;

    // Waits until the session is idle (and, with a title, until such a window exists).
    void waitIdle(const std::string &forTitle = "");
    // Waits until the session is idle and the host programs it started have ended.
    void waitProgramsEnded();
    // Waits until the session has ended by itself (a program ended it); the test's checks at
    // its end are then not made, there being no session left to ask.
    void waitSessionEnded();
    wire::Snapshot::Reply snapshot();
    std::vector<wire::LogEntry> log();
    // Log entries of a kind whose text holds the given piece.
    std::vector<std::string> logged(const std::string &kind, const std::string &piece = "");
    std::optional<wire::WindowSnap> window(const std::string &title);
    std::vector<wire::WindowSnap> windowsOfClass(const std::string &className);
    std::optional<wire::WindowSnap> windowByHandle(uint16_t hwnd);
    std::vector<wire::WindowSnap> children(uint16_t hwnd);
    std::optional<wire::ClipFormatSnap> clipboardFormat(uint16_t format);

    uint16_t run(const std::string &cmdLine, uint16_t show = 1);
    void clock(uint32_t ms);
    void fail(const std::string &what, const std::string &module, uint16_t value = 0);
    wire::ErrorReply menu(const std::string &window, const std::string &item);
    wire::ErrorReply click(const std::string &window, const std::string &control);
    // A click on a window's menu, as the page passes it on: on the item at these positions, or
    // with none outside the menu.
    wire::ErrorReply menuClick(const std::string &window, const std::vector<uint8_t> &positions,
                               bool tracked = false);
    wire::ErrorReply key(const std::string &window, const std::string &key);
    wire::ErrorReply type(const std::string &window, const std::string &text);

    // A DOS program (or the DOS part of a Windows program) run in the session, to its end.
    ProcessResult dos(const std::string &program, const std::vector<std::string> &args = {});
    // The same, with the command tail exactly as typed at a DOS prompt.
    ProcessResult dosTail(const std::string &program, const std::string &tail);

    std::string readFile(const std::string &name);  // a file of the session directory
    void writeFile(const std::string &name, const std::string &text);

    std::string dir_;
    bool expectCleanLog_ = true;  // no invalid free and no refused request in the log
    // Global atoms that may outlive the test (they belong to a program that still runs); any
    // other atom left after the test is a leak.
    std::vector<std::string> keptAtoms_;

  private:
    std::optional<testing_support::TempDir> tmp_;  // dir_, removed with the fixture
    wire::Connection ctl_;
    bool started_ = false;
};

}  // namespace testing_session
