// The verbs of `win` that show the session's screen: `shot` writes it as a PNG file.
#pragma once

#include "verbs.h"

namespace wincmd {

// win shot [--window WINDOW] FILE.png: the screen, or one window (a title or a handle).
int shotCommand(const VerbArgs &args);

}  // namespace wincmd
