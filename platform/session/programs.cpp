#include "programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <utility>

#include "dos_names.h"
#include "host_words.h"
#include "program_search.h"
#include "text_helpers.h"

extern char **environ;

namespace session {

namespace {
int pidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// The session's environment for the programs it starts: its own, but for what names a session,
// a task, a DOS command tail or a DOS machine's box, screen and console, which the session
// gives each program anew (a session started from a DOS prompt is not in that prompt's box).
std::vector<std::string> inheritedEnvironment() {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.starts_with("WIN_SESSION=") || v.starts_with("WIN_TASK=") ||
            v.starts_with("DOS_CMDTAIL=") || v.starts_with("DOS_BOX=") ||
            v.starts_with("DOS_SCREEN=") || v.starts_with("DOS_CONSOLE="))
            continue;
        env.emplace_back(v);
    }
    return env;
}

std::string exitText(int status) {
    return WIFEXITED(status)     ? "exit code " + std::to_string(WEXITSTATUS(status))
           : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                 : "status " + std::to_string(status);
}

// WinExec's error for a start that failed, and what failed for the log.
std::pair<uint16_t, std::string> startFailure(const Launched &started, const std::string &path) {
    uint16_t error = started.failed == Launched::Failed::Process     ? 0
                     : started.failed == Launched::Failed::Directory ? 3
                                                                     : execError(started.error);
    // The file was there a moment ago: what is missing is what it names.
    bool needs = started.failed == Launched::Failed::Exec && started.error == ENOENT;
    return {error, "cannot start " + path + ": " + started.what +
                       (needs ? " (the interpreter or loader it names)" : "")};
}

// What the program is started with: its file, then the words after it. A Windows program reads
// its command line as DOS paths; a host program gets the host paths they name, as it does from
// the prompt.
std::vector<std::string> programArgs(std::vector<std::string> words, const std::string &path,
                                     bool windows, const dosfs::Drives &drives) {
    if (!windows)
        for (size_t i = 1; i < words.size(); ++i)
            if (auto host = dosfs::hostPathOf(words[i], drives)) words[i] = *host;
    words[0] = path;
    return words;
}
}  // namespace

ProgramStarter::ProgramStarter(const Options &opts, Log &log, const Placement &placement,
                               RunningTasks tasks, std::function<void(int, bool)> watch)
    : opts_(opts),
      log_(log),
      placement_(placement),
      tasks_(std::move(tasks)),
      watch_(std::move(watch)),
      output_(opts_.dir, [this](const std::string &text) { log_.add("process", text); }) {
    // Instance handles look like Windows 3.0 selectors: low three bits 110b, none below 32.
    nextInstance_ = static_cast<uint16_t>((opts_.firstInstance & ~7u) | 6u);
    if (nextInstance_ < 32) nextInstance_ = 0x26;
    for (const auto &d : opts_.drives) drives_.add(static_cast<char>(d.letter), d.root);
    // The session's current directory, which its programs start in, is a DOS directory as
    // every task's is: where `win start` ran when that lies on a drive, else the current
    // drive's.
    currentDir_ = opts_.currentDir;
    if (!drives_.enter(opts_.currentDir) && !drives_.list().empty())
        currentDir_ = drives_.hostDirectory(drives_.currentDir()).value_or(opts_.currentDir);
}

uint16_t ProgramStarter::newInstance() {
    for (;;) {
        uint16_t h = nextInstance_;
        nextInstance_ = static_cast<uint16_t>(nextInstance_ + 8);
        if (nextInstance_ < 32) nextInstance_ = 0x26;
        if (h < 32 || h == 64 || tasks_.instanceInUse(h)) continue;
        bool used = false;
        for (auto &p : pending_) used = used || p.hInstance == h;
        for (auto &ch : children_) used = used || ch.hInstance == h;
        if (!used) return h;
    }
}

