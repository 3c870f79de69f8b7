// The `win` command as a user meets it: the real program, run with a temporary directory for
// its sessions (the default directory too, through XDG_RUNTIME_DIR), and no WIN_SESSION from
// the environment of the test.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "control.h"
#include "session_dir.h"
#include "temp_dir.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char **environ;

namespace {

// The code also stays -1 when the pipes or the program could not be started, so a test that
// expects 0, 1 or 2 fails in those cases too.
struct Result {
    std::string out, err;
    int code = -1;  // exit code; -1 when it did not exit normally
};

std::string binDir() {
    const char *bin = std::getenv("RELAY_BIN");
    return bin ? bin : RELAY_BIN_DIR;
}

std::string winPath() { return binDir() + "/win"; }

// Runs program with args; its environment is the test's without WIN_SESSION and
// XDG_RUNTIME_DIR, then env on top. With a uid, the program runs as that user (and its group).
// onOutput, when given, is called with the whole standard output each time more of it came.
Result runProcess(const std::string &program, const std::vector<std::string> &args,
                  const std::vector<std::string> &env, uid_t uid = static_cast<uid_t>(-1),
                  const std::function<void(const std::string &)> &onOutput = {}) {
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        std::string_view s(*e);
        if (!s.starts_with("WIN_SESSION=") && !s.starts_with("XDG_RUNTIME_DIR="))
            envStrings.emplace_back(s);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char *> envp, argv{const_cast<char *>(program.c_str())};
    for (auto &s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto &s : a) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    pid_t pid = -1;
    int rc = 0;
    if (uid == static_cast<uid_t>(-1)) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
    } else {
        pid = ::fork();
        if (pid == 0) {
            int in = ::open("/dev/null", O_RDONLY);
            if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0 ||
                ::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(127);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        rc = pid > 0 ? 0 : errno;
    }
    ::close(out[1]);
    ::close(err[1]);
    Result r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *into[2] = {&r.out, &r.err};
    for (int open = 2; rc == 0 && open > 0;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
                if (i == 0 && onOutput) onOutput(r.out);
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    if (rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.code = WEXITSTATUS(status);
    return r;
}

bool has(const std::string &text, const std::string &piece) {
    return text.find(piece) != std::string::npos;
}

// The process of the session in dir, as its socket's peer credentials name it.
pid_t sessionPid(const std::string &dir) {
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/socket", dir.c_str());
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        cred.pid = -1;
    ::close(fd);
    return cred.pid;
}

// Stops the process and returns once it is stopped: a reply on its way would otherwise still
// be sent.
bool stopProcess(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    while (wincmd::processState(pid) != 'T')
        if (wincmd::processState(pid) == 0) return false;
        else sched_yield();
    return true;
}

// Kills the process and returns once it has ended.
bool killProcess(pid_t pid) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 || ::kill(pid, SIGKILL) != 0) return false;
    pollfd p{fd, POLLIN, 0};
    bool ended = ::poll(&p, 1, -1) == 1;
    ::close(fd);
    return ended;
}

class WinCommand : public ::testing::Test {
  protected:
    ~WinCommand() override {
        for (const auto &d : started_) win({"--dir", d, "stop"});
    }

    // `win` with the default session directory inside the test's directory.
    Result win(const std::vector<std::string> &args, const std::vector<std::string> &env = {}) {
        std::vector<std::string> all{"XDG_RUNTIME_DIR=" + tmp_.str()};
        all.insert(all.end(), env.begin(), env.end());
        return runProcess(winPath(), args, all);
    }
    // `win start` of a session that ends with the test at the latest.
    Result start(std::vector<std::string> args, const std::vector<std::string> &env = {}) {
        // The added words go in front because the caller's may end in a program with its
        // arguments, and options after those would be the program's. {"--dir", d, "notepad"}
        // becomes start --clock manual --exit-with PID --dir d notepad.
        args.insert(args.begin(), {"start", "--clock", "manual", "--exit-with",
                                   std::to_string(::getpid())});
        Result r = win(args, env);
        if (r.code == 0) started_.push_back(r.out.substr(r.out.find('=') + 1));
        return r;
    }
    std::string dir(const std::string &name) const { return tmp_ / name; }

