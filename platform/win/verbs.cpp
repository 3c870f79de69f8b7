/*
 * Runs the `win` command from a table of verbs: it finds the row, reads the arguments by it, calls
 * its function and turns the outcome into an exit code. runCommand drives the rest; parseVerbArgs
 * reads the arguments of an ordinary verb, while a verb with ownArguments gets its words untouched
 * after a look for --help. Errors in a verb's arguments travel as exceptions, and runCommand alone
 * prints them. The usage and help texts are built from the same rows, so they follow the table.
 */
#include "verbs.h"

#include <algorithm>

#include "control.h"

namespace wincmd {

namespace {

constexpr size_t kWidth = 99;

// parseVerbArgs recognises this option by its address, so it has to stay a single object. Its help
// is empty because verbHelp writes a text that includes the default directory.
const Option kDirOption{"--dir", "DIR", ""};

bool isHelp(std::string_view w) { return w == "--help" || w == "-h"; }

std::string optionText(const Option &o) {
    std::string s(o.name);
    if (!o.value.empty()) s += " " + std::string(o.value);
    return s;
}

std::string countText(size_t n) {
    return n == 1 ? "1 word" : std::to_string(n) + " words";
}

// For a verb that reads its own arguments: --help among the options before its words (a
// switch such as /3 counts as an option, a valued option's value is skipped).
bool helpAmongOptions(const Verb &verb, const std::vector<std::string> &args) {
    // Valued options have to be in the verb's row: the value of one that is not listed looks like
    // the first word and ends the search. With a listed "--heap", the words "--heap 64K --help" do
    // ask for help.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &w = args[i];
        if (isHelp(w)) return true;
        bool option = w.size() > 1 && (w[0] == '-' || (w[0] == '/' && w.size() == 2));
        if (w == "--" || !option) return false;
        if (w == kDirOption.name) ++i;
        for (const Option &o : verb.options)
            if (o.name == w && !o.value.empty()) ++i;
    }
    return false;
}

void checkWordCount(const Verb &verb, size_t n) {
    if (n >= verb.minWords && n <= verb.maxWords) return;
    // Comes before the general message, which would have no words to name for such a verb.
    if (verb.maxWords == 0) throw UsageError("takes no words, not " + countText(n));
    if (verb.words.empty()) throw UsageError("takes other words, not " + countText(n));
    throw UsageError("takes " + std::string(verb.words) + ", not " + countText(n));
}

}  // namespace

// An option given without a value is stored as "", so nullopt means only that it was not given.
std::optional<std::string> VerbArgs::value(std::string_view option) const {
    auto it = options.find(option);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

// The result points into the caller's table, which has to outlive it.
const Verb *findVerb(std::span<const Verb> verbs, std::string_view name) {
    auto it = std::find_if(verbs.begin(), verbs.end(), [&](const Verb &v) { return v.name == name; });
    return it == verbs.end() ? nullptr : &*it;
}

// The indent is not written on the first line; it stands for what the caller prints before it. For
// "win start" and indent 7, hang is 17, the column where the first token begins, and later lines
// align with it.
std::string usageLine(const Verb &verb, size_t indent) {
    std::vector<std::string> tokens{"[" + optionText(kDirOption) + "]"};
    for (const Option &o : verb.options) tokens.push_back("[" + optionText(o) + "]");
    if (!verb.words.empty()) tokens.emplace_back(verb.words);
    std::string head = "win " + std::string(verb.name);
    std::string out = head;
    size_t column = indent + head.size();
    const size_t hang = indent + head.size() + 1;
    for (const std::string &t : tokens) {
        // After the head, column is one less than hang, so the first token stays beside the verb's
        // name even when it is too long. At column 80 a token of 18 characters still fits (99),
        // while one of 19 moves to the next line.
        if (column + 1 + t.size() > kWidth && column > hang) {
            out += "\n" + std::string(hang, ' ') + t;
            column = hang + t.size();
        } else {
            out += " " + t;
            column += 1 + t.size();
        }
    }
    return out;
}

std::string usageText(std::span<const Verb> verbs, std::string_view defaultDir) {
    std::string out;
    // Both prefixes are seven characters wide, which is the indent passed to usageLine.
    for (const Verb &v : verbs) out += (out.empty() ? "usage: " : "       ") + usageLine(v, 7) + "\n";
    out += "The session is the one in --dir DIR, else in $WIN_SESSION, else in " +
           std::string(defaultDir) + ".\n";
    out += "A verb waits at most " + wire::secondsText(wire::kDefaultAnswerBound) +
           " for the session to answer ($" + wire::kAnswerBoundVariable +
           ", in ms,\nsets another bound).\n";
    out += "`win VERB --help` tells what a verb does.\n";
    return out;
}

std::string verbHelp(const Verb &verb, std::string_view defaultDir) {
    std::string out = "usage: " + usageLine(verb, 7) + "\n" + std::string(verb.help);
    std::vector<std::pair<std::string, std::string>> rows{
        {optionText(kDirOption),
         "the session's directory (else $WIN_SESSION, else " + std::string(defaultDir) + ")"}};
    for (const Option &o : verb.options) rows.emplace_back(optionText(o), std::string(o.help));
    // The help column starts three spaces after the longest option text.
    size_t width = 0;
    for (const auto &[name, help] : rows) width = std::max(width, name.size());
    out += "Options:\n";
    for (const auto &[name, help] : rows)
        out += "  " + name + std::string(width - name.size() + 3, ' ') + help + "\n";
    return out;
}

// Options and words may be mixed, unless the row sets commandLine: then the first word ends the
// options, and "prog -x" gives the words "prog" and "-x". A lone "-" is a word.
VerbArgs parseVerbArgs(const Verb &verb, const std::vector<std::string> &args, std::string dir,
                       bool *help) {
    VerbArgs v;
    v.dir = std::move(dir);
    *help = false;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &w = args[i];
        if (!options || w.size() < 2 || w[0] != '-') {
            v.words.push_back(w);
            if (verb.commandLine) options = false;
            continue;
        }
        // Only the first "--" is dropped; a second one is a word, as options are off by then.
        if (w == "--") {
            options = false;
            continue;
        }
        // Reading goes on after --help, so an unknown option later on still throws.
        if (isHelp(w)) {
            *help = true;
            continue;
        }
        const Option *o = w == kDirOption.name ? &kDirOption : nullptr;
        for (const Option &candidate : verb.options)
            if (candidate.name == w) o = &candidate;
        if (!o) throw UsageError("unknown option '" + w + "'");
        std::string value;
        if (!o->value.empty()) {
            if (i + 1 >= args.size()) throw UsageError(w + " needs a value (" + std::string(o->value) + ")");
            value = args[++i];
        }
        if (o == &kDirOption) {
            if (value.empty()) throw UsageError("--dir needs a directory, not ''");
            // Replaces a directory given before the verb.
            v.dir = value;
        } else {
            v.options[w] = value;
        }
    }
    // A request for help is let through without the verb's words.
    if (!*help) checkWordCount(verb, v.words.size());
    return v;
}

