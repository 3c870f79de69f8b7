/*
 * Reads and edits profile text made of [section] headers and key=value lines. parse splits the
 * text into lines that keep their exact body and line end next to the trimmed name and value,
 * lookups and edits work on that list, and text joins it again, so lines no edit touched come out
 * byte for byte. Names match without regard to ASCII case. On disk, readFile loads a bounded file,
 * writeFileAtomic replaces one through a temporary file beside it, and removeLeftovers clears such
 * temporaries that an interrupted write left behind.
 */
#include "profile.h"
#include "unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace profile {
namespace {

constexpr size_t npos = std::string::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale; other bytes have to match exactly.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != npos;
}

// Always returns false, so that a check can report and return in one statement. A null error is
// allowed here.
bool reject(std::string *error, std::string what, std::string_view value) {
    if (error) *error = what + " \"" + std::string(value) + "\"";
    return false;
}

std::string systemError(const std::string &what, const std::string &path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Removes the temporary file unless told the rename happened.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string &path() const { return path_; }
    void release() { path_.clear(); }

  private:
    std::string path_;
};

}  // namespace

// Classifies one line. The first '=' divides an entry, so "  Size = a=b " gives the name "Size"
// and the value "a=b", while body keeps the blanks. A '[' without a ']' or an '=' without a key
// leaves the kind that Line starts with, and the body is still written back.
File::Line File::makeLine(std::string body, std::string eol) {
    Line line;
    line.body = std::move(body);
    line.eol = std::move(eol);
    // The view is taken of line.body, because the parameter has been moved from by now.
    std::string_view t = trim(line.body);
    if (t.empty()) {
        line.kind = Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Kind::Comment;
    } else if (t.front() == '[') {
        size_t close = t.find(']');
        if (close != npos) {
            line.kind = Kind::Section;
            // Text after the ']' stays in the body but is no part of the name.
            line.name = trim(t.substr(1, close - 1));
        }
    } else if (size_t eq = t.find('='); eq != npos) {
        std::string_view key = trim(t.substr(0, eq));
        if (!key.empty()) {
            line.kind = Kind::Entry;
            line.name = key;
            line.value = trim(t.substr(eq + 1));
        }
    }
    return line;
}

// Splits at each LF and keeps a CR before it as part of the line end. The first complete line end
// becomes eol_, the style for added lines: "a=1\r\nb=2" gives "\r\n" as the style and a last line
// whose own end is empty. Text that ends in LF makes no extra empty line.
File File::parse(std::string_view text) {
    File f;
    bool styleSeen = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string_view raw =
            text.substr(start, lf == npos ? npos : lf - start);  // without the LF
        std::string eol;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            eol = "\r";
        }
        if (lf != npos) {
            eol += '\n';
            if (!styleSeen) f.eol_ = eol;
            styleSeen = true;
        }
        f.lines_.push_back(makeLine(std::string(raw), std::move(eol)));
        start = lf == npos ? text.size() : lf + 1;
    }
    return f;
}

// Returns the first header with this name, or npos. A later section of the same name is therefore
// out of reach for get, keys and set; only removeSection gets to it, by searching again.
size_t File::findSection(std::string_view name) const {
    name = trim(name);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, name)) return i;
    return npos;
}

// The index just past the section's last line: the next header, or lines_.size().
size_t File::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

// Completes the end of a line that something will follow. Without it, an entry added after a last
// line with no line break would run on into that line.
void File::endLine(size_t index) {
    std::string &eol = lines_[index].eol;
    if (eol.empty())
        eol = eol_;
    else if (eol == "\r")
        eol = "\r\n";  // a CR is already there; only its LF is missing
}

// nullopt means the section or key is absent, while "key=" gives an empty string. Of duplicate
// keys the first one counts.
std::optional<std::string> File::get(std::string_view section, std::string_view key) const {
    size_t s = findSection(section);
    if (s == npos) return std::nullopt;
    key = trim(key);
    for (size_t i = s + 1, end = sectionEnd(s); i < end; ++i)
        if (lines_[i].kind == Kind::Entry && sameName(lines_[i].name, key)) return lines_[i].value;
    return std::nullopt;
}

