// `win dos`: a small DOS prompt attached to a session. It runs host programs, and the
// platform's DOS programs among them, giving each the raw command tail as DOS would.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wincmd {

// One line typed at the prompt: the program's name, up to the first blank or tab after any
// leading ones, and the raw command tail, which starts with the character right after the
// name (normally a blank). The name is empty for a blank line.
struct DosLine {
    std::string name;
    std::string tail;
};
DosLine splitDosLine(std::string_view line);

// The tail split at blanks and tabs, as a host program sees it.
std::vector<std::string> splitTailWords(std::string_view tail);

// Where a name without a directory is looked for, in this order.
struct SearchPlaces {
    std::string currentDir;
    std::string systemDir;
    std::string path;  // PATH, entries separated by ':'
};

// Finds the program a DOS name stands for. A name holding a '/' is a path (relative to the
// current directory); any other is looked for in the current directory, the system directory
// and on PATH. DOS names know no case and their executables here no extension: in each place
// the exact name is tried first, then the lower-cased one, then both without a trailing .EXE
// or .COM. Only executable regular files count.
std::optional<std::string> findProgram(std::string_view name, const SearchPlaces &places);

inline constexpr int kNotFoundExitCode = 127;

class DosPrompt {
  public:
    DosPrompt(std::string sessionDir, SearchPlaces places)
        : sessionDir_(std::move(sessionDir)), places_(std::move(places)) {}

    // Runs one line and returns the program's exit code (128 + the signal when one ended it);
    // 0 for a blank line; kNotFoundExitCode, after "Bad command or file name", when there is no
    // such program. nullopt for EXIT.
    std::optional<int> runLine(std::string_view line);

    // Reads lines from standard input until its end or EXIT, prompting when it is a terminal.
    // Returns the last program's exit code.
    int loop();

  private:
    int runProgram(const std::string &path, const DosLine &line);

    std::string sessionDir_;
    SearchPlaces places_;
};

}  // namespace wincmd
