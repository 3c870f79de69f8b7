// `win start`: boots a session in the background and returns once it accepts connections.
#pragma once

#include <string>
#include <vector>

namespace wincmd {

// Returns the exit code of `win start` for these arguments (the words after "start").
int startCommand(const std::vector<std::string> &args);

}  // namespace wincmd
