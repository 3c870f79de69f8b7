// What Tab completes at the prompt: file names, under their DOS names, as DIR shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drives.h"

namespace command {

// The words a partly typed DOS path may become: each file and directory of its directory whose
// DOS name begins with its last part (in any case), named with the path's drive and directory
// as typed; a directory's ends in a backslash. In the order DIR lists them. None for a word
// with wildcards or a directory that does not exist.
std::vector<std::string> completeFileName(const Drives &drives, std::string_view word);

}  // namespace command
