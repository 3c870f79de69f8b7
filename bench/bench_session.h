// What the benchmarks share: a private session booted with the build's `win` command (real
// clock), a control link to it, and starting a process and waiting for its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "wire.h"

namespace bench {

// The path of a program of the build: RELAY_BIN, else the directory the build put it in.
std::string bin(const std::string &name);

struct Spawned {
    int code = -1;                     // exit code, -1 when the process did not exit normally
    std::string out;                   // standard output, when it was asked for
    std::chrono::nanoseconds wall{0};  // from just before the start to just after the reap
};

// Starts path with args (argv[0] is its base name) and the environment of this process with
// extraEnv on top (NAME=VALUE replaces NAME, a bare NAME removes it), with standard input from
// /dev/null and standard output to /dev/null, or captured when capture is set, in workDir (empty:
// this process's). Waits for its end. A process that cannot be started is thrown as
// std::runtime_error.
Spawned spawnAndWait(const std::string &path, const std::vector<std::string> &args,
                     const std::vector<std::string> &extraEnv = {}, bool capture = false,
                     const std::string &workDir = "");

// A session of its own in a temporary directory, started with
// `win start MODE --dir DIR --exit-with <this pid> [PROGRAM...]` and stopped with
// `win stop --dir DIR` when it goes; the directory is removed with it. The session's current
// directory is DIR, so that WinExec's search for a program does not depend on what the
// directory the benchmark was run from holds. Failures are thrown as
// std::runtime_error with what went wrong.
class Session {
  public:
    explicit Session(const std::vector<std::string> &program = {}, const std::string &mode = "/3");
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const std::string &dir() const { return dir_; }
    // "WIN_SESSION=DIR", for the environment of a DOS program.
    std::string envEntry() const { return "WIN_SESSION=" + dir_; }

    // Waits (up to the time-out) until the session is idle and, with a title, until a top-level
    // window with that title exists; throws when it does not happen.
    void waitIdle(const std::string &forTitle = "", uint32_t timeoutMs = 20000);
    // Waits until the session is idle and every host program it started has ended: what one
    // measured run set going is over before the next is timed.
    void waitQuiet(uint32_t timeoutMs = 20000);
    // The handle of the top-level window with this title; throws when there is none.
    uint16_t windowHandle(const std::string &title);
    // WinExec from the session, as `win run` does; throws when the result is an error (< 32).
    uint16_t run(const std::string &cmdLine);
    // What the session holds now (tasks, windows, clipboard, heap, atoms); throws on failure.
    wire::Snapshot::Reply snapshot();
    // Lines of the session's log of a kind ("fault", "refused", ...), for error messages.
    std::vector<std::string> logged(const std::string &kind);

  private:
    std::string dir_;
    wire::Connection ctl_;
};

}  // namespace bench