std::vector<std::string> File::keys(std::string_view section) const {
    std::vector<std::string> out;
    size_t s = findSection(section);
    if (s == npos) return out;
    for (size_t i = s + 1, end = sectionEnd(s); i < end; ++i) {
        if (lines_[i].kind != Kind::Entry) continue;
        bool seen = false;
        // Duplicates that differ only in case are listed once, in the spelling of the first.
        for (const std::string &k : out) seen = seen || sameName(k, lines_[i].name);
        if (!seen) out.push_back(lines_[i].name);
    }
    return out;
}

// Replaces the first entry of that name or adds a new one. The checks come before any change, so a
// refusal leaves the lines as they were. They turn away names and values that would read back as
// something else, such as a key holding '=' or a value holding a line break. Blanks around the
// value are written, but get returns it without them.
bool File::set(std::string_view section, std::string_view key, std::string_view value,
               std::string *error) {
    section = trim(section);
    key = trim(key);
    if (section.empty()) return reject(error, "empty section name", section);
    if (hasLineBreak(section)) return reject(error, "line break in section name", section);
    if (section.find(']') != npos) return reject(error, "']' in section name", section);
    if (key.empty()) return reject(error, "empty key name in section", section);
    if (hasLineBreak(key)) return reject(error, "line break in key name", key);
    if (key.find('=') != npos) return reject(error, "'=' in key name", key);
    if (key.front() == ';' || key.front() == '[')
        return reject(error, "key name starts with ';' or '['", key);
    if (hasLineBreak(value)) return reject(error, "line break in value", value);

    size_t s = findSection(section);
    if (s == npos) {
        if (!lines_.empty()) {
            endLine(lines_.size() - 1);
            // One blank line separates the new section from what precedes it, unless one is there
            // already.
            if (lines_.back().kind != Kind::Blank) lines_.push_back(makeLine("", eol_));
        }
        lines_.push_back(makeLine("[" + std::string(section) + "]", eol_));
        lines_.push_back(makeLine(std::string(key) + "=" + std::string(value), eol_));
        return true;
    }
    size_t after = s;  // the line the new entry follows
    for (size_t i = s + 1, end = sectionEnd(s); i < end; ++i) {
        Line &line = lines_[i];
        if (line.kind != Kind::Entry) continue;
        if (sameName(line.name, key)) {
            // Keeps the key's old spelling and the line's own end, but any blanks around the '='
            // are lost.
            line = makeLine(line.name + "=" + std::string(value), std::move(line.eol));
            return true;
        }
        // The new entry goes after the section's last entry, ahead of trailing blank lines and
        // comments. With the header at 0, entries at 1 and 2 and a blank line at 3, it is inserted
        // at 3. A section without entries gets it right below the header.
        after = i;
    }
    endLine(after);
    lines_.insert(lines_.begin() + after + 1,
                  makeLine(std::string(key) + "=" + std::string(value), eol_));
    return true;
}

void File::removeKey(std::string_view section, std::string_view key) {
    size_t s = findSection(section);
    if (s == npos) return;
    key = trim(key);
    size_t end = sectionEnd(s);
    // Removes every duplicate, because get would otherwise find the next one. After an erase the
    // following line has moved to i, so i stays and the end moves back.
    for (size_t i = s + 1; i < end;) {
        if (lines_[i].kind == Kind::Entry && sameName(lines_[i].name, key)) {
            lines_.erase(lines_.begin() + i);
            --end;
        } else {
            ++i;
        }
    }
}

// Repeats until no section of that name is left. Each goes with all its lines up to the next
// header, comments included.
void File::removeSection(std::string_view section) {
    for (size_t s; (s = findSection(section)) != npos;)
        lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
}

std::string File::text() const {
    std::string out;
    for (const Line &line : lines_) {
        out += line.body;
        out += line.eol;
    }
    return out;
}

// A missing file reads as empty text and success. On failure text is left empty, so a caller never
// sees part of a file. error must not be null.
bool readFile(const std::string &path, std::string *text, std::string *error) {
    text->clear();
    common::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return true;
        *error = systemError("cannot open", path, errno);
        return false;
    }
    struct stat st;
    // This refuses a large file before anything is read. The check in the loop is still needed,
    // since the file may grow meanwhile and only regular files are measured here.
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        *error = path + " has " + std::to_string(st.st_size) + " bytes, more than a profile file's " +
                 std::to_string(kMaxFileSize);
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = systemError("cannot read", path, errno);
            text->clear();
            return false;
        }
        if (text->size() + size_t(n) > kMaxFileSize) {
            *error = path + " grew past a profile file's " + std::to_string(kMaxFileSize) +
                     " bytes while it was read";
            text->clear();
            return false;
        }
        text->append(buf, size_t(n));
    }
}

