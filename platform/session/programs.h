// The program starter: WinExec (find the file, tell what it is, start it), the instance
// handles, the Windows programs started and not yet connected, the processes the session
// started, and the programs of the session's start, run one after the other.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launch.h"
#include "log.h"
#include "placement.h"
#include "program_output.h"
#include "drive_table.h"
#include "program_search.h"
#include "session.h"
#include "unique_fd.h"

namespace session {

// A Windows program that WinExec started and that has not yet connected.
struct PendingStart {
    std::string token, module, exePath, cmdLine;
    uint16_t hInstance = 0, show = 0;
    pid_t pid = 0;
    uint32_t slot = 0;  // its place in the task table, kept for it until its hello
    std::string dosPath;  // its program's DOS path (see ProgramStarter::programDosPath)
};

// What the starter asks of the tasks that run.
struct RunningTasks {
    std::function<bool(uint16_t hInstance)> instanceInUse;
    // A place in the task table kept for a task on its way (0: the table is full), and its
    // release when the task will not come.
    std::function<uint32_t()> reserveSlot;
    std::function<void(uint32_t slot)> releaseSlot;
};

class ProgramStarter {
  public:
    // watch(fd, true) adds a process descriptor to the session's event loop, (fd, false) takes
    // it out again. A host program runs on the processors the placement gives it.
    ProgramStarter(const Options &opts, Log &log, const Placement &placement, RunningTasks tasks,
                   std::function<void(int, bool)> watch);
    ProgramStarter(const ProgramStarter &) = delete;

    // The DOS path of a program file: its path on the session's drives; a file on no drive is
    // given a name of its own in the root of the system's drive, which WinExec then finds it by
    // (the name of its file, or an alias when a file there or another program has it). The
    // host path itself when the session has no system's drive.
    std::string programDosPath(const std::string &hostPath);
    // The host path of a DOS path given to a program on no drive, if the word is one.
    std::optional<std::string> placedProgram(const std::string &word) const;

    // WinExec: the instance handle of the started program, or the error (0 to 31). Logged.
    uint16_t winExec(const std::string &cmdLine, uint16_t show, const std::string &caller);
    // The next WinExec gives this result and starts nothing.
    void force(uint16_t result) { forced_ = result; }

    // A task that says hello with its token takes its pending start.
    std::optional<PendingStart> claim(const std::string &token);
    // A Windows program's start that no process makes, for a harness that speaks for the task
    // itself (the session's fuzzer): the token its hello takes, as it takes one that WinExec
    // gave; "" when the task table is full.
    std::string expectTask(const std::string &module);
    const std::vector<PendingStart> &pending() const { return pending_; }

    // Whether fd is a descriptor of the starter's that the event loop watches, and what to do
    // when it is ready: a process has ended, or the programs have written output.
    bool owns(int fd) const;
    void ready(int fd);
    // Whether every Windows program started has connected (or ended): connected(pid).
    bool windowsProgramsConnected(const std::function<bool(pid_t)> &connected) const;
    // The show command WinExec gave the host program of this process, which it started and
    // watches; nullopt for a process it did not start (a DOS program run from a terminal).
    std::optional<uint16_t> hostShow(pid_t pid) const;
    // Whether a host program it started (one whose end it watches) is still running.
    bool hostProgramsRunning() const;

    // The programs of the session's start, each started once the one before has reached its
    // message loop: ready() says whether every task has.
    void queue(const std::string &cmdLine, uint16_t show, const std::string &caller);
    bool queued() const { return !queue_.empty(); }
    void startNext(const std::function<bool()> &ready);

    // Ends every process the session started.
    void stopAll();

  private:
    struct Child {
        pid_t pid = 0;
        common::UniqueFd pidfd;
        uint16_t hInstance = 0;
        bool windows = false;
        uint16_t show = 0;  // the show command WinExec was given
    };
    struct Queued {
        std::string cmdLine;
        uint16_t show = 1;
        std::string caller;
    };

    uint16_t newInstance();
    // Where WinExec looks for a program named without a directory, made anew when PATH changes.
    const std::vector<std::string> &searchDirs();
    Launched spawn(const std::string &path, std::vector<std::string> args,
                   const std::string &token, bool hostOnly);
    void addPending(PendingStart p);
    void watchChild(pid_t pid, int pidfd, uint16_t hInstance, bool windows, uint16_t show);

    const Options &opts_;
    dosfs::Drives drives_;  // the session's, at its current directory
    std::string currentDir_;  // the host directory of the session's current DOS directory
    std::map<std::string, std::string> placed_;  // a program's DOS path on the system's drive: host
    Log &log_;
    const Placement &placement_;
    RunningTasks tasks_;
    std::function<void(int, bool)> watch_;
    std::optional<std::vector<std::string>> inherited_;  // the environment programs inherit
    std::optional<std::vector<std::string>> dirs_;       // where WinExec looks, for dirsPath_
    std::string dirsPath_;
    uint16_t nextInstance_ = 0;
    std::optional<uint16_t> forced_;
    std::vector<PendingStart> pending_;
    std::vector<Child> children_;
    std::deque<Queued> queue_;
    Launcher launcher_;
    ProgramKinds kinds_;
    void childEnded(int fd);

    // What started programs get as standard input, and as output and error: the pipe into
    // programs.out.
    common::UniqueFd devNull_;
    ProgramOutput output_;
};

}  // namespace session
