#include "dos_files.h"

#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include "dos_names.h"
#include "drive_table.h"
#include "task.h"

namespace dos {
namespace {

// The drives of the session the machine joined (its hello's answer), at the machine's current
// directory; nullopt on plain DOS.
std::optional<dosfs::Drives> sessionDrives() {
    const auto &snaps = w16::Task::get().hello().drives;
    if (snaps.empty()) return std::nullopt;
    dosfs::Drives drives;
    for (const auto &d : snaps) drives.add(static_cast<char>(d.letter), d.root);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) drives.enter(cwd);
    return drives;
}

}  // namespace

std::optional<std::string> programPath() {
    const std::string &own = w16::Task::get().hello().modulePath;
    if (own.empty()) return std::nullopt;
    return own;
}

std::optional<std::string> hostFileOf(const std::string &name, bool willCreate) {
    if (name.empty() || name[0] == '/') return std::nullopt;
    // The program's own file, also where the session gave a program on no drive its path.
    if (const std::string &own = w16::Task::get().hello().modulePath;
        !own.empty() && dosfs::upper(name) == own)
        return w16::Task::get().exePath();
    const bool dosPath = name.find('\\') != std::string::npos || name.find(':') != std::string::npos;
    if (!dosPath && ::access(name.c_str(), F_OK) == 0) return std::nullopt;
    auto drives = sessionDrives();
    if (!drives) return std::nullopt;
    std::string error;
    auto found = drives->resolve(name, &error);
    if (!found || found->directory || (!found->exists && !(willCreate && dosPath)))
        return std::nullopt;
    return found->host;
}

}  // namespace dos

// Every DOS program's fopen (the link wraps it): a DOS path is opened at the host file it names.
extern "C" FILE *__real_fopen(const char *name, const char *mode);
extern "C" FILE *__wrap_fopen(const char *name, const char *mode) {
    if (name != nullptr && mode != nullptr) {
        const bool willCreate = mode[0] == 'w' || mode[0] == 'a';
        if (auto host = dos::hostFileOf(name, willCreate)) return __real_fopen(host->c_str(), mode);
    }
    return __real_fopen(name, mode);
}
