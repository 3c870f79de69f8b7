// The live desktop that `win desktop` serves: a program of its own (windesk), whose threads
// stay out of the `win` command.
#pragma once

#include <string>

namespace wincmd {

// Serves the screen of the session in dir (or WIN_SESSION's when empty) on 127.0.0.1:port (any
// free port for 0), prints the address with its token, and runs until SIGINT or SIGTERM or the
// session's end, which it learns at once. Throws Failure when it cannot start (the port in use
// among others).
int serveDesktop(const std::string &dir, int port);

}  // namespace wincmd
