// Reading a whole file.
#pragma once

#include <optional>
#include <string>

namespace common {

// The contents of the file at path. On failure nullopt; *error (when given) then says what
// failed and why, and *errorNumber (when given) holds the errno, so that a caller can tell a
// missing file (ENOENT) from one that cannot be read.
std::optional<std::string> readFile(const std::string &path, std::string *error = nullptr,
                                    int *errorNumber = nullptr);

}  // namespace common