    // Members are initialised in the order declared, so tmp_ has to stand before defaultDir_,
    // which is built from its path.
    const testing_support::TempDir tmp_{"win_command_test"};
    const std::string defaultDir_ = tmp_ / "win-session";
    std::vector<std::string> started_;
};

// No call here gives --dir or WIN_SESSION, so start, status, wait and stop each have to arrive at
// the same directory by themselves. The last status shows that stop ended the session, and that
// its message names the directory and the ways to choose another.
TEST_F(WinCommand, EveryVerbUsesTheSameDefaultDirectory) {
    Result r = start({});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "WIN_SESSION=" + defaultDir_ + "\n");
    r = win({"status"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, defaultDir_)) << r.out;
    EXPECT_EQ(win({"wait"}).code, 0);
    r = win({"stop"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = win({"status"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "win status: no session in " + defaultDir_ +
                         " (the default directory): start one with `win start`, or set "
                         "WIN_SESSION or give --dir\n");
}

TEST_F(WinCommand, WinSessionNamesTheSessionOfStartAndOfTheOtherVerbs) {
    const std::string named = dir("named");
    Result r = start({}, {"WIN_SESSION=" + named});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "WIN_SESSION=" + named + "\n");
    EXPECT_EQ(win({"status"}, {"WIN_SESSION=" + named}).code, 0);
    // Without the variable the verb looks in the default directory, where nothing was started,
    // although the named session still runs.
    r = win({"status"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "no session in " + defaultDir_)) << r.err;
    // An empty WIN_SESSION is no name.
    r = win({"status"}, {"WIN_SESSION="});
    EXPECT_TRUE(has(r.err, "no session in " + defaultDir_)) << r.err;
}

TEST_F(WinCommand, TheSessionLineSurvivesTheShellWhateverTheDirectoryIsCalled) {
    for (std::string name : {"plain", "with blank", "it's", "$HOME and `x`", "~tilde"}) {
        const std::string d = dir(name);
        Result r = start({"--dir", d});
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        ASSERT_EQ(r.out.back(), '\n');
        // The line reaches the shell as $1 and is evaluated there as a user's shell would do it.
        // printf %s adds no newline, so the output must equal the directory byte for byte. A
        // missing quote would show as a split word, an expanded $HOME or a command run from the
        // backquotes.
        Result shell = runProcess("/bin/sh",
                                  {"-c", "eval \"export $1\"; printf %s \"$WIN_SESSION\"", "sh",
                                   r.out.substr(0, r.out.size() - 1)},
                                  {});
        EXPECT_EQ(shell.out, d) << r.out;
        // Stopping in each round keeps the sessions of the five names from piling up.
        EXPECT_EQ(win({"--dir", d, "stop"}).code, 0);
    }
}

TEST_F(WinCommand, AStartOverARunningSessionFailsAndLeavesItRunning) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    Result r = start({"--dir", d});
    EXPECT_EQ(r.code, 1);
    // Standard output has to stay empty on failure, since a caller evaluates it as an assignment.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(has(r.err, "a session is already running in " + d)) << r.err;
    // The first session must still answer after the refused start.
    EXPECT_EQ(win({"--dir", d, "status"}).code, 0);
}

TEST_F(WinCommand, AProgramThatDoesNotStartFailsTheStart) {
    const std::string d = dir("s");
    Result r = start({"--dir", d, "nosuchprog", "arg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "") << "no WIN_SESSION for a session without its program";
    EXPECT_EQ(r.err, "win start: nosuchprog did not start: file not found (WinExec error 2); "
                     "stopped the session in " + d + "\n");
    // The session itself had come up before the program failed, so start has to take it down
    // again.
    EXPECT_EQ(win({"--dir", d, "status"}).code, 1) << "the session was stopped";
}

// A session that cannot start leaves nothing in its directory that a DOS program or the next
// `win` would take for a session: no socket, and no mode file.
TEST_F(WinCommand, AStartThatFailsLeavesNoSocketAndNoModeFile) {
    const std::string d = dir("s");
    // A child that has exited and been waited for gives a process number with no process behind
    // it. _exit leaves out the exit handlers and buffered output the child inherited from the
    // test.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // This goes through win and not start, which would put in an --exit-with of its own naming the
    // live test process.
    Result r = win({"start", "--dir", d, "--exit-with", std::to_string(gone)});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "no process " + std::to_string(gone) + " to exit with")) << r.err;
    EXPECT_NE(access((d + "/socket").c_str(), F_OK), 0);
    EXPECT_NE(access((d + "/mode").c_str(), F_OK), 0);
}

TEST_F(WinCommand, RunSaysWhatFailedAndExitsNonZero) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    Result r = win({"--dir", d, "run", "nosuch", "README.md"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "win run: nosuch did not start: file not found (WinExec error 2)\n");

    // Sets the result of the next program start to 11, so that true, which can be run, fails once
    // with an error that is hard to bring about otherwise.
    ASSERT_EQ(win({"--dir", d, "fail", "winexec", "11"}).code, 0);
    r = win({"--dir", d, "run", "true"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "win run: true did not start: not a program (invalid executable file) "
                     "(WinExec error 11)\n");

    r = win({"--dir", d, "run", "true"});  // the forced result was used up
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("0x")) << r.out;
}

// A program whose exec fails is no start: a script whose interpreter is missing.
TEST_F(WinCommand, AProgramWhoseExecFailsIsNotStartedForRunNorForStart) {
    const std::string script = dir("nointerp");
    {
        std::FILE *f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("#!/nonexistent/interp\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const std::string failed =
        script + " did not start: file not found (WinExec error 2)";

    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    Result r = win({"--dir", d, "run", script});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "win run: " + failed + "\n");

    const std::string other = dir("t");
    r = start({"--dir", other, script});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "win start: " + failed + "; stopped the session in " + other + "\n");
    EXPECT_EQ(win({"--dir", other, "status"}).code, 1) << "the session was stopped";
}

TEST_F(WinCommand, BadArgumentsAreUsageErrors) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string error;  // the first line of standard error
    };
    const Case cases[] = {
        {{"key", "Main", "F1"},
         "win key: unknown key 'F1' (Enter, Escape, Tab, Space, Backspace, Delete, Insert, Home, "
         "End, PageUp, PageDown, Left, Right, Up, Down, F3, F4, F5, F10, Alt, a letter or a "
         "digit, each with Shift+, Ctrl+ or Alt+ before it as wanted)"},
        {{"key", "Main", "Shift+"}, "win key: unknown key 'Shift+' (Enter, Escape, Tab, Space, "
                                    "Backspace, Delete, Insert, Home, End, PageUp, PageDown, Left, "
                                    "Right, Up, Down, F3, F4, F5, F10, Alt, a letter or a digit, "
                                    "each with Shift+, Ctrl+ or Alt+ before it as wanted)"},
        {{"fail", "alloc", "NOSUCH"}, "win fail: no task of module 'NOSUCH' runs in the session"},
        {{"fail", "lock", "nosuch"}, "win fail: no task of module 'nosuch' runs in the session"},
        {{"fail", "explode", "x"}, "win fail: takes alloc, lock or winexec, not 'explode'"},
        {{"fail", "winexec", "0x10000"},
         "win fail: winexec takes a result from 0 to 0xFFFF, not '0x10000'"},
        {{"menu", "Main"}, "win menu: takes WINDOW ITEM, not 1 word"},
        {{"type", "Main"}, "win type: takes WINDOW TEXT, not 1 word"},
        {{"clock", "soon"}, "win clock: takes +MS, the milliseconds to move on, not 'soon'"},
        {{"wait", "--timeout", "1s"}, "win wait: --timeout takes milliseconds, not '1s'"},
        {{"wait", "--for"}, "win wait: --for needs a value (TITLE)"},
        {{"status", "--bogus"}, "win status: unknown option '--bogus'"},
        {{"stop", "now"}, "win stop: takes no words, not 1 word"},
        {{"start", "--heap", "lots"},
         "win start: --heap takes a size in bytes from 1 to 4294967295 (K and M allowed), not "
         "'lots'"},
        {{"frobnicate"}, "win: unknown verb 'frobnicate'"},
        {{"spy", "--message", "WM_NOSUCH"},
         "win spy: unknown message 'WM_NOSUCH' (a name such as WM_COMMAND or WM_USER+1, a number, "
         "or WinExec)"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"--dir", d};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = win(args);
        EXPECT_EQ(r.code, 2) << c.error << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error);
        EXPECT_TRUE(has(r.err, "\nusage: win ")) << r.err;
    }
}

