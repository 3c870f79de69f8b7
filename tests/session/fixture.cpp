/*
 * Runs programs as child processes with their output captured, and drives a private session for a
 * test. startSession makes the directory, launches the session through `win start` and opens one
 * control connection. The helpers after it mostly turn a call into one request over that
 * connection, or search a fresh snapshot or the log file, so they need a started session. TearDown
 * uses the same connection to look for leftovers and then stops the session. The DOS runners go
 * round the connection and reach the session through WIN_SESSION in the child's environment.
 */
#include "fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>

#include "log_file.h"

extern char **environ;

namespace testing_session {

// A name with a slash is taken as a path and returned as it is, so "/bin/cp" stays "/bin/cp". A
// bare "probe" becomes RELAY_BIN's directory plus "/probe", or the built-in directory's when that
// variable is not set.
std::string bin(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    const char *b = std::getenv("RELAY_BIN");
    return std::string(b ? b : RELAY_BIN_DIR) + "/" + name;
}

namespace {
// Forks and runs path; the child's environment gets `env` on top, and DOS_CMDTAIL names its pid
// when a raw tail is given.
ProcessResult spawnAndWait(const std::string &path, const std::vector<std::string> &args,
                           const std::vector<std::string> &env,
                           const std::optional<std::string> &rawTail) {
    int pipefd[2];
    // Both ends close at the child's exec. The copy that dup2 puts on descriptor 1 does not
    // inherit the flag, so standard output stays open in the program.
    if (pipe2(pipefd, O_CLOEXEC) < 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // putenv keeps the pointer it is given, so each string is a copy that is left allocated
        // until the exec.
        for (auto &e : env) putenv(strdup(e.c_str()));
        if (rawTail) {
            // execv keeps the process id, so the number written here before it is still the
            // program's own afterwards.
            std::string v = "DOS_CMDTAIL=" + std::to_string(getpid()) + ":" + *rawTail;
            putenv(strdup(v.c_str()));
        }
        std::vector<char *> argv;
        // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, which keeps the
        // whole name.
        std::string name = path.substr(path.rfind('/') + 1);
        argv.push_back(name.data());
        // execv wants pointers to writable strings, so the arguments are copied; the copies must
        // outlive argv, which only points into them.
        std::vector<std::string> a = args;
        for (auto &s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffered output
        // that the fork copied from the test process, and the caller sees code 127.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the output.
    close(pipefd[1]);
    ProcessResult r;
    char buf[4096];
    for (;;) {
        ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<size_t>(n));
    }
    close(pipefd[0]);
    int status = 0;
    // Waiting comes after the output is drained: a child that fills the pipe blocks until someone
    // reads, and would never exit if the parent waited first.
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

ProcessResult runProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::vector<std::string> &env) {
    return spawnAndWait(bin(program), args, env, std::nullopt);
}

// Only ASCII letters change, whatever the locale, and no extension is added: "probe" gives
// "S:\PROBE".
std::string systemDosPath(const std::string &name) {
    std::string upper = name;
    for (char &ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return "S:\\" + upper;
}

void SessionTest::startSession(const StartOptions &o) {
    tmp_.emplace("relay-test");
    dir_ = tmp_->str();
    // The order matters: prepare sees a directory without a WIN.INI, and a text in winIni replaces
    // any WIN.INI that prepare wrote.
    if (o.prepare) o.prepare(dir_);
    if (!o.winIni.empty()) writeFile("WIN.INI", o.winIni);
    std::vector<std::string> args{"start", o.mode, "--dir", dir_, "--exit-with",
                                  std::to_string(getpid())};
    if (o.manualClock) args.insert(args.end(), {"--clock", "manual"});
    if (o.debug) args.push_back("--debug");
    if (!o.heap.empty()) args.insert(args.end(), {"--heap", o.heap});
    if (!o.firstInstance.empty()) args.insert(args.end(), {"--first-instance", o.firstInstance});
    for (auto &d : o.drives) args.insert(args.end(), {"--drive", d});
    for (auto &p : o.program) args.push_back(p);
    // This returns only at the end of the output, so whatever `win start` leaves running must not
    // hold on to its standard output.
    auto r = runProgram("win", args);
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.out, "WIN_SESSION=" + dir_ + "\n");
    std::string error;
    ASSERT_TRUE(ctl_.connect(dir_, &error)) << error;
    wire::Hello h;
    h.kind = wire::ClientKind::Control;
    h.pid = static_cast<uint32_t>(getpid());
    ASSERT_TRUE(ctl_.call(h, &error)) << error;
    // From here on TearDown makes its checks and sends Stop. An assertion that fails earlier
    // returns with the flag still false.
    started_ = true;
    waitIdle();
}

void SessionTest::TearDown() {
    if (!started_) return;
    waitIdle();
    auto s = snapshot();
    // Every block that is left belongs to a task that still runs, or to the clipboard.
    for (auto &b : s.blocks) {
        // A clipboard block passes even when the task that allocated it has ended.
        bool owned = b.clipboard;
        for (auto &t : s.tasks)
            if (t.id == b.ownerTask) owned = true;
        EXPECT_TRUE(owned) << "block 0x" << std::hex << b.h << " of " << std::dec << b.size
                           << " bytes left by ended task " << b.ownerTask;
    }
    // Global atoms belong to no task, so a program that adds one and never deletes it leaves it.
    for (auto &a : s.atoms) {
        bool kept = false;
        // Atom names match in any case, so a kept name need not be spelled as the program added
        // it.
        for (auto &name : keptAtoms_)
            if (strcasecmp(name.c_str(), a.name.c_str()) == 0) kept = true;
        EXPECT_TRUE(kept) << "atom 0x" << std::hex << a.atom << " '" << a.name << "' left with "
                          << std::dec << a.refs << " adds";
    }
    if (expectCleanLog_) {
        for (auto &e : log()) {
            EXPECT_NE(e.kind, "fault") << e.text;
            EXPECT_NE(e.kind, "refused") << e.text;
        }
    }
    std::string error;
    ctl_.call(wire::Stop{}, &error);
    // The session ends its programs and removes its socket; wait for it to go.
    char b;
    // Anything still arriving is thrown away; the loop ends when the connection closes, and only
    // then is the directory removed.
    while (ctl_.connected() && read(ctl_.fd(), &b, 1) > 0) {
    }
    ctl_.close();
    tmp_.reset();
}

void SessionTest::waitSessionEnded() {
    // The session ends its programs and closes every connection as it goes.
    char b;
    for (;;) {
        pollfd p{ctl_.fd(), POLLIN, 0};
        if (!ctl_.connected()) break;
        // The limit applies to each wait for data, not to the whole loop. On a timeout started_
        // stays true, so TearDown still checks and stops the session.
        if (poll(&p, 1, 20000) <= 0) {
            ADD_FAILURE() << "the session did not end within 20 s";
            return;
        }
        if (read(ctl_.fd(), &b, 1) <= 0) break;
    }
    ctl_.close();
    started_ = false;
}

void SessionTest::waitIdle(const std::string &forTitle) {
    std::string error;
    auto r = ctl_.call(wire::Wait{forTitle, 20000}, &error);
    // Two failures are told apart: no reply at all, and a reply saying the session did not become
    // idle.
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->ok) << "the session did not become idle" << (forTitle.empty() ? "" : " with a window '" + forTitle + "'");
}

void SessionTest::waitProgramsEnded() {
    std::string error;
    // The final 1 asks the wait to cover the started host programs too.
    auto r = ctl_.call(wire::Wait{"", 20000, 1}, &error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->ok) << "the session's host programs did not end";
}

wire::Snapshot::Reply SessionTest::snapshot() {
    auto r = ctl_.call(wire::Snapshot{});
    EXPECT_TRUE(r);
    // A failed request is recorded, and the test goes on with an empty snapshot, so later lookups
    // find nothing.
    return r ? *r : wire::Snapshot::Reply{};
}

std::vector<wire::LogEntry> SessionTest::log() {
    // A round trip first, so that whatever the session handled before is in the file.
    EXPECT_TRUE(ctl_.call(wire::GetLog{}));
    std::vector<wire::LogEntry> entries;
    std::string error;
    EXPECT_TRUE(wire::readLog(dir_, &entries, &error)) << error;
    return entries;
}

std::vector<std::string> SessionTest::logged(const std::string &kind, const std::string &piece) {
    std::vector<std::string> out;
    for (auto &e : log())
        if (e.kind == kind && e.text.find(piece) != std::string::npos) out.push_back(e.text);
    return out;
}

std::optional<wire::WindowSnap> SessionTest::window(const std::string &title) {
    // The loop binds to a member of the returned temporary, which keeps the whole reply alive
    // until the loop ends. Child windows with the same title are passed over.
    for (auto &w : snapshot().windows)
        if (w.title == title && w.parent == 0) return w;
    return std::nullopt;
}

std::vector<wire::WindowSnap> SessionTest::windowsOfClass(const std::string &className) {
    std::vector<wire::WindowSnap> out;
    for (auto &w : snapshot().windows)
        if (w.className == className) out.push_back(w);
    return out;
}

std::optional<wire::WindowSnap> SessionTest::windowByHandle(uint16_t hwnd) {
    for (auto &w : snapshot().windows)
        if (w.hwnd == hwnd) return w;
    return std::nullopt;
}

std::vector<wire::WindowSnap> SessionTest::children(uint16_t hwnd) {
    std::vector<wire::WindowSnap> out;
    for (auto &w : snapshot().windows)
        if (w.parent == hwnd) out.push_back(w);
    return out;
}

std::optional<wire::ClipFormatSnap> SessionTest::clipboardFormat(uint16_t format) {
    for (auto &f : snapshot().clipboard)
        if (f.format == format) return f;
    return std::nullopt;
}

uint16_t SessionTest::run(const std::string &cmdLine, uint16_t show) {
    auto r = ctl_.call(wire::Run{cmdLine, show});
    EXPECT_TRUE(r);
    // The result is WinExec's: 32 or more is an instance handle, a smaller number an error, such
    // as 2 for a program not found. 0 also stands for no reply.
    return r ? r->h : 0;
}

void SessionTest::clock(uint32_t ms) {
    auto r = ctl_.call(wire::Clock{ms});
    ASSERT_TRUE(r && r->ok);
}

void SessionTest::fail(const std::string &what, const std::string &module, uint16_t value) {
    auto r = ctl_.call(wire::Fail{what, module, value});
    ASSERT_TRUE(r && r->ok) << (r ? r->error : "no reply");
}

wire::ErrorReply SessionTest::menu(const std::string &window, const std::string &item) {
    auto r = ctl_.call(wire::Menu{window, item});
    // Nothing is asserted here, so a test can expect a refusal; a lost connection looks like one,
    // with the text "no reply".
    return r ? *r : wire::ErrorReply{0, "no reply"};
}

wire::ErrorReply SessionTest::menuClick(const std::string &window,
                                        const std::vector<uint8_t> &positions, bool tracked) {
    auto r = ctl_.call(wire::MenuClick{window, positions, static_cast<uint8_t>(tracked)});
    return r ? *r : wire::ErrorReply{0, "no reply"};
}

wire::ErrorReply SessionTest::click(const std::string &window, const std::string &control) {
    auto r = ctl_.call(wire::Click{window, control});
    return r ? *r : wire::ErrorReply{0, "no reply"};
}

wire::ErrorReply SessionTest::key(const std::string &window, const std::string &k) {
    auto r = ctl_.call(wire::Key{window, k});
    return r ? *r : wire::ErrorReply{0, "no reply"};
}

wire::ErrorReply SessionTest::type(const std::string &window, const std::string &text) {
    auto r = ctl_.call(wire::Type{window, text});
    return r ? *r : wire::ErrorReply{0, "no reply"};
}

ProcessResult SessionTest::dos(const std::string &program, const std::vector<std::string> &args) {
    return spawnAndWait(bin(program), args, {"WIN_SESSION=" + dir_}, std::nullopt);
}

ProcessResult SessionTest::dosTail(const std::string &program, const std::string &tail) {
    // The argument list stays empty; the tail travels in DOS_CMDTAIL, so its blanks and quotes
    // arrive unsplit.
    return spawnAndWait(bin(program), {}, {"WIN_SESSION=" + dir_}, tail);
}

std::string SessionTest::readFile(const std::string &name) {
    // Binary mode keeps "\r\n" as written. A file that does not exist reads as an empty string.
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void SessionTest::writeFile(const std::string &name, const std::string &text) {
    std::ofstream f(dir_ + "/" + name, std::ios::binary);
    f << text;
}

}  // namespace testing_session
