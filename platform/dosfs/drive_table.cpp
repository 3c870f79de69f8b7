/*
 * Translates between DOS paths and host paths over a table of drives keyed by capital letters.
 * Typed text becomes a DosPath in parse, which works on the text and the table alone; locate then
 * walks that path from the drive's root, one directory listing a level. The way back, dosPathOf,
 * picks the drive by comparing real paths and names each part through dosNameIn. Relative text is
 * read against the current drive and each drive's own current directory, so what was selected or
 * entered before decides what it means.
 */
#include "drive_table.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "dos_names.h"

namespace dosfs {

std::string DosPath::text() const {
    std::string s{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "\\" : "") + parts[i];
    return s;
}

DosPath DosPath::parent() const {
    DosPath p = *this;
    if (!p.parts.empty()) p.parts.pop_back();
    return p;
}

// The name goes in as one part, in capitals but neither split nor cut, so it has to be a DOS name
// already for locate to match it.
DosPath DosPath::child(const std::string &name) const {
    DosPath p = *this;
    p.parts.push_back(upper(name));
    return p;
}

// Trailing slashes go, but a root of "/" stays. Adding a letter again replaces its root and puts
// its current directory back at the root. The first drive added becomes the current one.
void Drives::add(char letter, std::string hostRoot) {
    letter = upper(std::string(1, letter))[0];
    while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
    Drive d;
    d.root = std::move(hostRoot);
    d.cwd.drive = letter;
    drives_[letter] = std::move(d);
    if (drives_.size() == 1) current_ = letter;
}

bool Drives::has(char letter) const {
    return drives_.count(upper(std::string(1, letter))[0]) > 0;
}

bool Drives::select(char letter) {
    letter = upper(std::string(1, letter))[0];
    if (!drives_.count(letter)) return false;
    current_ = letter;
    return true;
}

// The reference is into the table, so a later setCurrentDir on that drive shows through it. A
// letter without a drive makes at() throw std::out_of_range.
const DosPath &Drives::currentDir(char letter) const {
    letter = letter ? upper(std::string(1, letter))[0] : current_;
    return drives_.at(letter).cwd;
}

void Drives::setCurrentDir(const DosPath &path) {
    drives_.at(path.drive).cwd = path;
}

namespace {

// A part as DOS keeps it: capitals, the name cut to 8 characters and the extension to 3.
std::string dosPart(std::string_view part) {
    // Without this, "." would come out as "..": splitDosName returns it whole with no extension,
    // and the trailing dot rule below would add another.
    if (part == "." || part == "..") return std::string(part);
    // "longfilename.html" splits at its last dot and ends as "LONGFILE.HTM".
    auto [base, ext] = splitDosName(part);
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    return upper(ext.empty() && part.back() != '.' ? base : base + "." + ext);
}

}  // namespace

std::optional<DosPath> Drives::parse(std::string_view text, std::string *error) const {
    DosPath path;
    path.drive = current_;
    if (text.size() >= 2 && text[1] == ':') {
        path.drive = upper(text.substr(0, 1))[0];
        text.remove_prefix(2);
        if (!drives_.count(path.drive)) {
            *error = kInvalidDrive;
            return std::nullopt;
        }
    }
    // With no letter typed this fails only while the table is empty, when current_ is still its
    // initial 'C'.
    if (!drives_.count(path.drive)) {
        *error = kInvalidDrive;
        return std::nullopt;
    }
    // "D:FILE" starts from D's own current directory, whichever drive is current; "D:\FILE" starts
    // from D's root.
    if (text.empty() || text[0] != '\\') path.parts = drives_.at(path.drive).cwd.parts;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t end = text.find('\\', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!path.parts.empty()) path.parts.pop_back();
            continue;
        }
        // DOS reads "..." as the parent's parent; anything else of dots alone is no name.
        if (part.find_first_not_of('.') == std::string_view::npos) {
            // One level up for each dot after the first, so "..." climbs two; the root stops the
            // climb.
            for (std::size_t n = 1; n < part.size() && !path.parts.empty(); ++n)
                path.parts.pop_back();
            continue;
        }
        path.parts.push_back(dosPart(part));
    }
    return path;
}