namespace {
// The permission bits of the file that a write replaces (mode stays as it is when there is none);
// false when the path is there but no regular file, or cannot be examined.
bool modeToKeep(const std::string &path, mode_t *mode, std::string *error) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = "cannot replace " + path + ": not a regular file";
            return false;
        }
        *mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        *error = systemError("cannot examine", path, errno);
        return false;
    }
    return true;
}

// Writes all of text; false with errno on failure.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}
}  // namespace

// Writes a temporary file, flushes it and renames it over path, so a reader finds either the old
// content or the new. On each failure before the rename the old file stays as it was, and TempFile
// removes the temporary one. error must not be null.
bool writeFileAtomic(const std::string &path, std::string_view text, std::string *error) {
    size_t slash = path.rfind('/');
    // "a/b.ini" gives the directory "a", "b.ini" gives ".", and "/b.ini" gives "/".
    std::string dir = slash == npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        *error = "no file name in " + path;
        return false;
    }

    mode_t mode = 0600;
    if (!modeToKeep(path, &mode, error)) return false;

    // Beside the target, so the rename stays within one file system and cannot fail half way.
    std::string name = dir + "/." + base + ".XXXXXX";
    common::UniqueFd fd(::mkstemp(name.data()));
    if (fd.get() < 0) {
        *error = systemError("cannot create a temporary file in", dir, errno) + " (writing " +
                 path + ")";
        return false;
    }
    // mkstemp has replaced the X's in name by now, so this holds the real path.
    TempFile temp(name);
    ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);  // the session starts programs

    if (!writeAll(fd.get(), text)) {
        *error = systemError("cannot write", temp.path(), errno) + " (writing " + path + ")";
        return false;
    }
    // mkstemp makes the file readable and writable by its owner alone, so the bits of the replaced
    // file have to be set explicitly.
    if (::fchmod(fd.get(), mode) != 0) {
        *error = systemError("cannot set the mode of", temp.path(), errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on a
    // file with missing content.
    if (::fsync(fd.get()) != 0) {
        *error = systemError("cannot flush", temp.path(), errno) + " (writing " + path + ")";
        return false;
    }
    // Some file systems report a write error only at close, so the result is checked while the old
    // file is still in place.
    if (fd.close() != 0) {
        *error = systemError("cannot close", temp.path(), errno) + " (writing " + path + ")";
        return false;
    }
    if (::rename(temp.path().c_str(), path.c_str()) != 0) {
        *error = systemError("cannot rename " + temp.path() + " to", path, errno);
        return false;
    }
    temp.release();

    // Make the rename itself durable. The new file is in place already, so a failure here is
    // not reported as a failed write.
    common::UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ::fsync(d.get());
    return true;
}

namespace {
// The name mkstemp gives writeFileAtomic's temporary file: "." + a name + "." + six letters or
// digits.
bool isTemporaryName(std::string_view name) {
    constexpr size_t kUnique = 6;
    // The shortest match has nine characters. In ".win.ini.a1B2c3", which has 15, the second dot
    // tested is at index 15 - 6 - 1 = 8.
    if (name.size() < 1 + 1 + 1 + kUnique || name[0] != '.') return false;
    if (name[name.size() - kUnique - 1] != '.') return false;
    for (char c : name.substr(name.size() - kUnique))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
}  // namespace

// Returns the names removed, without the directory; a directory that cannot be opened gives an
// empty list. It must not run while writeFileAtomic is at work in the same directory, since it
// would take away the file about to be renamed.
std::vector<std::string> removeLeftovers(const std::string &dir) {
    std::vector<std::string> removed;
    DIR *d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!isTemporaryName(name)) continue;
        std::string path = dir + "/" + name;
        struct stat st;
        // lstat does not follow a symbolic link, so a link with a matching name is left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            removed.push_back(name);
    }
    ::closedir(d);
    return removed;
}

}  // namespace profile
