// The verb table: arguments read by a row, and the exit codes and texts of the dispatch.
#include "verbs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using wincmd::Verb;
using wincmd::VerbArgs;

// What the last verb run was given.
VerbArgs lastArgs;

// One row for each manner of verb: "look" with options and at most one word, "run" taking a
// command line, "own" reading its arguments itself, and two that throw. The working rows store
// what they were given in lastArgs, so a test can see it after run() returns.
const Verb kTable[] = {
    {.name = "look",
     .words = "[THING]",
     .help = "Looks.\n",
     .options = {{"--json", "", "for programs"}, {"--for", "TITLE", "a title"}},
     .maxWords = 1,
     .run = [](const VerbArgs &v) {
         lastArgs = v;
         return 0;
     }},
    {.name = "run",
     .words = "COMMAND-LINE",
     .minWords = 1,
     .maxWords = wincmd::kAnyWords,
     .commandLine = true,
     .run = [](const VerbArgs &v) {
         lastArgs = v;
         return 0;
     }},
    {.name = "own",
     .words = "[/X] [PROGRAM [ARGS...]]",
     .options = {{"--size", "N", ""}},
     .maxWords = wincmd::kAnyWords,
     .ownArguments = true,
     .run = [](const VerbArgs &v) {
         lastArgs = v;
         return 0;
     }},
    {.name = "refuse",
     .run = [](const VerbArgs &) -> int { throw wincmd::UsageError("no such thing"); }},
    {.name = "break",
     .run = [](const VerbArgs &) -> int { throw wincmd::Failure("it broke"); }},
};

struct Outcome {
    int code;
    std::string out, err;
};

// Runs one command against kTable and catches both output streams in memory.
Outcome run(const std::vector<std::string> &args) {
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outSize = 0, errSize = 0;
    std::FILE *out = ::open_memstream(&outBuf, &outSize);
    std::FILE *err = ::open_memstream(&errBuf, &errSize);
    // Cleared first, so a case whose verb is not reached cannot pass on the arguments of the case
    // before.
    lastArgs = {};
    int code = wincmd::runCommand(kTable, args, "/default", out, err);
    // Both streams are closed before the buffers are read, as open_memstream sets pointer and size
    // only on a flush or close. The buffers then belong to the caller, hence the free() calls
    // below.
    std::fclose(out);
    std::fclose(err);
    Outcome o{code, std::string(outBuf, outSize), std::string(errBuf, errSize)};
    std::free(outBuf);
    std::free(errBuf);
    return o;
}

// An option without a value is stored with an empty text. The later --dir wins, before or after
// the verb; "--" ends the options and is dropped, while a lone "-" is a word. Without --dir the
// directory stays empty: "/default" is not filled in for the verb.
TEST(VerbArgs, OptionsAndWordsByTheRow) {
    struct Case {
        std::vector<std::string> args;
        std::string dir;
        std::vector<std::string> words;
        // The comparator is part of the map's type, which has to match that of VerbArgs::options
        // for the comparison below.
        std::map<std::string, std::string, std::less<>> options;
    } cases[] = {
        {{"look"}, "", {}, {}},
        {{"look", "--json", "x"}, "", {"x"}, {{"--json", ""}}},
        {{"look", "x", "--for", "My Title"}, "", {"x"}, {{"--for", "My Title"}}},
        {{"--dir", "/a", "look", "--dir", "/b"}, "/b", {}, {}},
        {{"--dir", "/a", "look"}, "/a", {}, {}},
        {{"look", "--", "--json"}, "", {"--json"}, {}},
        {{"look", "-"}, "", {"-"}, {}},
        // A command line's words are its own from the first one on.
        {{"run", "--dir", "/s", "prog", "--json", "-x", "--"}, "/s", {"prog", "--json", "-x", "--"},
         {}},
    };
    for (const auto &c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(lastArgs.dir, c.dir);
        EXPECT_EQ(lastArgs.words, c.words);
        EXPECT_EQ(lastArgs.options, c.options);
    }
}

