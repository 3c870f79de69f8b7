/*
 * Runs child processes to their end and drives a private session over a control link. spawnAndWait
 * does all the process work: it merges the environment, redirects standard input and output, reads
 * the output and reaps the child. Session builds on it by running the `win` command to start and
 * stop, while its other methods are requests on ctl_ that turn a failure into an exception, except
 * logged. The constructor must get through start, connect and Hello in that order before any
 * request can be made, and the destructor undoes it in reverse.
 */
#include "bench_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char **environ;

namespace bench {

namespace {

// A file descriptor that is closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    // release leaves -1 in the source, so its destructor closes nothing and each descriptor has
    // one owner.
    Fd(Fd &&o) noexcept : fd_(o.release()) {}
    Fd &operator=(Fd &&o) noexcept {
        if (this != &o) {
            reset();
            fd_ = o.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

std::string errnoText(const std::string &what) {
    return what + ": " + std::strerror(errno);
}

// The environment of this process with the extra entries on top: NAME=VALUE replaces NAME,
// a bare NAME removes it.
std::vector<std::string> environmentWith(const std::vector<std::string> &extra) {
    // Without '=' find gives npos and substr keeps the whole entry, so "A=1" and "A" both have the
    // name A.
    auto name = [](std::string_view e) { return e.substr(0, e.find('=')); };
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string_view v(*e);
        bool replaced = false;
        for (auto &x : extra)
            if (name(x) == name(v)) replaced = true;
        if (!replaced) env.emplace_back(v);
    }
    // Bare names have already done their work by dropping the inherited entry. With A=1 and B=2
    // inherited, the extras "A=3" and "B" leave only A=3.
    for (auto &x : extra)
        if (x.find('=') != std::string::npos) env.push_back(x);
    return env;
}

}  // namespace

std::string bin(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    // An empty RELAY_BIN counts as unset.
    const char *b = std::getenv("RELAY_BIN");
    return std::string(b && *b ? b : RELAY_BIN_DIR) + "/" + name;
}

Spawned spawnAndWait(const std::string &path, const std::vector<std::string> &args,
                     const std::vector<std::string> &extraEnv, bool capture,
                     const std::string &workDir) {
    std::vector<std::string> env = environmentWith(extraEnv);
    // With no '/' in path, rfind gives npos, and adding 1 wraps to 0, so the whole path becomes
    // argv[0].
    std::vector<std::string> words{path.substr(path.rfind('/') + 1)};
    words.insert(words.end(), args.begin(), args.end());
    // These hold pointers into the strings of words and env, which must stay unchanged until
    // posix_spawn has returned.
    std::vector<char *> argv, envp;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    Fd readEnd, writeEnd;
    if (capture) {
        int p[2];
        // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes
        // on descriptor 1 does not carry the flag and survives.
        if (pipe2(p, O_CLOEXEC) < 0) throw std::runtime_error(errnoText("pipe2"));
        readEnd = Fd(p[0]);
        writeEnd = Fd(p[1]);
    }

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (capture)
        posix_spawn_file_actions_adddup2(&fa, writeEnd.get(), 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // The change of directory takes place in the child, so a relative path is looked up from
    // workDir.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns its error number, so the text comes from rc and not from errno.
    if (rc != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
    // While this process held a write end, the read loop below would never see end of file.
    writeEnd.reset();

    Spawned r;
    // The pipe is drained before waitpid: a child that fills it would block in write and never
    // exit. End of file comes only when the last holder of the write end is gone, including any
    // process the child left running with its output.
    if (capture) {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(readEnd.get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            r.out.append(buf, static_cast<size_t>(n));
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error(errnoText("waitpid " + path));
    }
    r.wall = std::chrono::steady_clock::now() - start;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Session::Session(const std::vector<std::string> &program, const std::string &mode) {
    char tmpl[] = "/tmp/relay-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error(errnoText("mkdtemp /tmp/relay-bench-XXXXXX"));
    dir_ = tmpl;
    std::vector<std::string> args{"start", mode,          "--dir",
                                  dir_,    "--exit-with", std::to_string(getpid())};
    args.insert(args.end(), program.begin(), program.end());
    auto r = spawnAndWait(bin("win"), args, {}, true, dir_);
    // Success needs both exit code 0 and exactly this one line, so any additional output counts as
    // a failed start.
    if (r.code != 0 || r.out != "WIN_SESSION=" + dir_ + "\n") {
        // A constructor that throws gets no destructor call, so the directory is removed here.
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("win start in " + dir_ + " failed (exit code " +
                                 std::to_string(r.code) + "): " + r.out);
    }
    std::string error;
    wire::Hello h;
    h.kind = wire::ClientKind::Control;
    h.pid = static_cast<uint32_t>(getpid());
    if (!ctl_.connect(dir_, &error) || !ctl_.call(h, &error)) {
        // The session is already running at this point, so it is stopped before its directory
        // goes.
        spawnAndWait(bin("win"), {"stop", "--dir", dir_});
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("cannot talk to the session in " + dir_ + ": " + error);
    }
}

Session::~Session() {
    ctl_.close();
    // An exception leaving a destructor would end the program, so a failed stop is only printed.
    try {
        auto r = spawnAndWait(bin("win"), {"stop", "--dir", dir_}, {}, true);
        if (r.code != 0)
            std::fprintf(stderr, "win stop --dir %s: %s\n", dir_.c_str(), r.out.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The error_code overload reports a failed removal through ec instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Session::waitIdle(const std::string &forTitle, uint32_t timeoutMs) {
    std::string error;
    auto r = ctl_.call(wire::Wait{forTitle, timeoutMs}, &error);
    // No reply means the call itself failed; a reply with ok false means the time ran out.
    if (!r) throw std::runtime_error("waiting for the session in " + dir_ + ": " + error);
    if (!r->ok)
        throw std::runtime_error("the session in " + dir_ + " did not become idle within " +
                                 std::to_string(timeoutMs) + " ms" +
                                 (forTitle.empty() ? "" : " with a window '" + forTitle + "'"));
}

void Session::waitQuiet(uint32_t timeoutMs) {
    std::string error;
    // The 1, which waitIdle leaves out, extends the wait to the programs the session started.
    auto r = ctl_.call(wire::Wait{"", timeoutMs, 1}, &error);
    if (!r) throw std::runtime_error("waiting for the session in " + dir_ + ": " + error);
    if (!r->ok)
        throw std::runtime_error("the programs started in the session in " + dir_ +
                                 " did not end within " + std::to_string(timeoutMs) + " ms");
}

wire::Snapshot::Reply Session::snapshot() {
    std::string error;
    auto s = ctl_.call(wire::Snapshot{}, &error);
    if (!s) throw std::runtime_error("snapshot of the session in " + dir_ + ": " + error);
    return std::move(*s);
}

uint16_t Session::windowHandle(const std::string &title) {
    auto s = snapshot();
    // A child window with the same title is passed over, and the first match wins.
    for (auto &w : s.windows)
        if (w.parent == 0 && w.title == title) return w.hwnd;
    throw std::runtime_error("no window '" + title + "' in the session in " + dir_);
}

uint16_t Session::run(const std::string &cmdLine) {
    std::string error;
    auto r = ctl_.call(wire::Run{cmdLine, 1}, &error);
    if (!r) throw std::runtime_error("run \"" + cmdLine + "\": " + error);
    // WinExec reports errors as values below 32: 2, file not found, throws, while 32 and up is
    // returned as a handle.
    if (r->h < 32)
        throw std::runtime_error("run \"" + cmdLine + "\": WinExec result " + std::to_string(r->h));
    return r->h;
}

std::vector<std::string> Session::logged(const std::string &kind) {
    std::vector<std::string> out;
    auto r = ctl_.call(wire::GetLog{});
    // A failed call gives an empty list, so empty does not prove that nothing was logged.
    if (!r) return out;
    for (auto &e : r->entries)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

}  // namespace bench
