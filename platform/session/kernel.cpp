// KERNEL's share of the session: global memory, atoms, profile files, WinExec, instance data.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "elf_file.h"
#include "module.h"
#include "profile.h"
#include "server.h"
#include "windows_constants.h"

extern char **environ;

namespace session {

namespace {

bool isFile(const std::string &p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool isDir(const std::string &p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DOS names are not case-sensitive: an existing file of the name in any case is that file.
std::string findExact(const std::string &dir, const std::string &name) {
    std::string exact = dir + "/" + name;
    return isFile(exact) ? exact : "";
}

std::string findInDir(const std::string &dir, const std::string &name) {
    if (auto exact = findExact(dir, name); !exact.empty()) return exact;
    std::string want = upper(name);
    if (DIR *d = opendir(dir.c_str())) {
        std::string found;
        while (dirent *e = readdir(d))
            if (upper(e->d_name) == want) {
                found = dir + "/" + e->d_name;
                break;
            }
        closedir(d);
        if (!found.empty() && isFile(found)) return found;
    }
    return "";
}

// What the host can run: an executable file that is an ELF program or a script.
bool hostProgram(const std::string &path) {
    if (access(path.c_str(), X_OK) != 0) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::vector<std::string> splitWords(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}
}  // namespace

// ---- Global memory ----

void Server::on(Client &c, uint32_t seq, const wire::GlobalAlloc &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "GlobalAlloc from control");
    auto it = std::find(failAlloc_.begin(), failAlloc_.end(), upper(c.module));
    if (it != failAlloc_.end()) {
        failAlloc_.erase(it);
        log("fail", taskName(c) + ": GlobalAlloc of " + std::to_string(r.size) +
                        " bytes failed as asked");
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    uint16_t h = heap_.alloc(r.size, r.flags, c.id);
    if (!h)
        log("memory", taskName(c) + ": GlobalAlloc of " + std::to_string(r.size) +
                          " bytes failed, " + heap_.lastError() + ": " +
                          std::to_string(heap_.used()) + " of " + std::to_string(heap_.limit()) +
                          " bytes in use");
    reply(c, seq, wire::HandleReply{h});
}

void Server::on(Client &c, uint32_t seq, const wire::GlobalFree &r) {
    auto *e = heap_.entry(r.h);
    std::string why;
    if (!e)
        why = "no such block";
    else if (e->clipboard)
        why = "the block belongs to the clipboard";
    else if (e->ownerTask != c.id && !(e->flags & GMEM_DDESHARE) && client(e->ownerTask))
        why = "the block belongs to another task and was not shared";
    if (!why.empty()) {
        log("fault", taskName(c) + ": invalid GlobalFree of " + hex4(r.h) + ": " + why);
        reply(c, seq, wire::HandleReply{r.h});
        return;
    }
    heap_.release(r.h);
    reply(c, seq, wire::HandleReply{0});
}

void Server::freeTaskBlocks(Client &c) {
    for (uint16_t h : heap_.handles()) {
        const auto *e = heap_.entry(h);
        if (e->ownerTask == c.id && !e->clipboard && !(e->flags & GMEM_DDESHARE)) heap_.release(h);
    }
}

// ---- Atoms ----

void Server::on(Client &c, uint32_t seq, const wire::AddAtom &r) {
    reply(c, seq, wire::HandleReply{atoms_.add(r.name)});
}

void Server::on(Client &c, uint32_t seq, const wire::DeleteAtom &r) {
    if (atoms_.remove(r.atom) == AtomTable::Deleted::Unknown) {
        log("fault", taskName(c) + ": GlobalDeleteAtom of " + hex4(r.atom) + ", no such atom");
        return reply(c, seq, wire::HandleReply{r.atom});
    }
    reply(c, seq, wire::HandleReply{0});
}

void Server::on(Client &c, uint32_t seq, const wire::FindAtom &r) {
    reply(c, seq, wire::HandleReply{atoms_.find(r.name)});
}

void Server::on(Client &c, uint32_t seq, const wire::GetAtomName &r) {
    auto name = atoms_.name(r.atom);
    reply(c, seq, wire::GetAtomName::Reply{static_cast<uint8_t>(name ? 1 : 0), name.value_or("")});
}

// ---- Profile files ----

std::string Server::profilePath(const std::string &file) const {
    std::string name = file.empty() ? "WIN.INI" : file;
    if (name.find('/') != std::string::npos) return name;
    std::string found = findInDir(opts_.dir, name);
    return found.empty() ? opts_.dir + "/" + name : found;
}

void Server::on(Client &c, uint32_t seq, const wire::GetProfileString &r) {
    std::string path = profilePath(r.file), text, error;
    wire::GetProfileString::Reply out{r.def};
    if (!profile::readFile(path, &text, &error)) {
        log("profile", error);
    } else if (auto v = profile::File::parse(text).get(r.section, r.key)) {
        out.value = *v;
    }
    reply(c, seq, out);
}

void Server::on(Client &c, uint32_t seq, const wire::WriteProfileString &r) {
    std::string path = profilePath(r.file), text, error;
    if (!profile::readFile(path, &text, &error)) {
        log("profile", error);
        return reply(c, seq, wire::BoolReply{0});
    }
    auto f = profile::File::parse(text);
    if (!r.hasKey)
        f.removeSection(r.section);
    else if (!r.hasValue)
        f.removeKey(r.section, r.key);
    else if (!f.set(r.section, r.key, r.value)) {
        log("profile", taskName(c) + ": a value with a line break for [" + r.section + "] " +
                           r.key + " in " + path);
        return reply(c, seq, wire::BoolReply{0});
    }
    if (!profile::writeFileAtomic(path, f.text(), &error)) {
        log("profile", error);
        return reply(c, seq, wire::BoolReply{0});
    }
    reply(c, seq, wire::BoolReply{1});
}

// ---- WinExec ----

uint16_t Server::newInstance() {
    for (;;) {
        uint16_t h = nextInstance_;
        nextInstance_ = static_cast<uint16_t>(nextInstance_ + 8);
        if (nextInstance_ < 32) nextInstance_ = 0x26;
        if (h < 32 || h == 64) continue;
        bool used = false;
        for (auto &[id, c] : clients_)
            if (c->hInstance == h && !c->dead) used = true;
        for (auto &p : pending_)
            if (p.hInstance == h) used = true;
        for (auto &ch : children_)
            if (ch.hInstance == h) used = true;
        if (!used) return h;
    }
}

uint16_t Server::winExec(const std::string &cmdLine, uint16_t show, const std::string &caller) {
    auto result = [&](uint16_t v, const std::string &how) {
        log("winexec", caller + ": \"" + cmdLine + "\" -> " + std::to_string(v) +
                           (v >= 32 ? " (" + hex4(v) + ")" : "") + (how.empty() ? "" : ", " + how));
        return v;
    };
    if (forcedWinExec_) {
        uint16_t v = *forcedWinExec_;
        forcedWinExec_.reset();
        return result(v, "forced");
    }
    auto words = splitWords(cmdLine);
    if (words.empty()) return result(2, "no program named");
    std::string prog = words[0];
    // The first word is the program, the rest its arguments, as Windows takes them.
    std::string path;
    if (prog.find('/') != std::string::npos) {
        std::string full = prog[0] == '/' ? prog : opts_.currentDir + "/" + prog;
        std::string dir = full.substr(0, full.rfind('/'));
        if (!dir.empty() && !isDir(dir)) return result(3, "no directory " + dir);
        std::string base = full.substr(full.rfind('/') + 1);
        path = findInDir(dir.empty() ? "/" : dir, base);
        if (path.empty() && base.size() > 4 && upper(base.substr(base.size() - 4)) == ".EXE")
            path = findInDir(dir, base.substr(0, base.size() - 4));
        if (path.empty()) return result(2, "no file " + full);
    } else {
        std::vector<std::string> dirs{opts_.currentDir, opts_.dir, opts_.systemDir};
        if (const char *p = getenv("PATH"))
            for (std::string rest = p; !rest.empty();) {
                auto colon = rest.find(':');
                dirs.push_back(rest.substr(0, colon));
                rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
            }
        std::vector<std::string> names{prog};
        if (prog.size() > 4 && upper(prog.substr(prog.size() - 4)) == ".EXE")
            names.push_back(prog.substr(0, prog.size() - 4));
        // The name as written first, in every directory; only then in any letter case, which
        // means reading whole directories.
        for (auto find : {findExact, findInDir}) {
            for (auto &d : dirs) {
                for (auto &n : names) {
                    if (d.empty()) continue;
                    path = find(d, n);
                    if (!path.empty()) break;
                }
                if (!path.empty()) break;
            }
            if (!path.empty()) break;
        }
        if (path.empty()) return result(2, "no program " + prog);
    }

    std::string error;
    std::optional<w16::ModuleDescriptor> desc;
    w16::ElfError elfError = w16::ElfError::None;
    if (auto section = w16::readElfSection(path, w16::kModuleSection, &error, &elfError,
                                           w16::kMaxDescriptorSize)) {
        desc = w16::parseDescriptor(*section, &error);
        if (!desc) return result(11, "a bad module descriptor in " + path + ": " + error);
        if (desc->versionMajor > 3 || (desc->versionMajor == 3 && desc->versionMinor > 0))
            return result(10, path + " wants Windows " + std::to_string(desc->versionMajor) + "." +
                                  std::to_string(desc->versionMinor));
    } else if (elfError == w16::ElfError::Malformed) {
        // An executable image that does not hold together is no program, whatever it claims.
        return result(11, error);
    } else if (!hostProgram(path)) {
        return result(11, path + " is no program");
    }

    uint16_t hInstance = newInstance();
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.starts_with("WIN_SESSION=") || v.starts_with("WIN_TASK=") ||
            v.starts_with("DOS_CMDTAIL="))
            continue;
        env.emplace_back(v);
    }
    env.push_back("WIN_SESSION=" + opts_.dir);
    std::string token;
    if (desc) {
        std::random_device rd;
        token = std::to_string(rd()) + std::to_string(rd()) + "-" + std::to_string(hInstance);
        env.push_back("WIN_TASK=" + token);
    }
    std::vector<char *> argv, envp;
    std::vector<std::string> args = words;
    args[0] = path;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The file is known to be a program, so the session does not wait for the exec: a start
    // costs the caller a fork, not the loading of the program.
    std::string out = opts_.dir + "/programs.out";
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char *cwd = opts_.currentDir.c_str();
    bool hostOnly = !desc && cpu_ >= 0;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // A program that is not a Windows program is no part of the session's machine.
        if (hostOnly) sched_setaffinity(0, sizeof allCpus_, &allCpus_);
        signal(SIGPIPE, SIG_DFL);
        if (in >= 0) dup2(in, 0);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        }
        if (chdir(cwd) != 0) _exit(127);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (in >= 0) ::close(in);
    if (outFd >= 0) ::close(outFd);
    if (pid < 0) return result(0, "cannot start " + path + ": " + std::strerror(errno));
    setpgid(pid, pid);