// Code 0 goes with text on out, 2 with wrong usage and 1 with a verb that failed, both with text
// on err. Help that was asked for goes to out, but a call with no arguments gets the same usage on
// err with code 2.
TEST(RunCommand, ExitCodesAndWhereTheTextsGo) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // err: its first line
    } cases[] = {
        {{"look", "--help"}, 0, "usage: win look [--dir DIR] [--json] [--for TITLE] [THING]\n", ""},
        {{"run", "--help"}, 0, "usage: win run [--dir DIR] COMMAND-LINE\n", ""},
        {{"help", "look"}, 0, "usage: win look ", ""},
        {{"--help"}, 0, "usage: win look ", ""},
        {{"look", "--for"}, 2, "", "win look: --for needs a value (TITLE)"},
        {{"look", "--xml"}, 2, "", "win look: unknown option '--xml'"},
        {{"look", "a", "b"}, 2, "", "win look: takes [THING], not 2 words"},
        {{"run"}, 2, "", "win run: takes COMMAND-LINE, not 0 words"},
        {{"refuse"}, 2, "", "win refuse: no such thing"},
        {{"break"}, 1, "", "win break: it broke"},
        {{"dance"}, 2, "", "win: unknown verb 'dance'"},
        {{}, 2, "", "usage: win look "},
        {{"--dir"}, 2, "", "win: --dir needs a directory"},
    };
    for (const auto &c : cases) {
        Outcome o = run(c.args);
        // args[0] does not exist in the case without arguments.
        std::string label = c.args.empty() ? "(nothing)" : c.args[0];
        EXPECT_EQ(o.code, c.code) << label << "\n" << o.err;
        EXPECT_TRUE(o.out.starts_with(c.out)) << label << "\n" << o.out;
        // Every text starts with an empty one, so the check above would pass on stray output; a
        // stream expected to be silent is therefore compared whole.
        if (c.out.empty()) {
            EXPECT_EQ(o.out, "") << label;
        }
        EXPECT_TRUE(o.err.starts_with(c.err)) << label << "\n" << o.err;
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "") << label;
        }
    }
    // A usage error shows the verb's usage after the reason.
    EXPECT_EQ(run({"refuse"}).err, "win refuse: no such thing\nusage: win refuse [--dir DIR]\n");
}

// A verb that reads its own arguments gets them all; --help counts only among its options.
TEST(RunCommand, OwnArgumentsComeWholeAndHelpOnlyBeforeTheWords) {
    // In the second case --size takes "--help" as its value, and the "-h" after it is what asks
    // for help. "/X" does not end the options, but "/bin/prog" does, and so do "prog" and "--".
    struct Case {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"own", "--help"}, true},
        {{"own", "/X", "--size", "--help", "-h"}, true},
        {{"own", "--size", "--help"}, false},  // the value of --size
        {{"own", "prog", "--help"}, false},
        {{"own", "/bin/prog", "-h"}, false},
        {{"own", "--", "--help"}, false},
    };
    for (const auto &c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.code, 0);
        // Checked for equality with c.help, so help shown where it should not be fails as well.
        EXPECT_EQ(o.out.starts_with("usage: win own "), c.help) << c.args.back();
        if (!c.help) {
            // Everything after the verb arrives as words, options and "--" included.
            EXPECT_EQ(lastArgs.words, std::vector<std::string>(c.args.begin() + 1, c.args.end()));
        }
    }
}

TEST(RunCommand, HelpShowsTheOptionsAndTheDefaultDirectory) {
    Outcome o = run({"look", "--help"});
    // The whole text is compared, since the help column must line up under the longest option. The
    // directory given to runCommand appears here as the last fallback.
    EXPECT_EQ(o.out,
              "usage: win look [--dir DIR] [--json] [--for TITLE] [THING]\n"
              "Looks.\n"
              "Options:\n"
              "  --dir DIR     the session's directory (else $WIN_SESSION, else /default)\n"
              "  --json        for programs\n"
              "  --for TITLE   a title\n");
}

TEST(UsageLine, LongLinesWrapUnderTheVerb) {
    std::vector<wincmd::Option> many;
    const std::string names[] = {"--first-option", "--second-option", "--third-option",
                                 "--fourth-option", "--fifth-option", "--sixth-option"};
    for (const auto &n : names) many.push_back({n, "VALUE", ""});
    Verb verb{.name = "long", .words = "[PROGRAM [ARGS...]]", .options = many};
    // The 7 is the width of "usage: ", which usageLine does not write itself but must count when
    // it wraps.
    std::string text = "usage: " + wincmd::usageLine(verb, 7);
    size_t lines = 0;
    // One turn for each line. On the last one find() gives npos, end becomes the size, and at
    // moves past it, which ends the loop.
    for (size_t at = 0; at <= text.size(); ++lines) {
        size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        EXPECT_LE(line.size(), 99u) << line;
        if (lines > 0) {
            // 16 is the width of "usage: win long ". A break between an option and its VALUE would
            // start a line without the bracket and fail here.
            EXPECT_TRUE(line.starts_with(std::string(16, ' ') + "[")) << line;
        }
        at = end + 1;
    }
    EXPECT_GT(lines, 1u);
    std::string unwrapped = text;
    // Undoes the wrapping: a line feed and 16 blanks, 17 characters, become one blank again. What
    // remains must equal the unwrapped line, so nothing was lost or moved.
    for (size_t at; (at = unwrapped.find("\n" + std::string(16, ' '))) != std::string::npos;)
        unwrapped.replace(at, 17, " ");
    std::string want = "usage: win long [--dir DIR]";
    for (const auto &n : names) want += " [" + n + " VALUE]";
    EXPECT_EQ(unwrapped, want + " [PROGRAM [ARGS...]]");
}

}  // namespace
