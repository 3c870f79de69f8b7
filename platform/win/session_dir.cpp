/*
 * Chooses the directory a session lives in, makes it private to the user, and writes its path as a
 * shell assignment. Choosing is separate from preparing: chooseSession only picks a path, and
 * prepareSessionDir touches the disk. Preparation looks first at who can write in the parent, and
 * that decides between a strict route, which refuses an existing directory that does not fit, and
 * a lenient one, which may correct its mode.
 */
#include "session_dir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace wincmd {

std::string defaultSessionDir() {
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // An empty XDG_RUNTIME_DIR counts as unset; otherwise the path would become "/win-session" in
    // the root.
    if (xdg && *xdg) return std::string(xdg) + "/win-session";
    return "/tmp/win-session-" + std::to_string(getuid());
}

namespace {
// The directory that holds path, as written (trailing slashes ignored).
std::string parentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    // Works on the text alone: "work" gives ".", "/work" gives "/", and "/tmp/work/" gives "/tmp".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether someone other than the user (and root) can make entries in dir: /tmp and its like.
bool othersCanWrite(const std::string &dir) {
    struct stat st;
    // A parent that cannot be examined counts as not shared, so a missing one goes to the ordinary
    // route, where mkdir fails and its reason is reported.
    if (::stat(dir.c_str(), &st) != 0) return false;
    // Group write counts only when the group is not the user's own. A foreign owner counts
    // whatever the mode says, since an owner can change the mode at will.
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != getgid()) ||
           (st.st_uid != getuid() && st.st_uid != 0);
}

std::string octal(unsigned mode) {
    // Callers mask the mode with 07777, so four digits and the terminator fit.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", mode);
    return buf;
}

// In a place where others can write, the directory is made here, or is one the user made: it is
// never followed as a link nor taken over, and nothing in it is changed to make it fit.
bool checkSharedPlace(const std::string &dir, const std::string &parent, std::string *error) {
    // Creating comes before looking: success proves that this call made the directory, with no
    // earlier check that could go stale. Only EEXIST leads on to judging what is there.
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // Made now; the umask may have taken bits away, never added any.
        if (::chmod(dir.c_str(), 0700) < 0) {
            *error = "cannot make " + dir + " private (mode 0700): " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (errno != EEXIST) {
        *error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    const std::string refused = "; a session directory in " + parent +
                                ", where others can write, must be a real directory of yours "
                                "with mode 0700 (remove it, or name another with --dir)";
    struct stat st;
    if (::lstat(dir.c_str(), &st) < 0) {
        *error = "cannot examine " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *error = dir + " is a symbolic link, not a directory" + refused;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = dir + " is not a directory" + refused;
        return false;
    }
    if (st.st_uid != getuid()) {
        *error = dir + " belongs to uid " + std::to_string(st.st_uid) + ", not to uid " +
                 std::to_string(getuid()) + refused;
        return false;
    }
    // The mask takes in the setuid, setgid and sticky bits, so 01700 is refused just as 0755 is.
    if ((st.st_mode & 07777) != 0700) {
        *error = dir + " has mode " + octal(st.st_mode & 07777) + ", not 0700" + refused;
        return false;
    }
    return true;
}
}  // namespace

// On true *absolute is set; on false *error holds the reason and *absolute is left as it was.
bool prepareSessionDir(const std::string &dir, std::string *absolute, std::string *error) {
    if (dir.empty()) {
        *error = "the session directory is empty";
        return false;
    }
    const std::string parent = parentOf(dir);
    if (othersCanWrite(parent)) {
        if (!checkSharedPlace(dir, parent, error)) return false;
    } else {
        // An existing entry is no error here. The stat below follows links, so on this route a
        // link to a directory of the user's own is accepted.
        if (::mkdir(dir.c_str(), 0700) < 0 && errno != EEXIST) {
            *error = "cannot create " + dir + ": " + std::strerror(errno);
            return false;
        }
        struct stat st;
        if (::stat(dir.c_str(), &st) < 0) {
            *error = "cannot examine " + dir + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            *error = dir + " is not a directory";
            return false;
        }
        // Ownership is settled before any mode change, because root's chmod would succeed on
        // another user's directory.
        if (st.st_uid != getuid()) {
            *error = dir + " belongs to uid " + std::to_string(st.st_uid) + ", not to uid " +
                     std::to_string(getuid());
            return false;
        }
        // A directory others share (/tmp itself) is not made private under their feet.
        if (st.st_mode & S_IWOTH) {
            *error = dir + " is a directory others can write to (mode " +
                     octal(st.st_mode & 07777) + "), not one to make private to a session";
            return false;
        }
        // An existing directory with mode 0755 is brought down to 0700 here, while 0777 was
        // already refused above.
        if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) < 0) {
            *error = "cannot make " + dir + " private (mode 0700): " + std::strerror(errno);
            return false;
        }
    }
    // realpath needs the path to exist, so this step comes after creation; the buffer must hold
    // PATH_MAX bytes.
    char buf[PATH_MAX];
    if (!::realpath(dir.c_str(), buf)) {
        *error = "cannot resolve " + dir + ": " + std::strerror(errno);
        return false;
    }
    *absolute = buf;
    return true;
}

std::string executableDir() {
    char buf[PATH_MAX];
    // On Linux this link leads to the running binary, whatever the current directory or argv[0].
    // If it cannot be resolved, programs are sought in the current directory.
    if (!::realpath("/proc/self/exe", buf)) return ".";
    std::string path = buf;
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

SessionChoice chooseSession(const std::string &dirOption) {
    if (!dirOption.empty()) return {dirOption, "--dir"};
    const char *env = std::getenv("WIN_SESSION");
    if (env && *env) return {env, "WIN_SESSION"};
    return {defaultSessionDir(), "the default directory"};
}

std::string sessionAssignment(const std::string &dir) {
    static const std::string_view plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@%+=:,./_-";
    std::string out = "WIN_SESSION=";
    // An empty dir has no offending character either, so it is tested on its own and comes out as
    // WIN_SESSION=''.
    if (!dir.empty() && dir.find_first_not_of(plain) == std::string::npos) return out + dir;
    out += '\'';
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds \' and
    // opens it again: it's becomes 'it'\''s'.
    for (char c : dir) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + '\'';
}

}  // namespace wincmd
