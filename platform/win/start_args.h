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
// [--first-instance N] [--exit-with PID] [--drive LETTER=DIR]... [PROGRAM [ARGS...]]. A drive's
// letter is A to Z (a colon after it allowed) and its directory must exist; it is kept
// absolute. The first word that is no option
// begins the program's words, which are taken as they are; "--" also ends the options. False
// with the reason on a usage error.
bool parseStartArgs(const std::vector<std::string> &args, StartRequest *req, std::string *error);

// The session's drives once its directories are known (dir, systemDir, currentDir): those
// asked for, C: the current directory unless asked for, the Windows directory on D: and the
// system's programs on S: (or, when those letters are taken, the first free letter after
// them; a drive asked for with the very directory serves as it), in letter order.
void completeDrives(session::Options &o);

}  // namespace wincmd
