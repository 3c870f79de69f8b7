/*
 * Turns a command line's program word into a file and a verdict on that file. The directory list
 * from searchDirs feeds locateProgram, whose result carries the stat taken when the file was
 * found; ProgramKinds::classify can take that stat as its cache key, sparing a second one. Only on
 * a cache miss does classifyProgram open the file. Failures travel as small numbers with a text
 * beside them, and 0 means success in Located and Classified, whereas in execError it is itself an
 * error code.
 */
#include "program_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "elf_file.h"
#include "text_helpers.h"
#include "unique_fd.h"

namespace session {

namespace {

bool isFile(const std::string &p, struct stat *st) {
    return stat(p.c_str(), st) == 0 && S_ISREG(st->st_mode);
}
bool isDir(const std::string &p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findExact(const std::string &dir, const std::string &name, struct stat *st) {
    std::string exact = dir + "/" + name;
    return isFile(exact, st) ? exact : "";
}

// *st describes the file only when the returned path is non-empty; a failed try may leave it
// holding something else, such as a directory's status.
std::string findAnyCase(const std::string &dir, const std::string &name, struct stat *st) {
    if (auto exact = findExact(dir, name, st); !exact.empty()) return exact;
    std::string want = common::upper(name);
    if (DIR *d = opendir(dir.c_str())) {
        std::string found;
        while (dirent *e = readdir(d))
            if (common::upper(e->d_name) == want) {
                found = dir + "/" + e->d_name;
                break;
            }
        closedir(d);
        if (!found.empty() && isFile(found, st)) return found;
    }
    return "";
}

}  // namespace

std::string findFileAnyCase(const std::string &dir, const std::string &name) {
    struct stat st {};
    return findAnyCase(dir, name, &st);
}

namespace {

// "NAME.EXE" is also looked for as "NAME": the platform's programs carry no extension.
std::vector<std::string> namesFor(const std::string &prog) {
    // The name as written comes first, so a real NAME.EXE wins over NAME in the same directory. A
    // bare ".EXE" gets no second form, which would be empty.
    std::vector<std::string> names{prog};
    if (prog.size() > 4 && common::upper(prog.substr(prog.size() - 4)) == ".EXE")
        names.push_back(prog.substr(0, prog.size() - 4));
    return names;
}

Located locateWithDirectory(const std::string &prog, const std::string &currentDir) {
    std::string full = prog[0] == '/' ? prog : currentDir + "/" + prog;
    // full has a slash here, since the caller passes only names with one. For "/prog" dir comes
    // out empty, which stands for the root: it skips the directory check and is searched as "/".
    std::string dir = full.substr(0, full.rfind('/'));
    if (!dir.empty() && !isDir(dir)) return {"", 3, "no directory " + dir};
    struct stat st {};
    for (auto &name : namesFor(full.substr(full.rfind('/') + 1)))
        if (auto path = findAnyCase(dir.empty() ? "/" : dir, name, &st); !path.empty())
            return {path, 0, "", st};
    return {"", 2, "no file " + full};
}

// What the host can run: an executable file that is an ELF program or a script.
bool hostProgram(const std::string &path) {
    if (access(path.c_str(), X_OK) != 0) return false;
    common::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return false;
    char head[4] = {};
    ssize_t n = ::read(fd.get(), head, sizeof head);
    // A script may be shorter than four bytes, so two are enough for "#!", while the ELF mark
    // needs all four.
    return (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}

}  // namespace

std::vector<std::string> splitWords(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        // Trailing blanks leave j equal to i, so no empty word is added: " a  b " gives "a" and
        // "b".
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::vector<std::string> searchDirs(const std::string &currentDir, const std::string &windowsDir,
                                    const std::string &systemDir, const char *path) {
    std::vector<std::string> dirs{currentDir, windowsDir, systemDir};
    if (path)
        for (std::string rest = path; !rest.empty();) {
            auto colon = rest.find(':');
            // Without a colon the count is npos and the whole rest is taken. "/a::/b" yields "/a",
            // "" and "/b"; locateProgram skips the empty one.
            dirs.push_back(rest.substr(0, colon));
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        }
    return dirs;
}

Located locateProgram(const std::string &prog, const std::string &currentDir,
                      const std::vector<std::string> &dirs) {
    if (prog.find('/') != std::string::npos) return locateWithDirectory(prog, currentDir);
    // The name as written first, in every directory; only then in any letter case, which
    // means reading whole directories.
    auto names = namesFor(prog);
    for (bool anyCase : {false, true})
        for (auto &d : dirs)
            for (auto &n : names) {
                // An empty directory would make the path "/name" and so search the root.
                if (d.empty()) continue;
                struct stat st {};
                auto path = anyCase ? findAnyCase(d, n, &st) : findExact(d, n, &st);
                if (!path.empty()) return {path, 0, "", st};
            }
    return {"", 2, "no program " + prog};
}

Classified classifyProgram(const std::string &path) {
    std::string error;
    w16::ElfError elfError = w16::ElfError::None;
    if (auto section = w16::readElfSection(path, w16::kModuleSection, &error, &elfError,
                                           w16::kMaxDescriptorSize)) {
        auto desc = w16::parseDescriptor(*section, &error);
        if (!desc) return {{}, 11, "a bad module descriptor in " + path + ": " + error};
        // 3.0 and anything lower pass; 3.10 is refused with 10.
        if (desc->versionMajor > 3 || (desc->versionMajor == 3 && desc->versionMinor > 0))
            return {{}, 10, path + " wants Windows " + std::to_string(desc->versionMajor) + "." +
                                std::to_string(desc->versionMinor)};
        return {std::move(desc), 0, ""};
    }
    // An executable image that does not hold together is no program, whatever it claims.
    if (elfError == w16::ElfError::Malformed) return {{}, 11, error};
    if (!hostProgram(path)) return {{}, 11, path + " is no program"};
    // No descriptor and error 0 together mean a program for the host.
    return {};
}

uint16_t execError(int error) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return 3;
        case ENOMEM:
        case EAGAIN:
        case EMFILE:
        case ENFILE:
        case E2BIG:
            return 0;
        default:
            return 11;
    }
}

namespace {
bool sameFile(const struct stat &a, const struct stat &b) {
    auto same = [](const timespec &x, const timespec &y) {
        return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
    };
    // The change time also catches a rewrite that keeps the size and puts the modification time
    // back.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mode == b.st_mode && same(a.st_mtim, b.st_mtim) && same(a.st_ctim, b.st_ctim);
}
}  // namespace

Classified ProgramKinds::classify(const std::string &path, const struct stat *found) {
    struct stat st {};
    if (found)
        st = *found;
    else if (::stat(path.c_str(), &st) != 0)
        return classifyProgram(path);
    if (auto it = kept_.find(path); it != kept_.end() && sameFile(it->second.st, st))
        return it->second.kind;
    // The stat is older than this read. If the file changes in between, the entry holds the
    // earlier status, and the next call finds a difference and classifies again.
    Classified kind = classifyProgram(path);
    // Dropping everything at the limit costs only fresh reads, as callers hold copies, not
    // references into the map.
    if (kept_.size() >= kMaxKept) kept_.clear();
    kept_[path] = Kept{st, kind};
    return kind;
}

}  // namespace session