    if (desc) {
        PendingStart p;
        p.token = token;
        p.module = upper(desc->name);
        p.exePath = path;
        p.hInstance = hInstance;
        p.show = show;
        p.pid = pid;
        for (size_t i = 1; i < words.size(); ++i) p.cmdLine += (i > 1 ? " " : "") + words[i];
        // The previous instance: any running task of the same module.
        for (auto &[id, c] : clients_)
            if (!c->dead && c->kind == wire::ClientKind::Task && c->module == p.module)
                p.hPrev = c->hInstance;
        if (!p.hPrev)
            for (auto &q : pending_)
                if (q.module == p.module) p.hPrev = q.hInstance;
        pending_.push_back(p);
    }
    watchChild(pid, hInstance, desc.has_value());
    return result(hInstance, desc ? "Windows program " + upper(desc->name) : "non-Windows program");
}

void Server::on(Client &c, uint32_t seq, const wire::WinExec &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "WinExec from control");
    reply(c, seq, wire::HandleReply{winExec(r.cmdLine, r.show, taskName(c))});
}

void Server::startPrograms() {
    // WIN.INI's load= programs come up as icons, run= programs normally, then the one named
    // on the command line.
    std::string text, error;
    if (profile::readFile(profilePath(""), &text, &error)) {
        auto f = profile::File::parse(text);
        if (auto load = f.get("windows", "load"))
            for (auto &w : splitWords(*load)) startQueue_.push_back({w, 7, "start (load=)"});
        if (auto run = f.get("windows", "run"))
            for (auto &w : splitWords(*run)) startQueue_.push_back({w, 1, "start (run=)"});
    }
    if (!opts_.program.empty()) {
        std::string line;
        for (auto &w : opts_.program) line += (line.empty() ? "" : " ") + w;
        startQueue_.push_back({line, 1, "start"});
    }
    startNext();
}