TEST_F(WinCommand, EveryVerbTakesHelp) {
    Result all = win({"--help"});
    ASSERT_EQ(all.code, 0);
    std::vector<std::string> verbs;
    // Takes the verbs from the help text, so a new verb is tested without a change here. At "win
    // start [" the search stops at "win " and the word up to the next blank, start, is the verb.
    for (size_t at = 0; (at = all.out.find("win ", at)) != std::string::npos; at += 4) {
        // A "win " that ends a longer word or begins a later line is not counted.
        if (at > 0 && all.out[at - 1] != ' ') continue;
        std::string verb = all.out.substr(at + 4, all.out.find(' ', at + 4) - at - 4);
        // Placeholders and options after "win " do not begin with a letter and are left out, as
        // are repeated verbs. The cast is needed because isalpha is undefined for negative char
        // values.
        if (!verb.empty() && std::isalpha(static_cast<unsigned char>(verb[0])) &&
            std::find(verbs.begin(), verbs.end(), verb) == verbs.end())
            verbs.push_back(verb);
    }
    // If the search above found nothing, the loop below would pass without testing a verb, so a
    // few known ones must be there.
    for (std::string expected : {"start", "stop", "wait", "run", "menu", "fail", "dos"})
        EXPECT_NE(std::find(verbs.begin(), verbs.end(), expected), verbs.end()) << expected;
    for (const std::string &verb : verbs) {
        Result r = win({verb, "--help"});
        EXPECT_EQ(r.code, 0) << verb << ": " << r.err;
        EXPECT_TRUE(r.out.starts_with("usage: win " + verb + " ")) << r.out;
        EXPECT_TRUE(has(r.out, "--dir DIR")) << r.out;
        EXPECT_EQ(r.err, "") << verb;
    }
}

