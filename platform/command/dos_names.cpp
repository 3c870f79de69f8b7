/*
 * Gives the entries of a host directory names of the 8.3 kind and matches wildcard patterns
 * against such names. listDirectory reads and sorts a directory, then names its entries in two
 * passes: names that isDosName accepts are kept in capitals, and aliasFor makes up the rest.
 * wildcardMatch cuts pattern and name with splitDosName and compares the halves padded with
 * blanks. No state is kept between calls, so an alias depends on what the directory holds at that
 * moment.
 */
#include "dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

namespace command {

namespace {

bool isNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool allNameChars(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isNameChar);
}

// The characters of a long name that may stand in an alias: blanks and dots dropped, other
// characters DOS does not allow made '_', letters in capitals.
std::string aliasChars(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '.') continue;
        // Works byte by byte, so a UTF-8 character of two bytes becomes two '_'.
        out += isNameChar(c) ? c : '_';
    }
    return upper(out);
}

std::string aliasFor(const std::string &host, const std::set<std::string> &taken) {
    auto dot = host.rfind('.');
    std::string base = aliasChars(dot == std::string::npos || dot == 0 ? host : host.substr(0, dot));
    std::string ext = dot == std::string::npos || dot == 0 ? "" : aliasChars(host.substr(dot + 1));
    // A base of blanks alone leaves nothing: " .txt" becomes _~1.TXT.
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    for (int n = 1;; ++n) {
        std::string tail = "~" + std::to_string(n);
        // The tail takes its room from the base so that both fit in 8: CMAKELISTS gives CMAKEL~1,
        // and from ~10 on five characters are left, CMAKE~10.
        std::string name = base.substr(0, 8 - tail.size()) + tail;
        if (!ext.empty()) name += "." + ext;
        if (!taken.count(name)) return name;
    }
}

}  // namespace

bool isDosName(std::string_view name) {
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8 || !allNameChars(base)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    // A dot needs something after it, so "README." is refused; a second dot is refused too, being
    // no name character.
    return !ext.empty() && ext.size() <= 3 && allNameChars(ext);
}

std::vector<DirEntry> listDirectory(const std::string &hostDir) {
    std::vector<DirEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(hostDir.c_str()), ::closedir);
    if (!dir) return entries;
    while (dirent *e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;
        struct stat st;
        std::string path = hostDir + "/" + e->d_name;
        // stat follows symbolic links, so a link is listed as what it points to and a dangling one
        // is left out.
        if (::stat(path.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        DirEntry entry;
        entry.host = e->d_name;
        entry.directory = S_ISDIR(st.st_mode);
        entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.modified = st.st_mtime;
        entries.push_back(std::move(entry));
    }
    // Byte order puts README.md before readme.md, so the first keeps README.MD and the second
    // becomes README~1.MD.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.host < b.host; });
    // Names that are DOS names keep them, the first in order winning when only their case
    // differs; the others get aliases that none of those has.
    std::set<std::string> taken;
    for (auto &e : entries) {
        if (!isDosName(e.host)) continue;
        std::string name = upper(e.host);
        if (taken.insert(name).second) e.dosName = name;
    }
    // Needs the first pass finished: beside a host file CMAKEL~1.TXT, CMakeLists.txt finds that
    // name taken and becomes CMAKEL~2.TXT. An empty dosName marks an entry still waiting.
    for (auto &e : entries) {
        if (!e.dosName.empty()) continue;
        e.dosName = aliasFor(e.host, taken);
        taken.insert(e.dosName);
    }
    return entries;
}

std::pair<std::string, std::string> splitDosName(std::string_view name) {
    if (name == "." || name == "..") return {std::string(name), ""};
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {std::string(name), ""};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

bool hasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

namespace {

// One half of a name against one half of a pattern, both padded with blanks to `width`.
bool halfMatches(std::string_view pattern, std::string_view name, std::size_t width) {
    std::string p, n(upper(name));
    for (char c : upper(pattern)) {
        if (c == '*') {
            while (p.size() < width) p += '?';
            // What follows the '*' in this half is dropped, so "A*B" matches just as "A*" does.
            break;
        }
        p += c;
    }
    if (p.size() > width || n.size() > width) return false;
    p.resize(width, ' ');
    n.resize(width, ' ');
    for (std::size_t i = 0; i < width; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    auto [pb, pe] = splitDosName(pattern);
    auto [nb, ne] = splitDosName(name);
    // A pattern without a dot has an empty extension half, so "*" matches MAKEFILE but not
    // README.MD, while "*.*" matches both.
    return halfMatches(pb, nb, 8) && halfMatches(pe, ne, 3);
}

}  // namespace command
