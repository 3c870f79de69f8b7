#include "dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace dosfs {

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
        out += isNameChar(c) ? c : '_';
    }
    return upper(out);
}

// Hands out aliases for the long names of one directory, in the order they are asked for. An
// alias is the first of NAME~1.EXT, NAME~2.EXT, ... (the base cut shorter as the number grows)
// that no name of the directory has yet. Which aliases a name can get depends only on the
// first six characters of its base and on its extension, and a name once taken stays taken,
// so the search for each such pair goes on where the last one stopped: the whole directory
// costs about one step a name, where starting each search at ~1 would cost one step for every
// earlier name of the same beginning.
class Aliases {
  public:
    explicit Aliases(std::unordered_set<std::string> &taken) : taken_(taken) {}

    std::string next(const std::string &host) {
        auto dot = host.rfind('.');
        bool hasExt = dot != std::string::npos && dot != 0;
        std::string base = aliasChars(hasExt ? host.substr(0, dot) : host);
        std::string ext = hasExt ? aliasChars(host.substr(dot + 1)) : "";
        if (base.empty()) base = "_";
        if (base.size() > 6) base.resize(6);
        if (ext.size() > 3) ext.resize(3);
        std::string suffix = ext.empty() ? "" : "." + ext;
        int &n = next_[base + suffix];
        for (++n;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string name = base.substr(0, 8 - tail.size()) + tail + suffix;
            if (taken_.insert(name).second) return name;
        }
    }

  private:
    std::unordered_set<std::string> &taken_;
    std::unordered_map<std::string, int> next_;  // per base and extension: the last number tried
};

}  // namespace

bool isDosName(std::string_view name) {
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8 || !allNameChars(base)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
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
        if (::stat(path.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        DirEntry entry;
        entry.host = e->d_name;
        entry.directory = S_ISDIR(st.st_mode);
        entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.modified = st.st_mtime;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.host < b.host; });
    // Names that are DOS names keep them, the first in order winning when only their case
    // differs; the others get aliases that none of those has.
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size() * 2);
    for (auto &e : entries) {
        if (!isDosName(e.host)) continue;
        std::string name = upper(e.host);
        if (taken.insert(name).second) e.dosName = name;
    }
    Aliases aliases(taken);
    for (auto &e : entries)
        if (e.dosName.empty()) e.dosName = aliases.next(e.host);
    return entries;
}

namespace {

// Whether the host entry is one that a directory listing shows: a file or a directory.
bool listed(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

}  // namespace

std::optional<std::string> dosNameIn(const std::string &hostDir, const std::string &hostName) {
    const auto fromListing = [&]() -> std::optional<std::string> {
        for (const auto &e : listDirectory(hostDir))
            if (e.host == hostName) return e.dosName;
        return std::nullopt;
    };
    if (!isDosName(hostName)) return fromListing();
    const std::string name = upper(hostName);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(hostDir.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    bool present = false;
    while (dirent *e = ::readdir(dir.get())) {
        const std::string other = e->d_name;
        if (other == hostName) {
            present = true;
        } else if (other < hostName && other[0] != '.' && upper(other) == name &&
                   listed(hostDir + "/" + other)) {
            return fromListing();  // an earlier entry has the name: this one has an alias
        }
    }
    if (!present || !listed(hostDir + "/" + hostName)) return std::nullopt;
    return name;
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
    return halfMatches(pb, nb, 8) && halfMatches(pe, ne, 3);
}

}  // namespace dosfs
