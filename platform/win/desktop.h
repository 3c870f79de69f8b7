// The live desktop that `win desktop` serves: a program of its own (windesk), as it links the
// HTTP library, which Debian ships only as a shared library, while `win` links statically.
#pragma once

#include <string>

namespace wincmd {

// Serves the screen of the session in dir (or WIN_SESSION's when empty) on 127.0.0.1:port (any
// free port for 0), prints the address with its token, and runs until SIGINT or SIGTERM or the
// session's end. Throws Failure when it cannot start.
int serveDesktop(const std::string &dir, int port);

}  // namespace wincmd
