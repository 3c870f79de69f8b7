/*
 * Finds the host file that a typed command name stands for, and runs a program in a child process
 * while lending it the terminal. The lookup turns the name into candidate file names and tries the
 * current directory, the listed system programs and then the path, telling batch files from
 * executables. A Terminal claims the foreground when it is constructed; runProgram gives it to the
 * child's process group after the fork and takes it back after the wait. The Terminal must
 * therefore outlive each run that uses it.
 */
#include "programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drives.h"
#include "parser.h"

namespace command {

namespace {

// Only s is lowered, so end must be given in lower case. A name that is nothing but the extension
// does not match, so cutting it off always leaves a base name.
bool endsWithCi(std::string_view s, std::string_view end) {
    return s.size() > end.size() && lower(s.substr(s.size() - end.size())) == end;
}

// The regular-file test matters because a directory that may be searched also passes access with
// X_OK.
bool isExecutable(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool isFile(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The file names to try for one typed name, best first, without repeats; each with whether it
// stands for a batch file.
std::vector<std::pair<std::string, bool>> candidates(std::string_view name) {
    std::vector<std::pair<std::string, bool>> out;
    auto add = [&](std::string s, bool batch) {
        if (s.empty() || s[0] == '.') return;
        for (auto &o : out)
            if (o.first == s) return;
        out.emplace_back(std::move(s), batch);
    };
    std::string n(name);
    if (endsWithCi(n, ".bat")) {
        add(n, true);
        add(lower(n), true);
        add(upper(n), true);
        return out;
    }
    // A host program often has no extension, so one typed with a DOS extension is also tried
    // without it: "EDIT.EXE" gives EDIT.EXE, edit.exe, EDIT and edit.
    bool dosExtension = endsWithCi(n, ".exe") || endsWithCi(n, ".com");
    add(n, false);
    add(lower(n), false);
    if (dosExtension) {
        std::string base = n.substr(0, n.size() - 4);
        add(base, false);
        add(lower(base), false);
        return out;
    }
    // The order sets the precedence: the bare name, then .com, .exe and last the batch files.
    for (const char *ext : {".com", ".exe"}) {
        add(n + ext, false);
        add(lower(n) + ext, false);
        add(upper(n + ext), false);
    }
    for (const char *ext : {".bat", ".BAT"}) {
        add(n + ext, true);
        add(lower(n) + ext, true);
        add(upper(n) + ext, true);
    }
    return out;
}

std::string withoutProgramExtension(std::string name) {
    if (endsWithCi(name, ".exe") || endsWithCi(name, ".com")) name.resize(name.size() - 4);
    return name;
}

// Device and inode are compared, so two spellings of a path or a symbolic link count as the same.
// A path that cannot be examined matches nothing.
bool sameFile(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::optional<FoundProgram> findInDirectory(const std::string &dir, std::string_view name,
                                            bool dosNames) {
    for (const auto &[file, batch] : candidates(name)) {
        std::string path = join(dir, file);
        if (batch ? isFile(path) : isExecutable(path)) return FoundProgram{path, batch};
    }
    if (!dosNames) return std::nullopt;
    // A name in DOS form finds the host file it stands for (an alias, a name in other case).
    std::string typed = upper(name);
    auto entries = listDirectory(dir);
    // The forms are the outer loop, so a .COM wins over an .EXE whatever order the directory lists
    // them in.
    for (std::string form : {typed, typed + ".COM", typed + ".EXE", typed + ".BAT"}) {
        if (endsWithCi(typed, ".bat") && form != typed) break;
        for (const auto &e : entries) {
            if (e.directory || e.dosName != form) continue;
            std::string path = join(dir, e.host);
            bool batch = endsWithCi(form, ".bat");
            if (batch || isExecutable(path)) return FoundProgram{path, batch};
        }
    }
    return std::nullopt;
}

std::optional<FoundProgram> findProgram(std::string_view name, const SearchPlaces &places) {
    if (name.empty()) return std::nullopt;
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) {
        std::string dir(name.substr(0, slash));
        if (name[0] != '/') dir = places.currentDir + (dir.empty() ? "" : "/" + dir);
        // For "/ls" the part before the slash is empty; without this, join would return a bare
        // "ls", relative to the process's own directory.
        if (name[0] == '/' && dir.empty()) dir = "/";
        std::string file(name.substr(slash + 1));
        std::string path = join(dir, file);
        if (endsWithCi(file, ".bat") && isFile(path)) return FoundProgram{path, true};
        if (isExecutable(path)) return FoundProgram{path, false};
        return std::nullopt;
    }
    if (auto p = findInDirectory(places.currentDir, name, true)) return p;
    if (!places.systemDir.empty()) {
        std::string wanted = withoutProgramExtension(lower(name));
        for (const auto &program : places.systemPrograms) {
            std::string path = join(places.systemDir, program);
            if (withoutProgramExtension(lower(program)) == wanted && isExecutable(path))
                return FoundProgram{path, false};
        }
    }
    for (const auto &dir : places.path) {
        std::string d = dir.empty() ? places.currentDir : dir;
        // The system directory offers only the programs listed for it, so naming it in the path
        // must not open up the rest of its files.
        if (!places.systemDir.empty() && sameFile(d, places.systemDir)) continue;
        if (auto p = findInDirectory(d, name, false)) return p;
    }
    return std::nullopt;
}

Terminal::Terminal(bool takeForeground) {
    int fd = STDIN_FILENO;
    if (!takeForeground || !::isatty(fd)) return;
    pid_t foreground = ::tcgetpgrp(fd);
    // Only a process that owns the terminal's foreground takes it over; one started in the
    // background of a shell leaves it alone.
    if (foreground < 0 || foreground != ::getpgrp()) return;
    // takeBack calls tcsetpgrp while the child's group holds the foreground, and SIGTTOU would
    // stop this process there if it were not ignored. Ignored signals stay ignored across fork and
    // exec, which is why becomeProgram resets some of them.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    previousGroup_ = foreground;
    // A process that already leads its group skips setpgid, which fails for a session leader. fd_
    // is set only after the last step succeeds, and the other methods act only when it is not
    // negative.
    if (::getpgrp() != ::getpid() && ::setpgid(0, 0) != 0) return;
    ownGroup_ = ::getpgrp();
    if (::tcsetpgrp(fd, ownGroup_) != 0) return;
    fd_ = fd;
}

Terminal::~Terminal() {
    if (fd_ >= 0 && previousGroup_ != ownGroup_) ::tcsetpgrp(fd_, previousGroup_);
}

void Terminal::giveTo(pid_t group) {
    if (fd_ >= 0) ::tcsetpgrp(fd_, group);
}

void Terminal::takeBack() {
    if (fd_ >= 0) ::tcsetpgrp(fd_, ownGroup_);
}

namespace {

// In the child: takes the terminal and the redirections, goes to the directory, and becomes
// the program. envp's last entry before the null is kept for DOS_CMDTAIL.
[[noreturn]] void becomeProgram(const ProgramRun &run, const Terminal &terminal,
                                std::vector<char *> &argv, std::vector<char *> &envp) {
    // Parent and child both set the group and the foreground, since either may run first after the
    // fork. This has to come before SIGTTOU gets its default action back, or tcsetpgrp could stop
    // the child.
    if (terminal.interactive()) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
    }
    for (int s : {SIGINT, SIGQUIT, SIGTTOU, SIGTTIN}) signal(s, SIG_DFL);
    // A DOS program cannot be suspended: Ctrl-Z stays ignored.
    if (run.in != 0) ::dup2(run.in, 0);
    if (run.out != 1) ::dup2(run.out, 1);
    // The DOS run time takes this as its command tail only in the process it names, so
    // that a host program's own children are not given it.
    std::string tail = "DOS_CMDTAIL=" + std::to_string(::getpid()) + ":" + run.tail;
    // This fills the slot before the closing null. The pointer stays good because tail lives until
    // execve replaces the process, and the parent's copy of envp is untouched.
    envp[envp.size() - 2] = tail.data();
    if (!run.directory.empty() && ::chdir(run.directory.c_str()) != 0) ::_exit(126);
    ::execve(run.path.c_str(), argv.data(), envp.data());
    // Reached only when execve has failed. _exit then ends the child without running the parent's
    // exit handlers or flushing its copied stdio buffers.
    std::fprintf(stderr, "cannot run %s: %s\n", run.path.c_str(), std::strerror(errno));
    ::_exit(126);
}

}  // namespace

// Blocks until the child ends and returns its exit code, 128 plus the signal that killed it, or 1
// when it could not be started. interrupted is set only for death by SIGINT; a program that
// catches Ctrl-C and exits by itself leaves it false.
int runProgram(const ProgramRun &run, Terminal &terminal, bool *interrupted) {
    *interrupted = false;
    std::vector<std::string> words;
    words.push_back(run.name);
    if (run.arguments) {
        words.insert(words.end(), run.arguments->begin(), run.arguments->end());
    } else {
        std::string_view rest = run.tail;
        for (std::string w = takeWord(rest); !w.empty(); w = takeWord(rest)) words.push_back(w);
    }
    // argv points into the strings of words, so words must not change from here on; the same holds
    // for env and envp.
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = run.environment;
    env.push_back("");  // DOS_CMDTAIL, once the pid is known
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    termios saved{};
    bool haveModes = terminal.interactive() && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", run.path.c_str(), std::strerror(errno));
        return 1;
    }
    if (pid == 0) becomeProgram(run, terminal, argv, envp);
    if (terminal.interactive()) {
        ::setpgid(pid, pid);
        terminal.giveTo(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "lost %s: %s\n", run.path.c_str(), std::strerror(errno));
            // Exit code 1 in the layout of a wait status, so the tests below read it as a normal
            // exit.
            status = 1 << 8;
            break;
        }
    }
    terminal.takeBack();
    // A program that ended in the middle of an edit leaves the terminal as the prompt had it.
    if (haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (WIFSIGNALED(status)) {
        *interrupted = WTERMSIG(status) == SIGINT;
        // SIGINT, signal 2, gives 130, as shells report it.
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace command
