// WinExec's first steps: the command line in words, the program's file found as Windows 3.0
// looks for it, and what kind of program the file is.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "module.h"

namespace session {

// Words split at blanks and tabs; WinExec takes the first as the program, the rest as its
// arguments.
std::vector<std::string> splitWords(const std::string &s);

// The file of the name in the directory, found in any letter case as DOS names are; empty when
// there is none.
std::string findFileAnyCase(const std::string &dir, const std::string &name);

// The directories a program named without one is looked for in, in order: the current
// directory, the Windows directory, the system directory, then PATH.
std::vector<std::string> searchDirs(const std::string &currentDir, const std::string &windowsDir,
                                    const std::string &systemDir, const char *path);

// A file found, or WinExec's error with what was missing.
struct Located {
    std::string path;
    uint16_t error = 0;  // 2 no file, 3 no directory
    std::string why;
    struct stat st {};  // the file's, as it was found
};
// A name with a directory (relative to currentDir) is looked for there only; one without is
// looked for in dirs, as written first in every directory, then in any letter case, as DOS
// names are. "NAME.EXE" also finds "NAME".
// With names, the directories that surely do not hold the name are passed over unasked.
Located locateProgram(const std::string &prog, const std::string &currentDir,
                      const std::vector<std::string> &dirs);

// What the file is: a Windows program of this platform (it carries a module descriptor), a
// program the host runs, or no program for Windows 3.0 (error 10: it wants a newer Windows;
// 11: it is no program).
struct Classified {
    std::optional<w16::ModuleDescriptor> windows;  // set for a Windows program
    uint16_t error = 0;
    std::string why;
};
Classified classifyProgram(const std::string &path);

// WinExec's error for an exec that failed with the errno: 2 when a file it needs is missing
// (the program, or the interpreter or loader that it names), 3 when a directory on the way is
// missing or no directory, 0 when the host is out of memory or processes, and 11 for the rest
// (the host will not run the file: a malformed image, a file without the right to run, a
// wrong format).
uint16_t execError(int error);

// What classifyProgram said of each file, kept while the file stays the same one, unchanged (its
// device, inode, size, modification and change times, which a chmod moves too): a WinExec of a
// program started before reads nothing of its file but its status.
class ProgramKinds {
  public:
    // found: the file's stat, when the caller has just taken it.
    Classified classify(const std::string &path, const struct stat *found = nullptr);

  private:
    static constexpr size_t kMaxKept = 64;
    struct Kept {
        struct stat st {};
        Classified kind;
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace session
