// The internal commands that keep the interpreter's settings and talk to the user: ECHO, REM,
// PAUSE, EXIT, SET, PATH, PROMPT, VER, VOL, CLS; and the table of all internal commands.
#include <string>

#include "drives.h"
#include "interpreter.h"
#include "internal_commands.h"
#include "parser.h"

namespace command {

namespace {

// An empty string counts as blank too, since find_first_not_of gives npos for it.
bool allBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

int echoCommand(Interpreter &in, std::string_view tail) {
    std::string_view text = afterDelimiter(tail);
    // Serves only the comparison with ON and OFF: "off  " becomes "OFF". For blanks alone npos + 1
    // wraps to 0, which leaves the word empty. What gets printed is text, with its case and
    // trailing blanks kept.
    std::string word = upper(std::string(text.substr(0, text.find_last_not_of(" \t") + 1)));
    // ECHO alone (or followed by blanks only) says whether echo is on; ECHO. a blank line.
    if (tail.empty() || (allBlank(tail) && tail[0] != '.')) {
        in.console().line(in.echo() ? "ECHO is on" : "ECHO is off");
    } else if (word == "ON" || word == "OFF") {
        in.setEcho(word == "ON");
    } else {
        in.console().line(text);
    }
    return 0;
}

int remCommand(Interpreter &, std::string_view) {
    return 0;
}

int pauseCommand(Interpreter &in, std::string_view) {
    in.console().text("Press any key to continue . . .");
    in.console().key();
    in.console().text("\n");
    return 0;
}

int exitCommand(Interpreter &in, std::string_view) {
    // Only sets a flag, which interactive() tests once the current line has been run.
    in.requestExit();
    return 0;
}

int setCommand(Interpreter &in, std::string_view tail) {
    std::string_view text = afterDelimiter(tail);
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
    if (text.empty()) {
        for (const auto &e : in.environment()) in.console().line(e);
        return 0;
    }
    auto eq = text.find('=');
    // The name ends at the first '=', so "SET A=b=c" gives A the value "b=c". A line without '='
    // or without a name before it changes nothing.
    if (eq == std::string_view::npos || eq == 0) {
        in.console().line("Syntax error");
        return 1;
    }
    std::string value(text.substr(eq + 1));
    // nullopt makes setEnv remove the variable, so "SET X=" deletes X instead of keeping it with
    // an empty value. Blanks after '=' are part of the value.
    in.setEnv(text.substr(0, eq), value.empty() ? std::nullopt : std::optional(value));
    return 0;
}

int pathCommand(Interpreter &in, std::string_view tail) {
    std::string_view text = afterDelimiter(tail);
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '=')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) {
        auto path = in.getEnv("PATH");
        in.console().line(path ? "PATH=" + *path : "No Path");
    } else if (text == ";") {
        // A lone semicolon removes PATH altogether, and the next PATH without arguments says "No
        // Path".
        in.setEnv("PATH", std::nullopt);
    } else {
        in.setEnv("PATH", std::string(text));
    }
    return 0;
}

int promptCommand(Interpreter &in, std::string_view tail) {
    std::string_view text = afterDelimiter(tail);
    if (allBlank(text))
        in.setEnv("PROMPT", std::nullopt);  // back to DOS's own, $N$G
    else
        in.setEnv("PROMPT", std::string(text));
    return 0;
}

int verCommand(Interpreter &in, std::string_view) {
    // The same version text stands in kVersion in interpreter.cpp, for the prompt's $V; change
    // both together.
    in.console().text("\nDOS Version 5.00\n");
    return 0;
}

int volCommand(Interpreter &in, std::string_view tail) {
    auto words = splitWords(tail);
    char drive = in.drives().current();
    if (!words.empty()) {
        std::string w = upper(words[0]);
        // The drive must exist before volumeLines is asked about it. "d:" passes as "D:", while
        // "D" and "D:\" are refused by their length.
        if (w.size() != 2 || w[1] != ':' || !in.drives().has(w[0])) {
            in.console().line(kInvalidDrive);
            return 1;
        }
        drive = w[0];
    }
    in.console().text(volumeLines(in.drives(), drive));
    return 0;
}

int clsCommand(Interpreter &in, std::string_view) {
    in.console().clearScreen();
    return 0;
}

struct Entry {
    const char *name;
    InternalCommand run;
};

// Names must be in upper case, because findInternal raises the typed name and compares exactly.
// Aliases such as MD and MKDIR share one function.
const Entry kCommands[] = {
    {"CD", cdCommand},       {"CHDIR", cdCommand},   {"CLS", clsCommand},
    {"COPY", copyCommand},   {"DATE", dateCommand},  {"DEL", delCommand},
    {"DIR", dirCommand},
    {"ECHO", echoCommand},   {"ERASE", delCommand},  {"EXIT", exitCommand},
    {"MD", mdCommand},       {"MKDIR", mdCommand},   {"PATH", pathCommand},
    {"PAUSE", pauseCommand}, {"PROMPT", promptCommand}, {"RD", rdCommand},
    {"REM", remCommand},     {"REN", renCommand},    {"RENAME", renCommand},
    {"RMDIR", rdCommand},    {"SET", setCommand},    {"TIME", timeCommand},
    {"TYPE", typeCommand},
    {"VER", verCommand},     {"VOL", volCommand},
};

}  // namespace

// Gives nullptr for a name that is not in the table, which runInternal tests before it calls.
InternalCommand findInternal(std::string_view name) {
    std::string u = upper(name);
    for (const auto &e : kCommands)
        if (u == e.name) return e.run;
    return nullptr;
}

}  // namespace command
