// Writing a whole file.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Writes bytes to path whole or not at all: a new file beside it (path + ".tmp"), then a rename
// over the old one. False, with no file left behind, when any step failed.
bool writeFileWhole(const std::string &path, std::string_view bytes);

}  // namespace common
