/*
 * Decides which directory a session uses, prepares it, and words it for a shell. A choice falls
 * through from the option to the environment to a default for the user; preparing the chosen path
 * creates it if needed, checks it and resolves it to an absolute one. No state is kept, but each
 * call reads the environment and the file system afresh.
 */
#include "session_dir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace wincmd {

std::string defaultSessionDir() {
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) return std::string(xdg) + "/win-session";
    return "/tmp/win-session-" + std::to_string(getuid());
}

bool prepareSessionDir(const std::string &dir, std::string *absolute, std::string *error) {
    if (dir.empty()) {
        *error = "the session directory is empty";
        return false;
    }
    // An existing path is not an error yet; the checks below decide whether it will do.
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
    if (st.st_uid != getuid()) {
        *error = dir + " belongs to uid " + std::to_string(st.st_uid) + ", not to uid " +
                 std::to_string(getuid());
        return false;
    }
    // Covers an existing directory with other permissions and a new one narrowed by the umask. The
    // mask takes in the set-id and sticky bits, so 01700 is reset to 0700 too.
    if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) < 0) {
        *error = "cannot make " + dir + " private (mode 0700): " + std::strerror(errno);
        return false;
    }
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
    if (!::realpath("/proc/self/exe", buf)) return ".";
    std::string path = buf;
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A program directly under the root would otherwise give an empty string.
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
    // An empty dir must be quoted as well, giving WIN_SESSION=''.
    if (!dir.empty() && dir.find_first_not_of(plain) == std::string::npos) return out + dir;
    out += '\'';
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : dir) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + '\'';
}

}  // namespace wincmd