int runCommand(std::span<const Verb> verbs, const std::vector<std::string> &args,
               std::string_view defaultDir, std::FILE *out, std::FILE *err) {
    std::string dir;
    size_t at = 0;
    // A --dir before the verb counts for it too.
    while (at < args.size() && args[at] == "--dir") {
        if (at + 1 >= args.size() || args[at + 1].empty()) {
            std::fprintf(err, "win: --dir needs a directory\n%s",
                         usageText(verbs, defaultDir).c_str());
            return 2;
        }
        dir = args[at + 1];
        at += 2;
    }
    if (at >= args.size()) {
        std::fputs(usageText(verbs, defaultDir).c_str(), err);
        return 2;
    }
    const std::string &name = args[at];
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
    // Handled before the table is searched, so a row named "help" would not be reached. Help on an
    // unknown verb prints the general usage, with exit code 0.
    if (name == "help" || isHelp(name)) {
        const Verb *about = rest.empty() ? nullptr : findVerb(verbs, rest[0]);
        std::fputs(about ? verbHelp(*about, defaultDir).c_str() : usageText(verbs, defaultDir).c_str(),
                   out);
        return 0;
    }
    const Verb *verb = findVerb(verbs, name);
    if (!verb) {
        std::fprintf(err, "win: unknown verb '%s'\n%s", name.c_str(),
                     usageText(verbs, defaultDir).c_str());
        return 2;
    }
    try {
        bool help = false;
        VerbArgs v;
        if (verb->ownArguments) {
            // Has to look at rest before it is moved into the words.
            help = helpAmongOptions(*verb, rest);
            v.dir = dir;
            v.words = std::move(rest);
        } else {
            v = parseVerbArgs(*verb, rest, dir, &help);
        }
        if (help) {
            std::fputs(verbHelp(*verb, defaultDir).c_str(), out);
            return 0;
        }
        setControlClientName("win " + std::string(verb->name));
        boundControlCalls(true);
        // Run inside the try, because a verb that reads its own arguments throws its UsageError
        // from here. Exceptions other than UsageError and Failure pass on to the caller.
        int code = verb->run(v);
        std::fflush(stdout);
        return code;
    } catch (const UsageError &e) {
        std::fprintf(err, "win %s: %s\nusage: %s\n", name.c_str(), e.what(),
                     usageLine(*verb, 7).c_str());
        return 2;
    } catch (const Failure &e) {
        // Puts out what the verb printed before it failed, ahead of the message on err.
        std::fflush(stdout);
        std::fprintf(err, "win %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}

}  // namespace wincmd
