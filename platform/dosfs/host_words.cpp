#include "host_words.h"

#include "dos_names.h"


namespace dosfs {

std::vector<std::string> splitHostWords(std::string_view tail) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : tail) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The host path of a path on a drive: what exists by its host names, the rest of the parts
// lower-cased below it. nullopt when the drive does not exist or a part on the way is a file.
std::optional<std::string> hostPathBelowExisting(const DosPath &path, const Drives &drives) {
    std::string error;
    if (auto found = drives.locate(path, &error)) return found->host;
    for (std::size_t keep = path.parts.size(); keep-- > 0;) {
        DosPath prefix = path;
        prefix.parts.resize(keep);
        auto found = drives.locate(prefix, &error);
        if (!found || !found->exists) continue;
        if (!found->directory) return std::nullopt;
        std::string host = found->host;
        for (std::size_t i = keep; i < path.parts.size(); ++i) host += "/" + lower(path.parts[i]);
        return host;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> hostPathOf(std::string_view word, const Drives &drives) {
    std::string error;
    bool drive = word.size() >= 2 && isLetter(word[0]) && word[1] == ':';
    if (drive) {
        if (!drives.has(word[0])) return std::nullopt;
        auto path = drives.parse(word, &error);
        if (!path) return std::nullopt;
        return hostPathBelowExisting(*path, drives);
    }
    // An alias (CMAKEL~1.TXT) is plainly a DOS name, one the host program would not find.
    bool alias = word.find('~') != std::string_view::npos && isDosName(word);
    if (word.find('\\') == std::string_view::npos && !alias) return std::nullopt;
    auto path = drives.parse(word, &error);
    if (!path) return std::nullopt;
    auto found = drives.locate(*path, &error);
    if (!found || !found->exists) return std::nullopt;
    return found->host;
}

std::vector<std::string> hostArguments(std::string_view tail, const Drives &drives) {
    std::vector<std::string> args = splitHostWords(tail);
    for (auto &a : args)
        if (auto host = hostPathOf(a, drives)) a = *host;
    return args;
}

}  // namespace dosfs