TEST_F(WinCommand, MenuWithoutTheItemListsTheItemsThere) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d, "notepad"}).code, 0);
    ASSERT_EQ(win({"--dir", d, "wait"}).code, 0);
    Result r = win({"--dir", d, "menu", "Notepad - (Untitled)", "Frobnicate"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("win menu: no item 'Frobnicate'")) << r.err;
    // A normal window cannot be restored: its Restore is grey.
    EXPECT_TRUE(has(r.err, "; its items are \"&Restore\" (grayed), \"&Move\", ")) << r.err;
    EXPECT_TRUE(has(r.err, ", \"&Close\", \"S&witch To...\"\n")) << r.err;
}

TEST_F(WinCommand, WaitThatTimesOutSaysWhatItWaitedFor) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    Result r = win({"--dir", d, "wait", "--for", "No Such Window", "--timeout", "50"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "win wait: timed out after 50 ms waiting for a window titled "
                     "'No Such Window' and idle: no window of that title appeared\n");
}

// A stopped session answers nothing: every verb that asks it says so within its bound, and
// which process to let go on; what needs no answer (the log) still works, and once the
// session goes on, so does everything.
TEST_F(WinCommand, AStoppedSessionIsSaidNotToAnswer) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    const pid_t pid = sessionPid(d);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(stopProcess(pid));
    const std::string stopped = "; its process " + std::to_string(pid) + " is stopped (`kill -CONT " +
                                std::to_string(pid) + "` lets it go on)\n";
    const std::vector<std::string> verbs[] = {
        {"status"}, {"stop"}, {"wait"}, {"wait", "--timeout", "0"}, {"run", "true"}, {"screen"},
        {"clipboard"}, {"menu", "Program Manager", "Close"}, {"clock", "+1"}, {"spy"},
        {"dos", "-c", "ver"},
    };
    for (const auto &verb : verbs) {
        std::vector<std::string> args{"--dir", d};
        args.insert(args.end(), verb.begin(), verb.end());
        Result r = win(args, {"WIN_ANSWER_TIMEOUT_MS=200"});
        EXPECT_EQ(r.code, 1) << verb[0];
        EXPECT_EQ(r.err, "win " + verb[0] + ": the session in " + d +
                             " does not answer (waited 0.2 s)" + stopped);
    }
    // A DOS program's machine joins the session with the same bound, and ends with the same
    // words rather than hang.
    Result dos = runProcess(binDir() + "/relaycmd", {"notepad"},
                            {"WIN_SESSION=" + d, "WIN_ANSWER_TIMEOUT_MS=200"});
    EXPECT_EQ(dos.code, 1);
    EXPECT_EQ(dos.err, "the session in " + d + " does not answer (waited 0.2 s)\n");

    // Connections it does not take fill its backlog; a connect then waits for room, as long as
    // the bound (with no link, nothing names the session's process).
    std::vector<int> waiting;
    for (int full = 0; !full && waiting.size() < 10000;) {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/socket", d.c_str());
        full = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 && errno == EAGAIN;
        waiting.push_back(fd);
    }
    Result full = win({"--dir", d, "status"}, {"WIN_ANSWER_TIMEOUT_MS=200"});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "win status: the session in " + d + " does not answer (waited 0.2 s)\n");
    for (int fd : waiting) ::close(fd);

    EXPECT_EQ(win({"--dir", d, "log"}).code, 0) << "the log is a file";
    Result bad = win({"--dir", d, "status"}, {"WIN_ANSWER_TIMEOUT_MS=soon"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "win status: WIN_ANSWER_TIMEOUT_MS takes milliseconds from 1 to 3600000, "
                       "not 'soon'\n");

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    Result r = win({"--dir", d, "status"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(win({"--dir", d, "stop"}).code, 0);
}

// A spy listens as long as the session is there, however long it stays silent, and ends when
// the session ends.
TEST_F(WinCommand, ASpyOutlivesTheBoundAndEndsWithTheSession) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    const pid_t pid = sessionPid(d);
    bool ran = false, killed = false;
    // Between its start and the WinExec it is told of, a whole `win run` starts: far longer
    // than the bound of a millisecond.
    Result spy = runProcess(winPath(), {"--dir", d, "spy"}, {"WIN_ANSWER_TIMEOUT_MS=1"},
                            static_cast<uid_t>(-1), [&](const std::string &out) {
                                if (!ran && has(out, "spying on the session in " + d + "\n")) {
                                    ran = true;
                                    win({"--dir", d, "run", "true"});
                                }
                                if (!killed && has(out, "WinExec \"true\"")) {
                                    killed = true;
                                    killProcess(pid);
                                }
                            });
    EXPECT_TRUE(killed) << spy.out << spy.err;
    EXPECT_EQ(spy.code, 0);
    EXPECT_EQ(spy.err, "win spy: the session has ended\n");
}

// A session that was killed leaves its socket behind; following its log ends all the same.
TEST_F(WinCommand, FollowingTheLogOfAKilledSessionEnds) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    ASSERT_TRUE(killProcess(sessionPid(d)));
    Result r = win({"--dir", d, "log", "--follow"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, " session ")) << r.out;
}

