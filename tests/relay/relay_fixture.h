// What the end-to-end tests of RELAYHUB and its DOS clients share: a session with RELAYHUB in
// it, the clipboard test program's windows, and DOS clients run in the background for the cases
// where RELAYHUB stops inside the client's close (a message box).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace relay_test {

using testing_session::ProcessResult;
using testing_session::SessionTest;

// RELAYCMD's first two lines.
inline const std::string kBanner = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";
inline const std::string kReport = "RELAYHUB reports - ";

// Formats of the launch request and reply on the clipboard.
constexpr uint16_t kRequestFormat = 512, kReplyFormat = 513;

// A text as the DOS console receives it: every line feed goes out as CR LF.
std::string dosText(const std::string &text);

// A DOS program running in the background, its output collected when it ends.
class BackgroundRun {
  public:
    BackgroundRun(const std::string &program, const std::vector<std::string> &args,
                  const std::string &sessionDir);
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun &) = delete;
    BackgroundRun &operator=(const BackgroundRun &) = delete;
    ProcessResult finish();  // waits for the end
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class RelayTest : public SessionTest {
  protected:
    // A session in 386 enhanced mode with RELAYHUB started and waiting.
    void startWithHub(StartOptions o = {});

    // RELAYHUB's main window.
    wire::WindowSnap hub();
    bool hubRunning();
    // RELAYHUB's instance handle, 0 when it is not running.
    uint16_t hubInstance();
    // The exit code of the process of an instance that has ended, -1 when none is logged.
    int exitCode(uint16_t hInstance);
    // The log lines of WinExec calls made by RELAYHUB.
    std::vector<std::string> hubStarts();

    // The clipboard test program: "cbtest NAME ARGS"; returns its window handle.
    uint16_t startCbtest(const std::string &name, const std::string &args = "");
    // What a cbtest window has recorded (the part of its title after "NAME|").
    std::string events(const std::string &name);
    uint16_t cbtestWindow(const std::string &name);
    // Chooses an item of a cbtest window's system menu and waits until it is handled.
    void cbtestMenu(const std::string &name, const std::string &item);

    ProcessResult relaycmd(const std::vector<std::string> &args) { return dos("relaycmd", args); }
};

}  // namespace relay_test
