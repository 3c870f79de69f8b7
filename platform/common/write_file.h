// Writing a whole file, and the temporary files that a write makes on its way.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "unique_fd.h"

namespace common {

// A file's new text is written to a temporary file beside it and renamed over it. The temporary
// file's name is ".win-new." + the file's name + "." + six letters or digits: a name of the
// platform's own, so that what an interrupted write leaves can be told from a user's files.
inline constexpr std::string_view kTemporaryPrefix = ".win-new.";

// Whether a directory entry's name is one that createTemporary gives.
bool isTemporaryName(std::string_view name);

// Creates a new temporary file for base in dir (O_EXCL, never through a link) with the given
// permission bits (the umask applies); *path is its path. An invalid descriptor, errno set,
// when it cannot be made.
UniqueFd createTemporary(const std::string &dir, const std::string &base, mode_t mode,
                         std::string *path);

// Writes all of bytes to fd, going on after an interrupted write: false, with errno set, when a
// write failed (or took nothing).
bool writeAll(int fd, std::string_view bytes);

// Writes bytes to path whole or not at all: a new file beside it (a temporary name as above),
// then a rename over the old one. False, with no file left behind, when any step failed.
bool writeFileWhole(const std::string &path, std::string_view bytes);

}  // namespace common
