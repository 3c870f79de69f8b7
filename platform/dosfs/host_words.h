// The arguments a host program started from the prompt gets: the command tail split as a DOS
// user means it, and the DOS paths in it made the host paths they name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive_table.h"

namespace dosfs {

// Splits a command tail into words at blanks and tabs. Double quotes group what they hold into
// one word (blanks included) and are removed; "" is an empty word. A backslash is an ordinary
// character, as it is in every DOS path.
std::vector<std::string> splitHostWords(std::string_view tail);

// The host path a word names when it is plainly a DOS path, else nullopt:
// - a word that begins with the letter of a drive and a colon (C:\SHOT.PNG, D:WIN.INI, C:\);
// - a word holding a backslash, read against the current drive (SUB\F.TXT, \DIR, ..\X.TXT),
//   or an alias of the current directory (CMAKEL~1.TXT), when the file or directory it names
//   exists there; one that names nothing is left alone, since it may as well be an escape or
//   a pattern of the host program's ("\n", "a\.b").
// Any other word (a name, a switch, a window title) is never taken for a DOS path: it may
// match a file's DOS name by chance ("RelayHub" is the DOS name of a directory relayhub), and
// the program runs in the host directory of the current DOS directory, so a file's host name
// finds the file. The parts of a path that do not exist yet are made lower-case host names, as
// the files COPY and MD make.
std::optional<std::string> hostPathOf(std::string_view word, const Drives &drives);

// A host program's arguments from its command tail: splitHostWords, each word that is a DOS
// path replaced by its host path.
std::vector<std::string> hostArguments(std::string_view tail, const Drives &drives);

}  // namespace dosfs
