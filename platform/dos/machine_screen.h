// The DOS machine's screen: what its programs print and what they write with the BIOS video
// calls lands on one 80x25 text screen (see text_screen.h). A terminal that runs the machine
// goes on seeing the output as a stream of bytes; the screen is kept beside it.
//
// With DOS_SCREEN=FILE in the environment the screen is kept in FILE, mapped, so that every DOS
// program run with the same FILE (a prompt and the programs it starts, which inherit the
// variable) writes to the same screen and a reader sees it as it is now. The file is made when
// it is missing or empty, blank, and records which file the machine's standard output (its
// console) was then. Without the variable the screen lives in the process's memory.
#ifndef PLATFORM_DOS_MACHINE_SCREEN_H
#define PLATFORM_DOS_MACHINE_SCREEN_H

#include <optional>
#include <string>
#include <string_view>

#include "text_screen.h"

namespace dos {

// The machine's screen, attached on first use. A DOS_SCREEN file that cannot be used is said so
// on standard error once, and the screen is then the process's own.
TextScreen &machineScreen();

// Who is told after the screen changed: WinOldAp, which shows the screen in the machine's window.
// One at a time; nullptr for none.
using ScreenWatcher = void (*)();
void watchScreen(ScreenWatcher watcher);
// Said by whatever changed the screen, once it has.
void screenChanged();

// The 25 lines and the cursor of the machine's screen as it is now.
ScreenText machineScreenText();

// Whether output to file descriptor `fd` is console output: `fd` is standard error, which DOS
// never redirects, or the same file as the console.
bool isConsole(int fd);

// Output written to file descriptor `fd`: shown on the screen (as DOS's console output, tabs
// expanded) when it is console output; output redirected elsewhere is not. The caller writes
// the bytes to `fd` itself, after: whoever reads them finds them on the screen (and in the
// machine's window) already.
void showOnScreen(int fd, std::string_view bytes);

// The screen kept in a DOS_SCREEN file, read as it is now; nullopt, with the reason in *error,
// when the file cannot be read or is not a screen.
std::optional<ScreenState> readScreenFile(const std::string &path, std::string *error);

}  // namespace dos

#endif
