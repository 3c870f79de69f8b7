// The arguments of `win start`.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace wincmd {

// What `win start` was asked for. The directory is as given (empty: the default one); the
// other fields of the session's options that come from the environment (the directories) are
// left for the caller.
struct StartRequest {
    std::string dir;
    session::Options options;
};

// Reads [/3|/S|/R] [--dir DIR] [--clock manual|real] [--debug] [--heap BYTES]
// [--first-instance N] [--exit-with PID] [PROGRAM [ARGS...]]. The first word that is no option
// begins the program's words, which are taken as they are; "--" also ends the options. False
// with the reason on a usage error.
bool parseStartArgs(const std::vector<std::string> &args, StartRequest *req, std::string *error);

}  // namespace wincmd
