#include "profile.h"
#include "unique_fd.h"
#include "write_file.h"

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

namespace {
// What kind of file st is, for a message.
std::string kindOf(const struct stat &st) {
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// Opens a profile file that is there, for flags, so that neither the open nor a read can block
// the session: what is not a regular file (a FIFO, a device) is refused before it is opened, and
// it is opened without waiting in case it was swapped for one since. ENOENT is left in errno for
// the caller when there is no file.
common::UniqueFd openRegular(const std::string &path, int flags, const char *doing,
                             std::string *error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) *error = systemError("cannot examine", path, errno);
        return common::UniqueFd();
    }
    if (S_ISDIR(st.st_mode)) {
        *error = systemError(doing, path, EISDIR);
        errno = EISDIR;
        return common::UniqueFd();
    }
    if (!S_ISREG(st.st_mode)) {
        *error = std::string(doing) + " " + path + ": " + kindOf(st) + ", not a regular file";
        errno = EINVAL;
        return common::UniqueFd();
    }
    common::UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        *error = systemError(doing, path, errno);
        return fd;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = std::string(doing) + " " + path + ": not a regular file";
        errno = EINVAL;
        return common::UniqueFd();
    }
    // Reads and writes of a regular file do not wait on O_NONBLOCK; clear it all the same.
    ::fcntl(fd.get(), F_SETFL, flags);
    return fd;
}
}  // namespace

bool readFile(const std::string &path, std::string *text, std::string *error) {
    text->clear();
    common::UniqueFd fd = openRegular(path, O_RDONLY, "cannot open", error);
    if (!fd) return errno == ENOENT;
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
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
std::string directoryOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a write to path changes: path itself, or where its symbolic links lead (which
// need not exist yet, as an ordinary write through a dangling link makes its target).
bool followLinks(const std::string &path, std::string *target, std::string *error) {
    constexpr int kMaxLinks = 40;
    std::string p = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *error = systemError("cannot examine", p, errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (links == kMaxLinks) {
            *error = systemError("cannot write", path, ELOOP);
            return false;
        }
        char buf[4096];
        ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n < 0 || size_t(n) == sizeof buf) {
            *error = systemError("cannot read the link", p, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string to(buf, size_t(n));
        p = to.starts_with('/') ? to : directoryOf(p) + "/" + to;
    }
    *target = p;
    return true;
}

// The permission bits of the file that a write replaces (mode stays as it is when there is
// none). False when the file is there but is no regular file, or may not be written as an
// ordinary write could not (its permission bits, a read-only file system): the write fails as
// that one would.
bool modeToKeep(const std::string &path, mode_t *mode, std::string *error) {
    common::UniqueFd fd = openRegular(path, O_WRONLY, "cannot write", error);
    if (!fd) {
        if (errno != ENOENT) return false;
        error->clear();
        return true;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        *error = systemError("cannot examine", path, errno);
        return false;
    }
    *mode = st.st_mode & 07777;
    return true;
}

// The temporary file for path given all of text and the mode, and on the disk, then closed.
bool fillTemporary(common::UniqueFd fd, const std::string &name, std::string_view text, mode_t mode,
                   const std::string &path, std::string *error) {
    if (!common::writeAll(fd.get(), text)) {
        *error = systemError("cannot write", name, errno) + " (writing " + path + ")";
        return false;
    }
    if (::fchmod(fd.get(), mode) != 0) {
        *error = systemError("cannot set the mode of", name, errno);
        return false;
    }
    if (::fsync(fd.get()) != 0) {
        *error = systemError("cannot flush", name, errno) + " (writing " + path + ")";
        return false;
    }
    if (fd.close() != 0) {
        *error = systemError("cannot close", name, errno) + " (writing " + path + ")";
        return false;
    }
    return true;
}
}  // namespace

bool writeFileAtomic(const std::string &path, std::string_view text, std::string *error) {
    if (text.size() > kMaxFileSize) {
        *error = "the new text of " + path + " has " + std::to_string(text.size()) +
                 " bytes, more than a profile file's " + std::to_string(kMaxFileSize) +
                 "; the file is left as it was";
        return false;
    }
    std::string target;
    if (!followLinks(path, &target, error)) return false;
    std::string dir = directoryOf(target);
    std::string base = target.substr(target.rfind('/') == npos ? 0 : target.rfind('/') + 1);
    if (base.empty()) {
        *error = "no file name in " + path;
        return false;
    }

    mode_t mode = 0600;
    if (!modeToKeep(target, &mode, error)) return false;

    // Beside the target, so the rename stays within one file system and cannot fail half way.
    std::string name;
    common::UniqueFd fd = common::createTemporary(dir, base, 0600, &name);
    if (!fd) {
        *error = systemError("cannot create a temporary file in", dir, errno) + " (writing " +
                 path + ")";
        return false;
    }
    TempFile temp(name);

    if (!fillTemporary(std::move(fd), temp.path(), text, mode, path, error)) return false;
    // Over the link's target: a link stays a link.
    if (::rename(temp.path().c_str(), target.c_str()) != 0) {
        *error = systemError("cannot rename " + temp.path() + " to", target, errno);
        return false;
    }
    temp.release();

    // Make the rename itself durable. The new file is in place already, so a failure here is
    // not reported as a failed write.
    common::UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ::fsync(d.get());
    return true;
}

std::vector<std::string> removeLeftovers(const std::string &dir) {
    std::vector<std::string> removed;
    DIR *d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!common::isTemporaryName(name)) continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            removed.push_back(name);
    }
    ::closedir(d);
    return removed;
}

}  // namespace profile