std::optional<HostPath> Drives::locate(const DosPath &path, std::string *error) const {
    auto drive = drives_.find(path.drive);
    if (drive == drives_.end()) {
        *error = kInvalidDrive;
        return std::nullopt;
    }
    HostPath found;
    found.dos = path;
    found.host = drive->second.root;
    found.exists = true;
    found.directory = true;
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        bool last = i + 1 == path.parts.size();
        const DirEntry *match = nullptr;
        // match points into this listing, so what is needed of it is copied to found before the
        // next level. DOS names are unique within a listing, so at most one entry matches.
        auto entries = listDirectory(found.host);
        for (const auto &e : entries)
            if (e.dosName == path.parts[i]) match = &e;
        if (!match) {
            if (!last) {
                *error = "Path not found";
                return std::nullopt;
            }
            found.host += "/" + lower(path.parts[i]);
            found.exists = false;
            found.directory = false;
            return found;
        }
        // A file lists as an empty directory, so without this check "A.TXT\B" would pass as a new
        // file B inside A.TXT.
        if (!last && !match->directory) {
            *error = "Path not found";
            return std::nullopt;
        }
        found.host += "/" + match->host;
        found.directory = match->directory;
    }
    return found;
}

std::optional<HostPath> Drives::resolve(std::string_view text, std::string *error) const {
    auto path = parse(text, error);
    if (!path) return std::nullopt;
    return locate(*path, error);
}

std::optional<std::string> Drives::hostDirectory(const DosPath &path) const {
    std::string error;
    auto found = locate(path, &error);
    if (!found || !found->exists || !found->directory) return std::nullopt;
    return found->host;
}

namespace {

// A host path made absolute, with "." and ".." applied and links followed as far as it exists.
std::string canonical(const std::string &path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    // A file not made yet: its directory's real path and its name.
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    if (!::realpath(dir.c_str(), buf)) return path;
    std::string out = buf;
    // The tail keeps its slash, so a directory of "/" is dropped to give "/new" and not "//new".
    return (out == "/" ? "" : out) + path.substr(slash);
}

}  // namespace

std::optional<DosPath> Drives::dosPathOf(const std::string &hostPath) const {
    std::string host = canonical(hostPath);
    const std::pair<const char, Drive> *best = nullptr;
    std::size_t bestLength = 0;
    for (const auto &entry : drives_) {
        std::string root = canonical(entry.second.root);
        // The character after the root must be a slash: "/data" holds "/data/x" but not
        // "/database". The root "/" already ends in one.
        bool inside = host == root ||
                      (host.compare(0, root.size(), root) == 0 &&
                       (root == "/" || (host.size() > root.size() && host[root.size()] == '/')));
        // The comparison is strict, so of two drives with the same root the earlier letter wins.
        if (inside && (!best || root.size() > bestLength)) {
            best = &entry;
            bestLength = root.size();
        }
    }
    if (!best) return std::nullopt;
    DosPath path;
    path.drive = best->first;
    std::string dir = canonical(best->second.root);
    // For root "/data" and host "/data/src/a.c" this starts at the slash after "data", and the
    // loop takes "src", then "a.c". When host is the root itself the loop does not run and the
    // path is the drive's root.
    std::size_t at = bestLength;
    while (at < host.size()) {
        if (host[at] == '/') ++at;
        std::size_t end = host.find('/', at);
        if (end == std::string::npos) end = host.size();
        std::string part = host.substr(at, end - at);
        at = end;
        if (part.empty()) continue;
        std::string dosName = dosNameIn(dir, part).value_or("");
        if (dosName.empty()) {
            // Not there (yet): only the last part, and only a DOS name, names it.
            if (at < host.size() || !isDosName(part)) return std::nullopt;
            dosName = upper(part);
        }
        path.parts.push_back(dosName);
        // dir grows by the host's own name, not the DOS name, since the next dosNameIn reads that
        // directory on the host.
        dir += (dir == "/" ? "" : "/") + part;
    }
    return path;
}

// When no drive holds the path, both the current drive and the directories stay as they were.
bool Drives::enter(const std::string &hostDir) {
    auto path = dosPathOf(hostDir);
    if (!path) return false;
    current_ = path->drive;
    setCurrentDir(*path);
    return true;
}

std::vector<std::pair<char, std::string>> Drives::list() const {
    std::vector<std::pair<char, std::string>> out;
    for (const auto &[letter, d] : drives_) out.emplace_back(letter, d.root);
    return out;
}

}  // namespace dosfs
