// `win start`: boots a session in the background and returns once it accepts connections.
#pragma once

#include "verbs.h"

namespace wincmd {

// `win start`: its words are all its arguments, read by parseStartArgs. Throws UsageError and
// Failure; prints WIN_SESSION=DIR for the shell when the session (and its program) started.
int startCommand(const VerbArgs &args);

}  // namespace wincmd
