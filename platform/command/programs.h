// The programs the interpreter runs: where a name is looked for, and a run in the terminal's
// foreground with the raw command tail.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command {

// Where a name without a directory is looked for, in this order: the current directory, the
// system directory, which holds the system's programs among the build's others and gives only
// those, and the host directories of PATH (the system directory among them is skipped, so that
// it gives nothing more there).
struct SearchPlaces {
    std::string currentDir;
    std::string systemDir;
    std::vector<std::string> systemPrograms;  // file names in the system directory
    std::vector<std::string> path;            // host directories
};

struct FoundProgram {
    std::string path;
    bool batch = false;  // a .BAT file, run by the interpreter itself
};

// Finds what a typed name stands for. A name holding a '/' is a host path (relative to the
// current directory) and is not searched for. Otherwise each place is tried for, in order, an
// executable of that name, the name with .COM and then with .EXE, and the name with .BAT (any
// regular file); a name typed with .COM or .EXE also finds the host executable without it, as
// host programs have no extension. Names are compared without regard to case, the exact one
// first. A batch file found must have the .BAT extension.
std::optional<FoundProgram> findProgram(std::string_view name, const SearchPlaces &places);

// Looks in one host directory only, by the same rules; with dosNames also by the DOS names of
// its files (a directory of a drive, where aliases such as LONGNA~1.BAT stand for host names).
std::optional<FoundProgram> findInDirectory(const std::string &dir, std::string_view name,
                                            bool dosNames);

inline constexpr int kNotFoundExitCode = 127;

// The terminal the interpreter runs programs in. With a controlling terminal that it may
// take, the interpreter has a process group of its own and gives the terminal's foreground to
// each program while it runs: Ctrl-C then reaches the program and nothing else (not the
// interpreter, not whoever started it, not the session). Without one, programs share the
// interpreter's group, as they share a shell's in a script.
class Terminal {
  public:
    // With takeForeground false, programs always share the interpreter's group.
    explicit Terminal(bool takeForeground = true);
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool interactive() const { return fd_ >= 0; }
    void giveTo(pid_t group);
    void takeBack();

  private:
    int fd_ = -1;
    pid_t ownGroup_ = 0;
    pid_t previousGroup_ = 0;
};

struct ProgramRun {
    std::string path;
    std::string name;  // as typed, the program's argv[0]
    std::string tail;  // raw, from the character after the name
    // A host program's arguments after its name; when absent, the tail's words as they stand
    // between blanks.
    std::optional<std::vector<std::string>> arguments;
    std::vector<std::string> environment;  // NAME=value
    std::string directory;                 // the host directory the program starts in
    int in = 0, out = 1;
};

// Runs a program to its end and gives its exit code, 128 + the signal when one ended it; the
// DOS run time of the program takes `tail` as its command tail (DOS_CMDTAIL names the
// program's own process), a host program gets `arguments` (or the tail's words). *interrupted
// is set when Ctrl-C (SIGINT) ended it.
int runProgram(const ProgramRun &run, Terminal &terminal, bool *interrupted);

}  // namespace command
