/*
 * Cuts a command line into pieces by plain character scanning. A line is first split at its pipes,
 * each part then gives up its redirections, and the text left over can be divided into a command
 * name and a raw tail, and that tail into words. The functions keep no state and signal no errors:
 * a missing command or file name comes back as an empty string.
 */
#include "parser.h"

#include <array>

#include "drives.h"

namespace command {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// An empty result means nothing but blanks was left, so callers can loop until they get one. The
// blank that ended the word stays at the front of s and is skipped by the next call.
std::string takeWord(std::string_view &s) {
    s = trimLeft(s);
    std::size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    std::string w(s.substr(0, end));
    s.remove_prefix(end);
    return w;
}

namespace {

bool isDelimiter(char c) {
    return isBlank(c) || c == ',' || c == ';' || c == '=';
}

// Entries must be in upper case, because isInternalCommand compares them with the raised name. The
// list also decides where splitCommand may cut a name at a dot, backslash or plus.
constexpr std::array kInternal = {"CALL",  "CD",    "CHDIR",  "CLS",    "COPY",  "DATE",
                                  "DEL",   "DIR",   "ECHO",   "ERASE",  "EXIT",  "FOR",
                                  "GOTO",  "IF",    "MD",     "MKDIR",  "PATH",  "PAUSE",
                                  "PROMPT", "RD",   "REM",    "REN",    "RENAME", "RMDIR",
                                  "SET",   "SHIFT", "TIME",   "TYPE",   "VER",   "VOL"};

// Takes a redirection's file name from text at i (just behind the sign) and returns it.
std::string takeFileName(std::string_view text, std::size_t &i) {
    while (i < text.size() && isBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !isBlank(text[i]) && text[i] != '<' && text[i] != '>' &&
           text[i] != '|')
        ++i;
    return std::string(text.substr(start, i - start));
}

Segment splitRedirections(std::string_view text) {
    Segment seg;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            ++i;
            seg.redirection.input = takeFileName(text, i);
        } else if (c == '>') {
            ++i;
            // Only a sign directly behind the first means append. In "> > X" the first sign takes
            // an empty name, then the second replaces it with X and leaves append false.
            bool append = i < text.size() && text[i] == '>';
            if (append) ++i;
            seg.redirection.output = takeFileName(text, i);
            seg.redirection.append = append;
        } else {
            seg.text += c;
            ++i;
        }
    }
    return seg;
}

}  // namespace

std::vector<Segment> splitPipeline(std::string_view line) {
    std::vector<Segment> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = line.find('|', start);
        out.push_back(splitRedirections(line.substr(start, bar - start)));
        if (bar == std::string_view::npos) break;
        // A bar at the very end makes start equal line.size(), which find and substr accept, so
        // "DIR|" yields "DIR" and an empty segment.
        start = bar + 1;
    }
    return out;
}

bool isInternalCommand(std::string_view name) {
    std::string u = upper(name);
    for (const char *n : kInternal)
        if (u == n) return true;
    return false;
}

Invocation splitCommand(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (isDelimiter(text[i]))) ++i;
    std::size_t start = i;
    std::string_view rest = text.substr(start);
    bool hostPath = rest.starts_with("/") || rest.starts_with("./") || rest.starts_with("../");
    if (hostPath) {
        while (i < text.size() && !isBlank(text[i])) ++i;
    } else {
        while (i < text.size() && !isDelimiter(text[i]) && text[i] != '/') ++i;
        std::string_view name = text.substr(start, i - start);
        // "CD\DOS" is no internal name as a whole, but "CD" before the backslash is, so the tail
        // becomes "\DOS". "EDIT.COM" stays whole, since EDIT is not in the list.
        if (!isInternalCommand(name)) {
            std::size_t cut = name.find_first_of(".\\+");
            if (cut != std::string_view::npos && isInternalCommand(name.substr(0, cut)))
                i = start + cut;
        }
    }
    return Invocation{std::string(text.substr(start, i - start)), std::string(text.substr(i))};
}

std::vector<std::string> splitWords(std::string_view tail) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no guaranteed content, so it is cleared before the next word.
        word.clear();
    };
    for (char c : tail) {
        if (isDelimiter(c)) {
            flush();
        } else if (c == '/') {
            flush();
            word += c;
        } else {
            word += c;
        }
    }
    flush();
    return words;
}

std::string_view afterDelimiter(std::string_view tail) {
    if (!tail.empty() && (isDelimiter(tail[0]) || tail[0] == '.' || tail[0] == '/'))
        tail.remove_prefix(1);
    return tail;
}

std::string deviceName(std::string_view name) {
    // "C:\TMP\nul.txt" loses its directory, then its extension, and matches as NUL.
    auto slash = name.find_last_of("\\:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string base = upper(name.substr(0, name.find('.')));
    if (base == "NUL" || base == "CON") return base;
    return "";
}

bool isSwitch(std::string_view word, char letter) {
    return word.size() == 2 && word[0] == '/' && upper(word.substr(1)) == upper({&letter, 1});
}

}  // namespace command