// Windows 3.0 runs a new task until it first yields before WinExec returns, so a program
// started after another sees its windows. The programs of the start run one after the other
// in the same way: the next when every task has reached its first wait or ended.
void Server::startNext() {
    while (!startQueue_.empty()) {
        if (!pending_.empty()) return;
        for (auto &[id, c] : clients_)
            if (!c->dead && c->hello && c->kind == wire::ClientKind::Task && c->frames.empty() &&
                !c->waitedOnce)
                return;
        auto s = startQueue_.front();
        startQueue_.pop_front();
        winExec(s.cmdLine, s.show, s.caller);
    }
}

// ---- Instance data ----

void Server::on(Client &c, uint32_t seq, const wire::GetInstanceData &r) {
    Client *target = nullptr;
    for (auto &[id, o] : clients_)
        if (!o->dead && o->kind == wire::ClientKind::Task && o->hInstance == r.hInstance)
            target = o.get();
    if (!target || target->exePath != c.exePath) {
        log("kernel", taskName(c) + ": GetInstanceData of " + hex4(r.hInstance) +
                          (target ? ", an instance of another program" : ", no such instance"));
        return reply(c, seq, wire::GetInstanceData::Reply{});
    }
    uint32_t cid = c.id;
    std::string what = taskName(c) + ": GetInstanceData of " + std::to_string(r.count) +
                       " bytes at " + std::to_string(r.offset) + " of " + hex4(r.hInstance);
    readFor(c, seq, *target, r.offset, r.count, [this, cid, what](Frame &f) {
        // The other instance checks the range against its own data.
        if (!f.result) log("refused", what + ", outside its data");
        replyTo(cid, f.seq, wire::GetInstanceData::Reply{static_cast<uint8_t>(f.result), f.bytes});
    });
}

}  // namespace session
