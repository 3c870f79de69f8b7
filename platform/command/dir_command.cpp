// DIR: the volume and directory lines, one line an entry, the totals; /W wide, /P a page at a
// time.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <ctime>

#include "drives.h"
#include "interpreter.h"
#include "internal_commands.h"
#include "parser.h"

namespace command {

namespace {

constexpr int kPageLines = 23;  // a 25-line screen, less the pause line and one of context

std::string dateTime(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    int hour = tm.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %2d:%02d%c", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year % 100, hour, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
    return buf;
}

std::string entryLine(const DirEntry &e) {
    auto [base, ext] = splitDosName(e.dosName);
    char buf[96];
    if (e.directory)
        std::snprintf(buf, sizeof buf, "%-8s %-3s <DIR>     %s", base.c_str(), ext.c_str(),
                      dateTime(e.modified).c_str());
    else
        std::snprintf(buf, sizeof buf, "%-8s %-3s %9llu %s", base.c_str(), ext.c_str(),
                      static_cast<unsigned long long>(e.size), dateTime(e.modified).c_str());
    return buf;
}

// Writes lines, pausing after each page when asked to.
class Pager {
  public:
    // `shown`: the lines already on the screen (DIR's header).
    Pager(Interpreter &in, bool pause, int shown) : in_(in), pause_(pause), lines_(shown) {}
    // False once Ctrl-C stopped the listing.
    bool line(const std::string &text) {
        if (in_.interrupted()) return false;
        in_.console().line(text);
        if (pause_ && ++lines_ == kPageLines) {
            lines_ = 0;
            in_.console().text("Press any key to continue . . .");
            in_.console().key();
            in_.console().text("\n");
            if (in_.interrupted()) return false;
        }
        return true;
    }

  private:
    Interpreter &in_;
    bool pause_;
    int lines_;
};

}  // namespace

std::string volumeLines(const Drives &drives, char drive) {
    // The serial number stays the same for the same host directory.
    unsigned long hash = 5381;
    for (char c : drives.root(drive)) hash = hash * 33 + static_cast<unsigned char>(c);
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  " Volume in drive %c has no label\n Volume Serial Number is %04lX-%04lX\n",
                  drive, (hash >> 16) & 0xFFFF, hash & 0xFFFF);
    return buf;
}

namespace {

// The entries of a directory that a pattern matches, as DIR shows them: a subdirectory's own
// entries first.
std::vector<DirEntry> dirEntries(const Drives &drives, const DosPath &dir, const std::string &host,
                                 const std::string &pattern) {
    std::vector<DirEntry> shown;
    if (!dir.root()) {
        std::string parentHost = drives.hostDirectory(dir.parent()).value_or(host);
        for (const char *dots : {".", ".."}) {
            DirEntry e;
            e.dosName = dots;
            e.directory = true;
            struct stat st {};
            if (::stat((dots[1] ? parentHost : host).c_str(), &st) == 0) e.modified = st.st_mtime;
            if (wildcardMatch(pattern, dots)) shown.push_back(e);
        }
    }
    for (auto &e : listDirectory(host))
        if (wildcardMatch(pattern, e.dosName)) shown.push_back(e);
    return shown;
}

// One line an entry, or with /W five names a line; false once Ctrl-C stopped the listing.
bool printEntries(Pager &pager, const std::vector<DirEntry> &shown, bool wide) {
    std::string row;
    int column = 0;
    for (const auto &e : shown) {
        if (!wide) {
            if (!pager.line(entryLine(e))) return false;
            continue;
        }
        std::string name = e.directory ? "[" + e.dosName + "]" : e.dosName;
        name.resize(16, ' ');
        row += name;
        if (++column == 5) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (!pager.line(row)) return false;
            row.clear();
            column = 0;
        }
    }
    if (!row.empty()) {
        while (row.back() == ' ') row.pop_back();
        if (!pager.line(row)) return false;
    }
    return true;
}

// The count of entries and their bytes, and the bytes free where the directory lies.
void printTotals(Pager &pager, const std::vector<DirEntry> &shown, const std::string &host) {
    std::uint64_t bytes = 0;
    for (const auto &e : shown) bytes += e.size;
    struct statvfs fs {};
    std::uint64_t free = 0;
    if (::statvfs(host.c_str(), &fs) == 0)
        free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%9zu file(s) %10llu bytes", shown.size(),
                  static_cast<unsigned long long>(bytes));
    pager.line(buf);
    std::snprintf(buf, sizeof buf, "%28llu bytes free", static_cast<unsigned long long>(free));
    pager.line(buf);
}

}  // namespace

int dirCommand(Interpreter &in, std::string_view tail) {
    bool wide = false, pause = false;
    std::string target;
    for (const auto &w : splitWords(tail)) {
        if (isSwitch(w, 'W'))
            wide = true;
        else if (isSwitch(w, 'P'))
            pause = true;
        else if (w[0] == '/') {
            in.console().line("Invalid switch - " + w);
            return 1;
        } else if (target.empty())
            target = w;
    }
    Drives &drives = in.drives();
    std::string error;
    auto path = drives.parse(target, &error);
    if (!path) {
        in.console().line(error);
        return 1;
    }
    // A directory lists all it holds; anything else is a pattern in its directory, "*.*" for
    // what has no extension given.
    DosPath dir = *path;
    std::string pattern = "*.*";
    auto whole = drives.locate(*path, &error);
    if (!(whole && whole->exists && whole->directory)) {
        dir = path->parent();
        pattern = path->parts.back();
        if (pattern.find('.') == std::string::npos) pattern += ".*";
    }
    auto host = drives.hostDirectory(dir);
    in.console().text("\n" + volumeLines(drives, dir.drive));
    if (!host) {
        in.console().line("Path not found");
        return 1;
    }
    in.console().line(" Directory of  " + dir.text());
    in.console().line("");

    std::vector<DirEntry> shown = dirEntries(drives, dir, *host, pattern);
    if (shown.empty()) {
        in.console().line("File not found");
        return 1;
    }
    Pager pager(in, pause, 5);  // the blank, volume, serial number, directory and blank lines
    if (printEntries(pager, shown, wide)) printTotals(pager, shown, *host);
    return 0;
}

}  // namespace command
