// Reading a command line as COMMAND.COM reads it: pipes, redirections, the command's name and
// its raw tail, and the words of an internal command's tail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace command {

struct Redirection {
    std::string input;   // < FILE
    std::string output;  // > FILE or >> FILE
    bool append = false;
};

// One command of a pipeline, its redirections taken out of its text.
struct Segment {
    std::string text;
    Redirection redirection;
};

// A line split at its pipes ('|'). Redirections (<, >, >>) are taken out wherever they stand,
// the file name running to the next blank, tab or redirection sign; the last one of a kind wins.
std::vector<Segment> splitPipeline(std::string_view line);

// A command: its name as typed and the raw tail, from the character right after the name
// (normally a blank). Leading blanks are skipped. The name ends at a blank, a tab, one of
// , ; = / or, when what comes before it is the name of an internal command, at a dot, a
// backslash or a plus ("CD..", "ECHO.", "CD\DOS"). A name starting with '/', "./" or "../"
// is a host path and runs to the next blank.
struct Invocation {
    std::string name;
    std::string tail;
};
Invocation splitCommand(std::string_view text);

bool isInternalCommand(std::string_view name);

// The words of an internal command's tail: separated by blanks, tabs, commas, semicolons and
// equal signs; a switch ("/W") is a word of its own even when written against the word before.
std::vector<std::string> splitWords(std::string_view tail);

// The tail without the one delimiter DOS drops after a command's name (ECHO, REM, SET...).
std::string_view afterDelimiter(std::string_view tail);

// "NUL" or "CON" when a file name stands for that device (with any extension, in any
// directory), else empty.
std::string deviceName(std::string_view name);

// A word that is a switch, "/P" for instance; `letter` in any case.
bool isSwitch(std::string_view word, char letter);

// A blank or a tab.
bool isBlank(char c);
// s without its leading blanks; without its leading and trailing blanks.
std::string_view trimLeft(std::string_view s);
std::string_view trim(std::string_view s);
// The next word of s (up to a blank), taken off s.
std::string takeWord(std::string_view &s);

}  // namespace command