std::string ProgramStarter::programDosPath(const std::string &hostPath) {
    if (auto dos = drives_.dosPathOf(hostPath)) return dos->text();
    for (const auto &[dos, host] : placed_)
        if (host == hostPath) return dos;
    // Only a program file is given a name (a DOS machine's hello says its own path).
    struct stat st;
    if (hostPath.empty() || hostPath[0] != '/' || ::stat(hostPath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return hostPath;
    const auto system = std::find_if(opts_.drives.begin(), opts_.drives.end(),
                                     [](const wire::DriveSnap &d) { return d.role == "system"; });
    if (system == opts_.drives.end()) return hostPath;
    const auto slash = hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    const std::string base = hostPath.substr(slash + 1);
    std::string name;
    for (const auto &e : dosfs::listDirectory(dir))
        if (e.host == base) name = e.dosName;
    if (name.empty()) name = dosfs::isDosName(base) ? dosfs::upper(base) : "PROGRAM";
    const std::string root{static_cast<char>(system->letter), ':', '\\'};
    std::set<std::string> taken;
    for (const auto &e : dosfs::listDirectory(system->root)) taken.insert(root + e.dosName);
    for (const auto &[dos, host] : placed_) taken.insert(dos);
    auto [stem, ext] = dosfs::splitDosName(name);
    std::string path = root + name;
    for (int n = 1; taken.count(path); ++n) {
        const std::string mark = "~" + std::to_string(n);
        path = root + stem.substr(0, 8 - mark.size()) + mark + (ext.empty() ? "" : "." + ext);
    }
    placed_[path] = hostPath;
    return path;
}

std::optional<std::string> ProgramStarter::placedProgram(const std::string &word) const {
    if (placed_.empty()) return std::nullopt;
    std::string error;
    auto dos = drives_.parse(word, &error);
    if (!dos) return std::nullopt;
    std::string text = dos->text();
    if (auto it = placed_.find(text); it != placed_.end()) return it->second;
    // Typed with the extension DOS gives a program: the host's programs have none.
    if (text.size() > 4 && text.ends_with(".EXE"))
        if (auto it = placed_.find(text.substr(0, text.size() - 4)); it != placed_.end())
            return it->second;
    return std::nullopt;
}

uint16_t ProgramStarter::winExec(const std::string &cmdLine, uint16_t show,
                                 const std::string &caller) {
    auto result = [&](uint16_t v, const std::string &how) {
        log_.add("winexec", caller + ": \"" + cmdLine + "\" -> " + std::to_string(v) +
                                (v >= 32 ? " (" + common::hex4(v) + ")" : "") +
                                (how.empty() ? "" : ", " + how));
        return v;
    };
    if (auto v = std::exchange(forced_, std::nullopt)) return result(*v, "forced");
    // The first word is the program, the rest its arguments, as Windows takes them.
    auto words = splitWords(cmdLine);
    if (words.empty()) return result(2, "no program named");
    // A program named by its DOS path is found at the host path it names; a name of the
    // program alone, or a host path, is looked for as it stands.
    std::string program = words[0];
    if (auto placed = placedProgram(program))
        program = *placed;
    else if (auto host = dosfs::hostPathOf(program, drives_))
        program = *host;
    auto found = locateProgram(program, currentDir_, searchDirs());
    if (found.path.empty()) return result(found.error, found.why);
    auto kind = kinds_.classify(found.path, &found.st);
    if (kind.error) return result(kind.error, kind.why);

    // A Windows program's place in the task table is taken now, so that WinExec knows there is
    // room for it; a full table is out of memory, as Windows has it.
    uint32_t slot = 0;
    if (kind.windows && !(slot = tasks_.reserveSlot()))
        return result(0, "no room for another task");
    uint16_t hInstance = newInstance();
    std::string token;
    if (kind.windows) {
        std::random_device rd;
        token = std::to_string(rd()) + std::to_string(rd()) + "-" + std::to_string(hInstance);
    }
    Launched started =
        spawn(found.path, programArgs(words, found.path, kind.windows.has_value(), drives_), token,
              !kind.windows);
    if (started.pid < 0) {
        if (slot) tasks_.releaseSlot(slot);
        auto [error, why] = startFailure(started, found.path);
        return result(error, why);
    }
    // The log says the program's DOS path, as the programs see it, with its host path.
    std::string dosPath = kind.windows ? programDosPath(found.path) : found.path;
    if (!kind.windows)
        if (auto dos = drives_.dosPathOf(found.path)) dosPath = dos->text();
    const std::string where =
        dosPath == found.path ? found.path : dosPath + " (" + found.path + ")";
    if (kind.windows) {
        PendingStart p{token, common::upper(kind.windows->name), found.path, "", hInstance, show,
                       started.pid, slot, dosPath};
        for (size_t i = 1; i < words.size(); ++i) p.cmdLine += (i > 1 ? " " : "") + words[i];
        addPending(std::move(p));
    }
    watchChild(started.pid, started.pidfd, hInstance, kind.windows.has_value(), show);
    return result(hInstance, kind.windows ? "Windows program " +
                                                common::upper(kind.windows->name) + ", " + where
                                          : "non-Windows program, " + where);
}

const std::vector<std::string> &ProgramStarter::searchDirs() {
    const char *path = getenv("PATH");
    if (!dirs_ || dirsPath_ != (path ? path : "")) {
        dirsPath_ = path ? path : "";
        dirs_ = session::searchDirs(currentDir_, opts_.dir, opts_.systemDir, path);
    }
    return *dirs_;
}

// The session waits for the exec (see Launcher), so that WinExec gives its outcome; the child
// shares the session's memory until then, so a start costs the same however large the session
// grows, where a fork copied the page tables and then took copy-on-write faults ahead of the
// task waiting for the program.
Launched ProgramStarter::spawn(const std::string &path, std::vector<std::string> args,
                               const std::string &token, bool hostOnly) {
    if (!devNull_) devNull_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    bool watched = output_.readEnd() >= 0;
    int out = output_.writeEnd();
    if (!watched && output_.readEnd() >= 0) watch_(output_.readEnd(), true);
    // The session's own environment is taken once: it does not change while the session runs.
    if (!inherited_) inherited_ = inheritedEnvironment();
    std::vector<std::string> env{"WIN_SESSION=" + opts_.dir};
    if (!token.empty()) env.push_back("WIN_TASK=" + token);
    // A program that is no Windows program runs as a DOS machine would, with no terminal: its
    // console is its window.
    if (hostOnly) env.push_back("DOS_CONSOLE=window");
    LaunchPlan plan{path, std::move(args), std::move(env), &*inherited_, currentDir_,
                    devNull_ ? devNull_.get() : -1, out,
                    hostOnly ? placement_.programCpus() : nullptr,
                    hostOnly ? placement_.awayCpus() : nullptr};
    return launcher_.start(std::move(plan));
}

void ProgramStarter::addPending(PendingStart p) { pending_.push_back(std::move(p)); }

std::optional<uint16_t> ProgramStarter::hostShow(pid_t pid) const {
    for (auto &ch : children_)
        if (ch.pid == pid && !ch.windows) return ch.show;
    return std::nullopt;
}

void ProgramStarter::watchChild(pid_t pid, int pidfd, uint16_t hInstance, bool windows,
                                uint16_t show) {
    Child ch{pid, common::UniqueFd(pidfd >= 0 ? pidfd : pidfdOpen(pid)), hInstance, windows, show};
    if (ch.pidfd) watch_(ch.pidfd.get(), true);
    children_.push_back(std::move(ch));
}

std::string ProgramStarter::expectTask(const std::string &module) {
    uint32_t slot = tasks_.reserveSlot();
    if (!slot) return "";
    uint16_t hInstance = newInstance();
    std::string token = "expected-" + std::to_string(hInstance);
    addPending({token, common::upper(module), "", "", hInstance, 1, 0, slot, ""});
    return token;
}

std::optional<PendingStart> ProgramStarter::claim(const std::string &token) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](auto &p) { return !token.empty() && p.token == token; });
    if (it == pending_.end()) return std::nullopt;
    PendingStart p = std::move(*it);
    pending_.erase(it);
    return p;
}

