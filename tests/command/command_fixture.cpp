/*
 * Starts the built programs as child processes and gives back what they print. Over pipes a run is
 * one call: it forks, feeds the whole input, reads the output to its end and then reaps the child.
 * At a pseudo-terminal the child stays alive between calls, so a test alternates between sending
 * keys and waiting for text, and pending_ carries output that no wait has consumed yet. In both
 * ways a child that cannot enter its directory exits with 125, and one that cannot be executed
 * exits with 127.
 */
#include "command_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace command_test {

namespace {

// RELAY_BIN in the test's own environment takes precedence over the directory compiled in.
std::string bin(const std::string &name) {
    const char *b = std::getenv("RELAY_BIN");
    return std::string(b ? b : RELAY_BIN_DIR) + "/" + name;
}

// The result points into the strings themselves, so they must outlive it and stay unchanged while
// it is used. The null at the end is what execve needs to find the end of the list.
std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (auto &s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Scratch::Scratch() {
    std::filesystem::create_directory(c());
    std::filesystem::create_directory(win());
}

Scratch::~Scratch() = default;

// The stream does not create directories: a file below a new subdirectory needs dir() called
// first.
void Scratch::file(const std::string &rel, const std::string &text) {
    std::string path = root_ + "/" + rel;
    std::ofstream(path, std::ios::binary) << text;
    timespec times[2] = {{1772636760, 0}, {1772636760, 0}};  // 2026-03-04 15:06:00 UTC
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Just the last directory of the path gets the fixed time, not parents created on the way. Adding
// an entry to it later moves its time again.
void Scratch::dir(const std::string &rel) {
    std::string path = root_ + "/" + rel;
    std::filesystem::create_directories(path);
    timespec times[2] = {{1772636760, 0}, {1772636760, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A missing file reads as an empty string, just as an empty file does, so a test that must tell
// them apart has to check for existence too.
std::string Scratch::read(const std::string &rel) const {
    std::ifstream f(root_ + "/" + rel, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> baseEnvironment(const std::string &windowsDir) {
    return {"PATH=/usr/bin:/bin", "TZ=UTC", "WIN_SESSION=" + windowsDir};
}

namespace {

Result run(const std::string &program, const std::vector<std::string> &args,
           const std::optional<std::string> &tail, const std::string &cwd,
           const std::vector<std::string> &env, const std::string &input) {
    int out[2], in[2];
    // The close-on-exec flag drops the child's original pipe ends at execve, while the dup2 copies
    // on 0, 1 and 2 stay open. Without it the program would hold a write end of its own input and
    // never see that input end.
    if (::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(in, O_CLOEXEC) < 0) return {};
    std::string path = bin(program);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // The tail is tagged with the process id, which is known only after the fork and stays the
        // same through execve. For process 4321 and the tail " /C date" the entry is
        // "DOS_CMDTAIL=4321: /C date".
        std::vector<std::string> e = env;
        if (tail) e.push_back("DOS_CMDTAIL=" + std::to_string(::getpid()) + ":" + *tail);
        std::vector<std::string> a{program};
        a.insert(a.end(), args.begin(), args.end());
        if (::chdir(cwd.c_str()) != 0) ::_exit(125);
        ::execve(path.c_str(), pointers(a).data(), pointers(e).data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    // The input is small: it fits the pipe, so it is written before the output is read. A
    // program that ends without reading it must not take the test down with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    Result r;
    char buf[4096];
    // The output is drained before waitpid, because a child blocked on a full pipe would never
    // exit. The end comes when the last holder of the write end closes it, so programs the child
    // started with this output are waited for as well.
    for (;;) {
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

Result runDos(const std::string &program, const std::string &tail, const std::string &cwd,
              const std::vector<std::string> &env, const std::string &input) {
    return run(program, {}, tail, cwd, env, input);
}

Result runArgs(const std::string &program, const std::vector<std::string> &args,
               const std::string &cwd, const std::vector<std::string> &env) {
    // nullopt leaves DOS_CMDTAIL out of the environment, whereas an empty tail given to runDos
    // still sets it.
    return run(program, args, std::nullopt, cwd, env, "");
}

Pty::Pty(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
         const std::vector<std::string> &env) {
    // A bare name means a program of the build; a name with a slash is used as the path it is.
    std::string path = program.find('/') == std::string::npos ? bin(program) : program;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        std::vector<std::string> e = env;
        e.push_back("TERM=vt100");
        std::vector<std::string> a{program};
        a.insert(a.end(), args.begin(), args.end());
        if (::chdir(cwd.c_str()) != 0) ::_exit(125);
        ::execve(path.c_str(), pointers(a).data(), pointers(e).data());
        ::_exit(127);
    }
}

Pty::~Pty() {
    // After a successful finish() pid_ is -1, so a process id that has been reaped, and may be in
    // use again, is not killed.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void Pty::send(const std::string &keys) {
    (void)!::write(master_, keys.data(), keys.size());
}

std::string Pty::waitFor(const std::string &text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Looks at what is already held before reading, since one read may bring the text of
        // several waits. With "ab>cd" pending, waiting for ">" gives "ab>" and leaves "cd" for the
        // next call.
        auto at = pending_.find(text);
        if (at != std::string::npos) {
            std::string got = pending_.substr(0, at + text.size());
            pending_.erase(0, at + text.size());
            return got;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above decides
        // whether to stop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;  // the program ended: the terminal has no writer left
        pending_.append(buf, static_cast<std::size_t>(n));
    }
    ADD_FAILURE() << "did not see \"" << text << "\"; the terminal showed:\n" << pending_;
    std::string got = pending_;
    pending_.clear();
    return got;
}

void Pty::runTillLineMode(const std::string &command) {
    // The terminal's modes are the slave's; the change of a mode gives no event to wait for,
    // so the modes are looked at until they are there, giving the processor away in between.
    int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0) << "cannot open the terminal: " << std::strerror(errno);
    // Line mode requires the suspend character to be disabled besides ICANON being set. ICANON
    // alone would also match a terminal still in its ordinary mode, where Ctrl-Z raises a signal
    // instead of arriving as a character.
    auto waitForMode = [&](bool lines, const char *what) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        termios t{};
        for (;;) {
            if (::tcgetattr(slave, &t) == 0 &&
                (lines ? (t.c_lflag & ICANON) && t.c_cc[VSUSP] == _POSIX_VDISABLE
                       : !(t.c_lflag & ICANON)))
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "the terminal did not come to " << what;
                return;
            }
            ::sched_yield();
        }
    };
    // The prompt is shown a moment before the editor takes the terminal: what comes in that
    // moment is read whole lines at a time too, but by the prompt.
    waitForMode(false, "the line editor's mode");
    send(command);
    waitForMode(true, "reading lines with Ctrl-Z as a key");
    ::close(slave);
}

int Pty::finish() {
    int status = 0;
    // Blocks without a time limit until the program ends. Clearing pid_ afterwards tells the
    // destructor that there is nothing left to kill or reap.
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace command_test
