/*
 * Splits the typed word into directory text and a name prefix, lists that directory, and puts the
 * typed directory text back before each match.
 */
#include "completion.h"

#include "drives.h"

namespace command {

std::vector<std::string> completeFileName(const Drives &drives, std::string_view word) {
    std::vector<std::string> out;
    if (hasWildcards(word)) return out;
    // "C:SUB\fo" gives dirText "C:SUB\" and begins "FO"; "C:fo" cuts at the colon, leaving "C:".
    auto cut = word.find_last_of("\\:");
    std::string_view dirText = cut == std::string_view::npos ? "" : word.substr(0, cut + 1);
    std::string begins = upper(cut == std::string_view::npos ? word : word.substr(cut + 1));
    // "SUB\" names the directory SUB; "\" and "C:\" a root, "C:" a drive's current directory.
    std::string_view dirName = dirText;
    // The size test comes first, so that size() - 2 cannot wrap around for "\" alone.
    if (dirName.size() > 1 && dirName.back() == '\\' && dirName[dirName.size() - 2] != ':')
        dirName.remove_suffix(1);
    // Filled by parse but not shown: a bad directory just yields no completions.
    std::string error;
    auto dir = dirName.empty() ? std::optional<DosPath>(drives.currentDir())
                               : drives.parse(dirName, &error);
    if (!dir) return out;
    auto host = drives.hostDirectory(*dir);
    if (!host) return out;
    for (const auto &e : listDirectory(*host))
        if (e.dosName.starts_with(begins))
            out.push_back(std::string(dirText) + e.dosName + (e.directory ? "\\" : ""));
    return out;
}

}  // namespace command
