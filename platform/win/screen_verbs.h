// The verbs of `win` that show the session's screen: `screen` prints its windows, `shot` writes
// it as a PNG file, `desktop` serves it as a live page.
#pragma once

#include "verbs.h"

namespace wincmd {

// win screen [--window WINDOW] [--json]: every window (or one and what is in it) with what it
// shows, long texts cut, each rectangle said for what it is.
int screenCommand(const VerbArgs &args);
// win shot [--window WINDOW] FILE.png: the screen, or one window (a title or a handle).
int shotCommand(const VerbArgs &args);
// win desktop [--port N]: serves the live screen on 127.0.0.1 and prints its address, which
// carries the token that every request must bring. Runs until SIGINT or SIGTERM, or until the
// session ends.
int desktopCommand(const VerbArgs &args);
// win spy [--window W] [--task T] [--message M]: prints every message sent or posted to a
// window, and every WinExec, as the session tells them, until the session ends.
int spyCommand(const VerbArgs &args);

}  // namespace wincmd
