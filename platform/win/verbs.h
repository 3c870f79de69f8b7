// The verbs of the `win` command as one table: each row names a verb, its options and words,
// what it does and the function that does it. The usage text, `win VERB --help`, the reading of
// the arguments and the dispatch all come from the table, so a new verb is one row and one
// function.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wincmd {

// Wrong arguments: said with the verb's usage, exit code 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A verb that could not do what it was asked: said on standard error, exit code 1.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An option of a verb, besides --dir and --help, which every verb takes.
struct Option {
    std::string_view name;   // "--json"
    std::string_view value;  // what its value is ("MS"); empty for an option without one
    std::string_view help;   // one line for `win VERB --help`
};

// What a verb was given.
struct VerbArgs {
    std::string dir;  // --dir, before the verb or after it; empty when not given
    std::vector<std::string> words;
    std::map<std::string, std::string, std::less<>> options;  // the given ones: name -> value

    bool has(std::string_view option) const { return options.contains(option); }
    std::optional<std::string> value(std::string_view option) const;
};

constexpr size_t kAnyWords = static_cast<size_t>(-1);

struct Verb {
    std::string_view name = {};
    std::string_view words = {};  // the words in the usage line ("WINDOW ITEM"), may be empty
    std::string_view help = {};   // what the verb does, for `win VERB --help` (lines end in \n)
    std::vector<Option> options = {};
    size_t minWords = 0, maxWords = 0;
    // From the first word on everything is a word, options included (a command line).
    bool commandLine = false;
    // The verb reads its arguments itself (all of them come as words); `options` are then only
    // for the usage and help, and --help is seen among the options before the first word.
    bool ownArguments = false;
    int (*run)(const VerbArgs &) = nullptr;
};

const Verb *findVerb(std::span<const Verb> verbs, std::string_view name);

// "win NAME [--dir DIR] [OPTION VALUE]... WORDS", wrapped below 100 columns, with no newline at
// the end; continuation lines are indented by indent plus the width of "win NAME ".
std::string usageLine(const Verb &verb, size_t indent = 0);
// Every verb's usage line, then where the session is looked for.
std::string usageText(std::span<const Verb> verbs, std::string_view defaultDir);
// One verb's usage line, its help and its options.
std::string verbHelp(const Verb &verb, std::string_view defaultDir);

// Reads a verb's arguments by its row. Throws UsageError; sets *help when --help was asked for.
VerbArgs parseVerbArgs(const Verb &verb, const std::vector<std::string> &args, std::string dir,
                       bool *help);

// The whole command: args are argv without the program's name. Prints help and usage to out
// and err, runs the verb, and turns UsageError into exit code 2 and Failure into 1.
int runCommand(std::span<const Verb> verbs, const std::vector<std::string> &args,
               std::string_view defaultDir, std::FILE *out, std::FILE *err);

}  // namespace wincmd
