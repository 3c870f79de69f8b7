// The DOS machine's keyboard. In 386 enhanced mode a machine with a window takes the keys typed
// into it (the page, `win key`, `win type`), which the session keeps for its box until a program
// of the box reads them; a machine started from a terminal takes the terminal's keys beside
// them. A machine that Windows started (DOS_CONSOLE=window) has no terminal: its window is its
// console, and its standard input is nobody's keyboard.
//
// Keys are BIOS keystrokes (scan code high, character low: bios_keys.h), as INT 16h gives them.
#ifndef PLATFORM_DOS_KEYBOARD_H
#define PLATFORM_DOS_KEYBOARD_H

#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <optional>

namespace dos {

// Whether keys typed into the machine's window reach it: it has joined a session in 386
// enhanced mode, and its box has a window whose keys have not been found gone.
bool windowKeys();

// Whether the window is the machine's only console: Windows started it, and it takes keys
// from its window.
bool windowIsConsole();

// A program that acts on the keys it is given before it reads again (the prompt, on its line)
// says so: the session then counts its box busy from each key given until its next read.
void actOnKeys(bool acts);

// The next key typed into the window, without waiting: from what the machine has taken
// already, else from the session. nullopt when there is none.
std::optional<uint16_t> takeWindowKey();
// The same, leaving the key for the next take.
std::optional<uint16_t> peekWindowKey();

// Waits as ppoll(fds, count, nullptr, mask) does, and also for a key typed into the window:
// ppoll's result, and *key true when a key is there to take (the descriptors' events may be
// there beside it). Without the window's keys it is ppoll.
int pollWithWindowKeys(pollfd *fds, int count, const sigset_t *mask, bool *key);

// The machine's keyboard as the BIOS reads it: the window's keys, and beside them standard
// input, unless the window is the console. A terminal is read key by key without echo, its
// arrows and editing keys as their keystrokes; a pipe or file byte by byte (a line end is
// Enter). With `wait` the call waits for a key; nullopt without one there, or when none can
// come any more (standard input has ended and there are no window keys).
std::optional<uint16_t> readKeystroke(bool wait);
// Whether a key is there, left for the next read (INT 16h AH=01h).
std::optional<uint16_t> peekKeystroke();
// Every key there is dropped (INT 21h AH=0Ch).
void flushKeystrokes();

}  // namespace dos

#endif