// Another user's session refuses this one at its socket; that is what `win` says, not that no
// session runs or that it is gone.
TEST_F(WinCommand, AnotherUsersSessionIsSaidToRefuseAccess) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a session as another user";
    const uid_t other = 65534;
    ASSERT_EQ(::chmod(tmp_.str().c_str(), 0711), 0);
    const std::string d = dir("other");
    ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
    ASSERT_EQ(::chown(d.c_str(), other, other), 0);
    Result r = runProcess(winPath(),
                          {"start", "--dir", d, "--exit-with", std::to_string(::getpid())}, {},
                          other);
    ASSERT_EQ(r.code, 0) << r.err;
    for (std::string verb : {"status", "stop", "run"}) {
        std::vector<std::string> args{"--dir", d, verb};
        if (verb == "run") args.push_back("true");
        r = win(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "win " + verb + ": access to the session in " + d +
                             " is refused: its socket admits only the session's own user (uid "
                             "65534) by the peer credentials of each connection, and this is uid 0\n");
    }
    // A DOS program's machine says the same, and ends, where it would find no Windows.
    const std::string refused = "access to the session in " + d + " is refused: its socket admits "
                                "only the session's own user (uid 65534) by the peer credentials "
                                "of each connection, and this is uid 0\n";
    r = runProcess(binDir() + "/relaycmd", {"notepad"}, {"WIN_SESSION=" + d});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, refused);
    r = runProcess(winPath(), {"--dir", d, "stop"}, {}, other);
    EXPECT_EQ(r.code, 0) << r.err;

    // The other way round, the directory of this user's session cannot even be entered.
    const std::string mine = dir("mine");
    ASSERT_EQ(start({"--dir", mine}).code, 0);
    const std::string denied = "access to the session in " + mine + " is refused: permission "
                               "denied (" + mine + " belongs to uid 0, mode 0700); a session "
                               "admits only its own user\n";
    r = runProcess(winPath(), {"--dir", mine, "status"}, {}, other);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "win status: " + denied);
    r = runProcess(binDir() + "/relaycmd", {"notepad"}, {"WIN_SESSION=" + mine}, other);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, denied);
}