bool ProgramStarter::hostProgramsRunning() const {
    return std::any_of(children_.begin(), children_.end(),
                       [](auto &ch) { return ch.pidfd && !ch.windows; });
}

bool ProgramStarter::owns(int fd) const {
    if (fd >= 0 && fd == output_.readEnd()) return true;
    return std::any_of(children_.begin(), children_.end(),
                       [fd](auto &ch) { return ch.pidfd && ch.pidfd.get() == fd; });
}

void ProgramStarter::ready(int fd) {
    if (fd == output_.readEnd()) return output_.drain();
    childEnded(fd);
}

void ProgramStarter::childEnded(int fd) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [fd](auto &ch) { return ch.pidfd && ch.pidfd.get() == fd; });
    if (it == children_.end()) return;
    int status = 0;
    pid_t pid = it->pid;
    if (waitpid(pid, &status, WNOHANG) == pid)
        log_.add("process", "process " + std::to_string(pid) + " of instance " +
                                common::hex4(it->hInstance) + " ended with " + exitText(status));
    watch_(fd, false);
    children_.erase(it);
    // A Windows program that ended before it connected is no longer on its way: its place in
    // the task table is free again.
    std::erase_if(pending_, [&](auto &p) {
        if (p.pid != pid) return false;
        tasks_.releaseSlot(p.slot);
        return true;
    });
}

bool ProgramStarter::windowsProgramsConnected(
    const std::function<bool(pid_t)> &connected) const {
    for (auto &ch : children_)
        if (ch.windows && !connected(ch.pid)) return false;
    return true;
}

void ProgramStarter::queue(const std::string &cmdLine, uint16_t show, const std::string &caller) {
    queue_.push_back({cmdLine, show, caller});
}

// Windows 3.0 runs a new task until it first yields before WinExec returns, so a program
// started after another sees its windows. The programs of the start run one after the other
// in the same way: the next when every task has reached its first wait or ended.
void ProgramStarter::startNext(const std::function<bool()> &ready) {
    while (!queue_.empty() && pending_.empty() && ready()) {
        auto s = queue_.front();
        queue_.pop_front();
        winExec(s.cmdLine, s.show, s.caller);
    }
}

void ProgramStarter::stopAll() {
    output_.drain();  // what the programs wrote before the end is kept
    // End every program of the session with it; a session leaves nothing behind.
    for (auto &ch : children_) {
        kill(-ch.pid, SIGKILL);
        kill(ch.pid, SIGKILL);
    }
    for (auto &ch : children_) waitpid(ch.pid, nullptr, 0);
    children_.clear();
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace session
