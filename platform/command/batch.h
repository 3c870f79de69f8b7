// A batch file being run: its lines, its parameters, where it stands.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command {

struct BatchFile {
    std::string path;                 // host path
    std::vector<std::string> lines;   // without line ends
    std::vector<std::string> params;  // %0 (the name as typed) and the parameters
    std::size_t shift = 0;            // SHIFTs so far: %0 is params[shift]
    std::size_t next = 0;             // the line to run next
    std::size_t bytes = 0;            // about the memory its lines take

    // Reads the file: lines end at LF, a CR before it is dropped, a Ctrl-Z ends the file as
    // it ends a DOS text file. nullopt when it cannot be read.
    static std::optional<BatchFile> load(const std::string &path, const std::string &typedName,
                                         std::string_view tail);

    // The line with its replaceable parameters filled in: %0 to %9, %NAME% from `env`
    // (nothing for a name that is not set), %% a single %. A % that starts none of these is
    // dropped, as DOS drops it.
    std::string expand(std::string_view line,
                       const std::function<std::optional<std::string>(const std::string &)> &env)
        const;

    // The line after the label (":NAME", the first eight characters compared without regard
    // to case); nullopt when there is no such label.
    std::optional<std::size_t> findLabel(std::string_view name) const;
};

// The parameters of a batch file's tail: words separated by blanks, tabs, commas, semicolons
// and equal signs.
std::vector<std::string> batchParameters(std::string_view tail);

}  // namespace command
