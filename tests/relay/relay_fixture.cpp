/*
 * Drives a test session from outside and reads back what happened in it. BackgroundRun forks a
 * program with its output on a pipe, so a test can act while it runs and collect the result later
 * with finish. The RelayTest helpers keep no state of their own: they ask the session afresh for
 * windows, tasks or log lines, so a test lets it go idle before relying on the answer.
 */
#include "relay_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace relay_test {

std::string dosText(const std::string &text) {
    std::string out;
    for (char c : text) {
        // A CR already in the text stays, so "a\r\nb" becomes "a\r\r\nb".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

BackgroundRun::BackgroundRun(const std::string &program, const std::vector<std::string> &args,
                             const std::string &sessionDir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) < 0) return;
    std::string path = testing_session::bin(program);
    std::string env = "WIN_SESSION=" + sessionDir;
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers lead into argStore, which must not change before execv.
    for (auto &a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        putenv(env.data());
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its write end, or read in finish would never see end of file.
    close(fds[1]);
    out_ = fds[0];
}

BackgroundRun::~BackgroundRun() {
    // Killing first keeps finish from waiting on a program that is still blocked; finish then
    // reaps it.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
    if (out_ >= 0) close(out_);
}

// The output is drained before waitpid, since a child blocked on a full pipe would never end. A
// second call returns a default result, because pid_ is -1 by then.
ProcessResult BackgroundRun::finish() {
    ProcessResult r;
    if (pid_ <= 0) return r;
    char buf[4096];
    for (;;) {
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void RelayTest::startWithHub(StartOptions o) {
    o.program = {"relayhub"};
    startSession(o);
    ASSERT_TRUE(window("RelayHub")) << "RELAYHUB did not come up";
}

wire::WindowSnap RelayTest::hub() {
    auto w = windowsOfClass("RelayWClass");
    EXPECT_EQ(w.size(), 1u);
    return w.empty() ? wire::WindowSnap{} : w[0];
}

bool RelayTest::hubRunning() {
    for (auto &t : snapshot().tasks)
        if (t.module == "RELAYHUB") return true;
    return false;
}

uint16_t RelayTest::hubInstance() {
    for (auto &t : snapshot().tasks)
        if (t.module == "RELAYHUB") return t.hInstance;
    return 0;
}

int RelayTest::exitCode(uint16_t hInstance) {
    char h[8];
    std::snprintf(h, sizeof h, "0x%04X", hInstance);
    const std::string piece = std::string(" of instance ") + h + " ended with exit code ";
    auto lines = logged("process", piece);
    // No line and several lines both give -1. Otherwise atoi reads the digits right after the
    // piece.
    if (lines.size() != 1) return -1;
    return std::atoi(lines[0].c_str() + lines[0].find(piece) + piece.size());
}

std::vector<std::string> RelayTest::hubStarts() {
    std::vector<std::string> out;
    for (auto &e : log())
        if (e.kind == "winexec" && e.text.find("(RELAYHUB)") != std::string::npos)
            out.push_back(e.text);
    return out;
}

uint16_t RelayTest::startCbtest(const std::string &name, const std::string &args) {
    uint16_t h = run("cbtest " + name + (args.empty() ? "" : " " + args));
    EXPECT_GE(h, 32) << "cbtest did not start";
    // Idle means it has come to its first wait: its window is there.
    waitIdle();
    return cbtestWindow(name);
}

uint16_t RelayTest::cbtestWindow(const std::string &name) {
    // The bar is part of the match, so the name "T" does not find a window titled "TOK|".
    for (auto &w : windowsOfClass("CbTestClass"))
        if (w.title.rfind(name + "|", 0) == 0) return w.hwnd;
    ADD_FAILURE() << "no cbtest window " << name;
    return 0;
}

std::string RelayTest::events(const std::string &name) {
    for (auto &w : windowsOfClass("CbTestClass"))
        if (w.title.rfind(name + "|", 0) == 0) return w.title.substr(name.size() + 1);
    ADD_FAILURE() << "no cbtest window " << name;
    return "";
}

void RelayTest::cbtestMenu(const std::string &name, const std::string &item) {
    auto r = menu(std::to_string(cbtestWindow(name)), item);
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
}

}  // namespace relay_test
