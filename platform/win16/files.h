// DOS paths for the library's calls that take or give file names.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace w16 {

// The DOS path of a host path on the session's drives; the host path itself on none.
std::string dosPathOf(const std::string &hostPath);

// The host file a DOS path names (one not there yet only when willCreate), or nullopt with
// DOS's error code (2 file, 3 path not found, 15 invalid drive) in *error.
std::optional<std::string> hostFileOf(const std::string &name, bool willCreate, WORD *error);

// A profile file's name for the session: one with a drive or a directory made its host path;
// one without is the Windows directory's, and stays as it is.
std::string profileFileOf(const std::string &name);

}  // namespace w16
