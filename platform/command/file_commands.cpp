// CD, MD, RD, TYPE, COPY, DEL and REN, on the drives' host directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "drives.h"
#include "interpreter.h"
#include "internal_commands.h"
#include "parser.h"

namespace command {

namespace {

// The words of a tail that are not switches.
std::vector<std::string> arguments(std::string_view tail) {
    // A word starting with '/' is dropped wherever it stands, so the commands below see parameters
    // by position, without their switches.
    std::vector<std::string> out;
    for (auto &w : splitWords(tail))
        if (w[0] != '/') out.push_back(w);
    return out;
}

// Says so when a command is given fewer than `needed` parameters.
bool missing(Interpreter &in, const std::vector<std::string> &args, std::size_t needed) {
    if (args.size() >= needed) return false;
    in.console().line("Required parameter missing");
    return true;
}

// The files a name stands for: the one it names, or those its wildcards match; each with its
// DOS path and host path. The directory is given even when nothing matches.
struct Matches {
    // DEL, COPY and REN work from this list, taken once before they change anything. Files that
    // appear while they run are not picked up, and a host name in it stays right even when a
    // change gives the remaining files other aliases.
    DosPath dir;
    std::string hostDir;
    std::vector<DirEntry> files;
};

std::optional<Matches> matchFiles(Interpreter &in, const std::string &name) {
    std::string error;
    auto path = in.drives().parse(name, &error);
    if (!path) {
        // Failures are reported here, so callers just return 1 on nullopt. A name that matches
        // nothing is no failure: it comes back with `files` empty, and each caller words its own
        // message.
        in.console().line(error);
        return std::nullopt;
    }
    Matches m;
    std::string pattern;
    // A pattern such as *.TXT is located like a name. No DOS name contains '*' or '?', so it comes
    // back as not existing and goes on to the else branch.
    auto whole = in.drives().locate(*path, &error);
    if (whole && whole->exists && whole->directory) {
        m.dir = *path;  // a directory stands for all its files
        pattern = "*.*";
    } else {
        if (path->parts.empty()) return std::nullopt;
        // The last part serves as the pattern even without wildcards; it then matches at most one
        // file, as DOS names are unique within a directory.
        m.dir = path->parent();
        pattern = path->parts.back();
    }
    // Also catches a missing directory on the way, for which locate gave nullopt above.
    auto host = in.drives().hostDirectory(m.dir);
    if (!host) {
        in.console().line("Path not found");
        return std::nullopt;
    }
    m.hostDir = *host;
    for (auto &e : listDirectory(*host))
        if (!e.directory && wildcardMatch(pattern, e.dosName)) m.files.push_back(e);
    return m;
}

bool copyFile(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Chunk by chunk: inserting a whole stream buffer that gives nothing (an empty file)
    // would count as a failed write.
    char buf[64 * 1024];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        if (!out.write(buf, in.gcount())) return false;
        if (in.eof()) break;
    }
    return !in.bad() && static_cast<bool>(out.flush());
}

// The file name a REN or COPY target gives a source, with DOS's wildcard filling: a '?' or
// '*' of the target takes the source's character(s) at that place.
std::string fillName(const std::string &target, const std::string &source) {
    auto [tb, te] = splitDosName(target);
    auto [sb, se] = splitDosName(source);
    auto fill = [](const std::string &t, const std::string &s) {
        std::string out;
        // Places count from the start of each half: NEW* over README gives NEW and then DME, so
        // NEWDME. The '*' ends its half, and a '?' past the end of the source adds nothing. With
        // *.BAK, README.MD becomes README.BAK.
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '*') {
                if (i < s.size()) out += s.substr(i);
                break;
            }
            if (t[i] == '?') {
                if (i < s.size()) out += s[i];
            } else {
                out += t[i];
            }
        }
        return out;
    };
    std::string base = fill(tb, sb), ext = fill(te, se);
    return upper(ext.empty() ? base : base + "." + ext);
}

}  // namespace

int cdCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    Drives &drives = in.drives();
    if (args.empty()) {
        in.console().line(drives.currentDir().text());
        return 0;
    }
    std::string arg = upper(args[0]);
    // A drive alone asks for that drive's current directory and changes nothing.
    if (arg.size() == 2 && arg[1] == ':') {
        if (!drives.has(arg[0])) {
            in.console().line(kInvalidDrive);
            return 1;
        }
        in.console().line(drives.currentDir(arg[0]).text());
        return 0;
    }
    std::string error;
    auto path = drives.parse(args[0], &error);
    if (!path) {
        in.console().line(error);
        return 1;
    }
    // Checked before it is stored, since setCurrentDir takes any path on a known drive.
    if (!drives.hostDirectory(*path)) {
        in.console().line("Invalid directory");
        return 1;
    }
    // Sets the directory of the drive named in the path, but does not select it: CD D:\BAR leaves
    // the current drive as it was.
    drives.setCurrentDir(*path);
    return 0;
}

int mdCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 1)) return 1;
    std::string error;
    auto found = in.drives().resolve(args[0], &error);
    // mkdir comes last, so it runs only for a name that is still free in an existing directory.
    // The host directory gets the lower-cased name: MD DOCS makes docs. Every failure, an invalid
    // drive included, gets the same message.
    if (!found || found->exists || found->dos.root() || ::mkdir(found->host.c_str(), 0777) != 0) {
        in.console().line("Unable to create directory");
        return 1;
    }
    return 0;
}

int rdCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 1)) return 1;
    std::string error;
    auto found = in.drives().resolve(args[0], &error);
    const DosPath &cwd = in.drives().currentDir(found ? found->dos.drive : 0);
    // True when the target is the drive's current directory or lies above it: in C:\A\B, both
    // C:\A\B and C:\A are refused. The sizes are compared first because std::equal would otherwise
    // read past the end of cwd.parts.
    bool current = found && found->dos.parts.size() <= cwd.parts.size() &&
                   std::equal(found->dos.parts.begin(), found->dos.parts.end(), cwd.parts.begin());
    if (!found || !found->exists || !found->directory || found->dos.root() || current ||
        !listDirectory(found->host).empty() || ::rmdir(found->host.c_str()) != 0) {
        in.console().line("Invalid path, not directory,\nor directory not empty");
        return 1;
    }
    return 0;
}

int typeCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 1)) return 1;
    if (hasWildcards(args[0])) {
        in.console().line("Invalid filename or file not found");
        return 1;
    }
    auto found = in.existingFile(args[0]);
    if (!found) return 1;
    int fd = ::open(found->host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        in.console().line("File not found");
        return 1;
    }
    char buf[8192];
    for (;;) {
        if (in.interrupted()) break;
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can break off a read. Going round again checks interrupted() before reading
        // further, so an interrupt ends the command and another signal does not cut the text
        // short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view chunk(buf, static_cast<std::size_t>(n));
        auto eof = chunk.find('\x1a');  // the end of a DOS text file
        // Without the mark `eof` is npos, and substr gives the whole chunk. With it, the bytes
        // before it are shown and the rest of the file is not read.
        in.console().raw(chunk.substr(0, eof));
        if (eof != std::string_view::npos) break;
    }
    ::close(fd);
    return 0;
}

// COPY CON FILE: what is typed, up to Ctrl-Z or the end of the input, into the file; nothing
// when Ctrl-C ends it.
int copyFromConsole(Interpreter &in, const std::string &target) {
    std::string error;
    auto to = in.drives().resolve(target, &error);
    if (!to || to->directory) {
        in.console().line(to ? "File creation error" : error);
        in.console().line("        0 file(s) copied");
        return 1;
    }
    std::string text;
    for (;;) {
        auto line = in.console().readLine();
        if (!line && in.interrupted()) {
            in.console().endInterruptedLine();  // Ctrl-C abandons the copy, as at DOS
            return 1;
        }
        if (!line) break;
        auto eof = line->find('\x1a');
        text += line->substr(0, eof);
        if (eof != std::string::npos) break;
        text += "\r\n";
    }
    std::ofstream out(to->host, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        in.console().line("File creation error");
        in.console().line("        0 file(s) copied");
        return 1;
    }
    in.console().line("        1 file(s) copied");
    return 0;
}

int copyCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 1)) return 1;
    if (deviceName(args[0]) == "CON" && args.size() > 1) return copyFromConsole(in, args[1]);
    auto sources = matchFiles(in, args[0]);
    if (!sources) return 1;
    if (sources->files.empty()) {
        in.console().line("File not found");
        in.console().line("        0 file(s) copied");
        return 1;
    }
    std::string error;
    std::optional<HostPath> target;
    if (args.size() > 1) {
        target = in.drives().resolve(args[1], &error);
    } else {
        target = in.drives().locate(in.drives().currentDir(), &error);
    }
    if (!target) {
        in.console().line(error);
        in.console().line("        0 file(s) copied");
        return 1;
    }
    bool intoDirectory = target->exists && target->directory;
    std::string targetName = args.size() > 1 ? target->dos.parts.empty() ? "" : target->dos.parts.back() : "";
    // The target directory's files by their DOS names, listed once: a copy under a name
    // that is not there yet gets the lower-case host name, which is a DOS name and so leaves
    // every alias in the directory as it was, and is added.
    std::unordered_map<std::string, std::string> targetFiles;
    if (intoDirectory)
        for (auto &e : listDirectory(target->host)) targetFiles.emplace(e.dosName, e.host);
    int copied = 0;
    bool failed = false;
    for (const auto &f : sources->files) {
        std::string from = sources->hostDir + "/" + f.host;
        std::string to;
        if (intoDirectory) {
            auto [at, added] = targetFiles.emplace(f.dosName, lower(f.dosName));
            to = target->host + "/" + at->second;
        } else if (hasWildcards(targetName)) {
            auto there = in.drives().locate(target->dos.parent().child(fillName(targetName, f.dosName)), &error);
            if (!there) continue;
            to = there->host;
        } else {
            to = target->host;
        }
        struct stat a, b;
        if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino) {
            in.console().line("File cannot be copied onto itself");
            failed = true;
            continue;
        }
        if (hasWildcards(args[0])) in.console().line(sources->dir.child(f.dosName).text());
        if (!copyFile(from, to)) {
            in.console().line("File creation error");
            failed = true;
            continue;
        }
        ++copied;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
    in.console().line(line);
    return failed ? 1 : 0;
}

int delCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 1)) return 1;
    auto matches = matchFiles(in, args[0]);
    if (!matches) return 1;
    std::string error;
    auto path = in.drives().parse(args[0], &error);
    auto whole = path ? in.drives().locate(*path, &error) : std::nullopt;
    // matchFiles gives the files but not whether the whole directory was meant, so the name is
    // read again. Both DEL DOCS, for a directory, and DEL DOCS\*.* ask first.
    bool everything = (whole && whole->exists && whole->directory) ||
                      (path && !path->parts.empty() && path->parts.back() == "*.*");
    if (everything) {
        in.console().text("All files in directory will be deleted!\nAre you sure (Y/N)?");
        auto answer = in.console().readLine();
        // Anything but an answer beginning with Y or y, the end of the input included, deletes
        // nothing and returns 0.
        if (!answer || upper(*answer).find('Y') != 0) return 0;
    }
    if (matches->files.empty()) {
        in.console().line("File not found");
        return 1;
    }
    bool failed = false;
    for (const auto &f : matches->files) {
        std::string host = matches->hostDir + "/" + f.host;
        if (::unlink(host.c_str()) != 0) {
            in.console().line("Access denied");
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

int renCommand(Interpreter &in, std::string_view tail) {
    auto args = arguments(tail);
    if (missing(in, args, 2)) return 1;
    if (args[1].find_first_of("\\:") != std::string::npos) {
        in.console().line("Invalid parameter");
        return 1;
    }
    auto matches = matchFiles(in, args[0]);
    if (!matches) return 1;
    if (matches->files.empty()) {
        in.console().line("Duplicate file name or file not found");
        return 1;
    }
    // The names of the directory as they were listed, kept up to date with each rename, so
    // that renaming many files lists the directory once rather than once a file. A renamed
    // file gets the new name in lower case as its host name, which is a DOS name.
    std::unordered_set<std::string> names;
    for (auto &e : listDirectory(matches->hostDir)) names.insert(e.dosName);
    bool failed = false;
    for (const auto &f : matches->files) {
        std::string newName = fillName(upper(args[1]), f.dosName);
        std::string to = matches->hostDir + "/" + lower(newName);
        struct stat st;
        // The host check stands guard as well: rename() would replace a file silently.
        if (!isDosName(newName) || names.count(newName) || ::lstat(to.c_str(), &st) == 0) {
            in.console().line("Duplicate file name or file not found");
            failed = true;
            continue;
        }
        std::string from = matches->hostDir + "/" + f.host;
        if (::rename(from.c_str(), to.c_str()) != 0) {
            in.console().line("Duplicate file name or file not found");
            failed = true;
            continue;
        }
        names.erase(f.dosName);
        names.insert(newName);
    }
    return failed ? 1 : 0;
}

}  // namespace command
