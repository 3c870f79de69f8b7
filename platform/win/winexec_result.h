// What WinExec's results below 32 mean, for the verbs that start programs.
#pragma once

#include <cstdint>
#include <string>

namespace wincmd {

// "file not found (WinExec error 2)" and the like; any number below 32 gets a text.
std::string winExecErrorText(uint16_t result);

// "PROGRAM did not start: <text>" when result is an error, else empty.
std::string winExecFailure(const std::string &cmdLine, uint16_t result);

}  // namespace wincmd