TEST_F(WinCommand, RunPrintsTheControlCharactersOfItsCommandLineEscaped) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d}).code, 0);
    Result r = win({"--dir", d, "run", "nosuch\x1B[2J\x07"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "win run: nosuch\\x1B[2J\\x07 did not start: file not found (WinExec error 2)\n");
}

// The log as the file has it, each task named once, and the program of `win start` started by
// `win start`.
TEST_F(WinCommand, TheLogNamesWhoDidWhatOnce) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d, "notepad"}).code, 0);
    ASSERT_EQ(win({"--dir", d, "wait"}).code, 0);
    Result r = win({"--dir", d, "log"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, " winexec win start: \"notepad\" -> ")) << r.out;
    EXPECT_TRUE(has(r.out, "\n0 task ") && has(r.out, " (NOTEPAD) joined\n")) << r.out;
    EXPECT_FALSE(has(r.out, "task task")) << r.out;
    EXPECT_FALSE(has(r.out, "\\\"")) << r.out;
    EXPECT_FALSE(has(r.out, "win run:")) << r.out;
}

// The README's batch file, as it is there, tells a start, a failure that RelayHub reports and
// no reply apart, although ERRORLEVEL is 0 for the first two.
TEST_F(WinCommand, TheReadmesBatchFileTellsAFailureFromAStart) {
    std::ifstream readme(std::string(RELAY_SOURCE_DIR) + "/README.md");
    std::string line, batch;
    bool in = false;
    while (std::getline(readme, line)) {
        if (line == "@echo off") in = true;
        if (in && line == "```") break;
        if (in) batch += line + "\r\n";
    }
    ASSERT_TRUE(has(batch, "rem CHECK.BAT")) << batch;
    const std::string work = dir("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    std::ofstream(work + "/check.bat") << batch;
    const std::string d = dir("s");
    // The batch file is run at a prompt started in its directory, drive C: of the session.
    ASSERT_EQ(start({"--dir", d, "--drive", "C=" + work, "relayhub"}).code, 0);
    ASSERT_EQ(win({"--dir", d, "wait"}).code, 0);
    auto check = [&](const std::string &program) {
        return runProcess("/bin/sh",
                          {"-c", "cd \"$1\" && exec \"$2\" --dir \"$3\" dos check.bat \"$4\"", "sh",
                           work, winPath(), d, program},
                          {"XDG_RUNTIME_DIR=" + tmp_.str()});
    };
    const std::string banner = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";
    Result r = check("notepad");
    EXPECT_EQ(r.out, "RelayHub started notepad\r\n");
    EXPECT_EQ(r.code, 0);
    r = check("nosuch.exe");
    EXPECT_EQ(r.out, banner + "RELAYHUB reports - File not found\r\nRelayHub did not start "
                              "nosuch.exe\r\n");
    ASSERT_EQ(win({"--dir", d, "dos", "-c", "relaycmd /Q"}).code, 0);
    ASSERT_EQ(win({"--dir", d, "wait"}).code, 0);
    r = check("notepad");
    EXPECT_EQ(r.out, banner + "No reply from RelayHub\r\n");
    EXPECT_EQ(r.code, 1);
    // What the batch made, it removed.
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(work)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"check.bat"});
}

