// Running the command interpreter as a user does: with a command tail and standard input from
// a pipe, or at a pseudo-terminal, keys typed and the screen's bytes read back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace command_test {

struct Result {
    std::string out;  // standard output and standard error, byte for byte
    int code = -1;    // exit code, -1 when it did not exit normally
};

// A fresh directory tree of the test's own, removed at the end: c/ is where the interpreter
// starts (its drive C:), win/ stands for the Windows directory (its drive D:).
class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    const std::string &root() const { return root_; }
    std::string c() const { return root_ + "/c"; }
    std::string win() const { return root_ + "/win"; }
    // Writes a file (relative to root) and gives it a fixed time stamp, 2026-03-04 15:06 UTC.
    void file(const std::string &rel, const std::string &text);
    void dir(const std::string &rel);
    std::string read(const std::string &rel) const;

  private:
    testing_support::TempDir dir_{"command-test"};
    std::string root_ = dir_.str();
};

// The environment the tests give the interpreter: a known PATH, the time zone UTC.
std::vector<std::string> baseEnvironment(const std::string &windowsDir);

// Runs a program of the build (its DOS run time given `tail` as the raw command tail) in
// `cwd`, with `env` as its whole environment and `input` as its standard input.
Result runDos(const std::string &program, const std::string &tail, const std::string &cwd,
              const std::vector<std::string> &env, const std::string &input = "");
// Runs a program of the build with these arguments (no raw tail) in `cwd`.
Result runArgs(const std::string &program, const std::vector<std::string> &args,
               const std::string &cwd, const std::vector<std::string> &env);

// A program running at a pseudo-terminal of its own (a new terminal session).
class Pty {
  public:
    Pty(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
        const std::vector<std::string> &env);
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    void send(const std::string &keys);
    // Reads until `text` has appeared after what earlier waits consumed; gives what was read
    // up to and including it. Fails the test (and gives what came) when it does not appear
    // within 20 s or the program ends first.
    std::string waitFor(const std::string &text);
    // Types `command` at the prompt once the prompt edits its line (the terminal is in the line
    // editor's mode), then waits until what it runs reads the terminal a line at a time with
    // Ctrl-Z as a character (COPY CON), so that the keys sent next meet that mode. Fails the
    // test when either does not come within 20 s.
    void runTillLineMode(const std::string &command);
    // Waits for the program's end; its exit code, -1 when a signal ended it.
    int finish();
    pid_t pid() const { return pid_; }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string pending_;
};

}  // namespace command_test
