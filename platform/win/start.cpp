#include "start.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "connection.h"
#include "control.h"
#include "session.h"
#include "session_dir.h"
#include "start_args.h"
#include "unique_fd.h"
#include "winexec_result.h"

namespace wincmd {

namespace {

constexpr int kReadyTimeoutMs = 30'000;
// How long WIN.INI's load= and run= programs may take to reach their message loops before the
// program named on the command line is started all the same.
constexpr uint32_t kSettleTimeoutMs = 30'000;
constexpr int kStopTimeoutMs = 5000;
constexpr size_t kTailBytes = 4000;

using Fd = common::UniqueFd;

// What the session wrote to session.out from offset on, its last kTailBytes.
std::string outputTail(const std::string &path, off_t from) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return {};
    struct stat st;
    if (::fstat(fd.get(), &st) < 0 || st.st_size <= from) return {};
    off_t start = st.st_size - from > static_cast<off_t>(kTailBytes)
                      ? st.st_size - static_cast<off_t>(kTailBytes)
                      : from;
    std::string out(static_cast<size_t>(st.st_size - start), '\0');
    ssize_t n = ::pread(fd.get(), out.data(), out.size(), start);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Closes every descriptor from first up, in the child before the session runs.
void closeFrom(int first) {
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
    std::vector<int> fds;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (dirent *e = ::readdir(d)) {
            int fd = std::atoi(e->d_name);
            if (fd >= first && fd != ::dirfd(d)) fds.push_back(fd);
        }
        ::closedir(d);
    }
    for (int fd : fds) ::close(fd);
}

// The child's side: a daemon in its own session, whose output goes to session.out.
// The directory's lock goes with it, held by the session from here on.
[[noreturn]] void runSession(session::Options opts, int readyFd, int outFd, int lockFd) {
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int nul = ::open("/dev/null", O_RDONLY);
    // Out of the way of 0 to 3 first, whatever numbers they were given.
    int ready = ::fcntl(readyFd, F_DUPFD, 10);
    int out = ::fcntl(outFd, F_DUPFD, 10);
    int in = nul >= 0 ? ::fcntl(nul, F_DUPFD, 10) : -1;
    int lock = ::fcntl(lockFd, F_DUPFD_CLOEXEC, 10);
    if (ready < 0 || out < 0 || in < 0 || lock < 0) ::_exit(1);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::dup2(ready, 3);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    ::dup2(lock, 4);
    ::fcntl(4, F_SETFD, FD_CLOEXEC);
    closeFrom(5);
    opts.lockFd = 4;
    ::_exit(session::run(opts, 3));
}

}  // namespace

// The program named on the command line, started once WIN.INI's programs have settled, as the
// session would start it; the session is stopped again when it does not start.
void startProgram(const std::string &dir, const std::vector<std::string> &program) {
    std::string line;
    for (const std::string &w : program) line += (line.empty() ? "" : " ") + w;
    Control ctl(dir);
    ctl.call(wire::Wait{"", kSettleTimeoutMs});
    wire::Run run;
    run.cmdLine = line;
    uint16_t h = ctl.call(run).h;
    if (h >= 32) return;
    std::string why = winExecFailure(line, h);
    stopSession(ctl, kStopTimeoutMs);
    throw Failure(why + "; stopped the session in " + dir);
}

namespace {

// The session's options from `win start`'s words, its directory made ready; the program to
// start once it runs is taken out of them into *program.
session::Options startOptions(const VerbArgs &args, std::vector<std::string> *program,
                              Fd *lock) {
    StartRequest req;
    std::string error;
    std::vector<std::string> words = args.words;
    if (!args.dir.empty()) words.insert(words.begin(), {"--dir", args.dir});
    if (!parseStartArgs(words, &req, &error)) throw UsageError(error);
    session::Options opts = std::move(req.options);
    // The program is started here once the session runs, so that its WinExec result is known.
    *program = std::move(opts.program);
    opts.program.clear();
    std::string dir = chooseSession(req.dir).dir;
    if (!prepareSessionDir(dir, &opts.dir, &error)) throw Failure(error);
    {
        wire::Connection probe;
        if (probe.connect(opts.dir, nullptr))
            throw Failure("a session is already running in " + opts.dir +
                          " (`win --dir " + opts.dir + " stop` ends it)");
    }
    // Taken here, so that of two starts at the same moment the second says so at once; the
    // session holds it from its start on.
    lock->reset(session::lockSessionDir(opts.dir, &error));
    if (!*lock) throw Failure(error);
    opts.systemDir = executableDir();
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) throw Failure(std::string("getcwd: ") + std::strerror(errno));
    opts.currentDir = cwd;
    completeDrives(opts);
    return opts;
}

// Waits for the session's one byte that says its socket accepts connections: 1 when it came,
// 0 when the time ran out, -1 when the pipe ended without it.
int awaitReady(int readyFd) {
    char byte;
    ssize_t n = -1;
    pollfd pfd{readyFd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&pfd, 1, kReadyTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready > 0) {
        while ((n = ::read(readyFd, &byte, 1)) < 0 && errno == EINTR) {
        }
    }
    if (n == 1) return 1;
    return ready == 0 ? 0 : -1;
}

// Why a session that did not get ready failed, with the end of what it wrote; one that ran out
// of time is killed.
std::string startFailure(pid_t pid, bool timedOut, const std::string &dir,
                         const std::string &outPath, off_t outStart) {
    std::string why;
    if (timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        why = "the session did not accept connections within " +
              std::to_string(kReadyTimeoutMs / 1000) + " s; stopped it";
    } else {
        int status = 0;
        why = "the session failed to start";
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status))
                why += " (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
            if (WIFSIGNALED(status)) why += " (signal " + std::to_string(WTERMSIG(status)) + ")";
        }
    }
    why += " in " + dir;
    std::string tail = outputTail(outPath, outStart);
    if (!tail.empty()) {
        why += "\n--- " + outPath + ":\n" + tail;
        if (why.back() == '\n') why.pop_back();
    }
    return why;
}

}  // namespace

int startCommand(const VerbArgs &args) {
    std::vector<std::string> program;
    Fd lock;
    const session::Options opts = startOptions(args, &program, &lock);

    std::string outPath = opts.dir + "/session.out";
    Fd out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (out.get() < 0) throw Failure("cannot open " + outPath + ": " + std::strerror(errno));
    struct stat st;
    off_t outStart = ::fstat(out.get(), &st) == 0 ? st.st_size : 0;

    int p[2];
    if (::pipe2(p, O_CLOEXEC) < 0) throw Failure(std::string("pipe: ") + std::strerror(errno));
    Fd readyRead(p[0]), readyWrite(p[1]);

    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) throw Failure(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) runSession(opts, readyWrite.get(), out.get(), lock.get());
    readyWrite.reset();
    out.reset();
    lock.reset();

    int ready = awaitReady(readyRead.get());
    if (ready == 1) {
        if (!program.empty()) startProgram(opts.dir, program);
        std::printf("%s\n", sessionAssignment(opts.dir).c_str());
        return 0;
    }
    throw Failure(startFailure(pid, ready == 0, opts.dir, outPath, outStart));
}

}  // namespace wincmd