// A program of 900 windows with long titles makes a screen far larger than a packet of the
// session's link: every verb that reads the screen gets it all the same.
TEST_F(WinCommand, AScreenLargerThanAPacketReachesTheVerbs) {
    const std::string d = dir("s");
    ASSERT_EQ(start({"--dir", d, "probe", "many", "Many", "900", "400"}).code, 0);
    ASSERT_EQ(win({"--dir", d, "wait", "--for", "Many"}).code, 0);
    Result status = win({"--dir", d, "status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_TRUE(has(status.out, " PROBE ")) << status.out;
    Result screen = win({"--dir", d, "screen"});
    EXPECT_EQ(screen.code, 0) << screen.err;
    EXPECT_TRUE(has(screen.out, "\"Child 1 x") && has(screen.out, "\"Child 900 x")) << screen.err;
    // One window of them, by its handle, its title cut.
    const std::string last = screen.out.substr(screen.out.rfind("\n    0x") + 5, 6);
    Result one = win({"--dir", d, "screen", "--window", last});
    EXPECT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out, last + " Probe id 0 \"Child 900 " + std::string(50, 'x') +
                           "...\" (400 chars)  hidden enabled  at 0,0 size 10x10 in the parent's "
                           "client area\n");
    Result shot = win({"--dir", d, "shot", d + "/many.png"});
    EXPECT_EQ(shot.code, 0) << shot.err;
    EXPECT_EQ(shot.err, "");
}

// A quote cannot stand inside single quotes, so it's is written as 'it', an escaped quote and 's'
// joined together. An unquoted ~ after the = would be expanded by the shell. The empty directory
// still gets a pair of quotes.
TEST(SessionAssignment, QuotesOnlyWhatTheShellWouldChange) {
    struct Case {
        std::string dir, line;
    } cases[] = {
        {"/run/user/1000/win-session", "WIN_SESSION=/run/user/1000/win-session"},
        {"/tmp/a b", "WIN_SESSION='/tmp/a b'"},
        {"/tmp/it's", "WIN_SESSION='/tmp/it'\\''s'"},
        {"/tmp/$x", "WIN_SESSION='/tmp/$x'"},
        {"~/s", "WIN_SESSION='~/s'"},
        {"", "WIN_SESSION=''"},
    };
    for (const Case &c : cases) EXPECT_EQ(wincmd::sessionAssignment(c.dir), c.line);
}

}  // namespace
