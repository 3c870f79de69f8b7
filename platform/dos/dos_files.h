// The DOS machine's files in DOS paths: a machine that belongs to a session sees the session's
// drives, as every DOS box of Windows does, so its program's own path is a DOS path and the C
// run time's fopen reads DOS paths (every DOS program's fopen is linked to the machine's,
// which finds the host file and opens it).
#ifndef PLATFORM_DOS_DOS_FILES_H
#define PLATFORM_DOS_DOS_FILES_H

#include <optional>
#include <string>

namespace dos {

// The DOS path of the program's file, as the session the machine joined gives it (on the
// drives, or on the system's drive for a file on none); nullopt on plain DOS.
std::optional<std::string> programPath();

// The host file a name given to fopen stands for: with a drive or a backslash, the DOS path on
// the session's drives (read against the machine's current directory); a name alone, as it
// stands when that is there, else the file whose DOS name it is (DOS's names are
// case-blind). nullopt, for the name to stand as it is, on plain DOS, for a host path, and for
// a DOS path that names nothing that could be opened.
std::optional<std::string> hostFileOf(const std::string &name, bool willCreate);

}  // namespace dos

#endif
