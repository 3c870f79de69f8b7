// Reads arbitrary bytes as a line of a batch file, as the command interpreter does: fills in
// its parameters, splits it at pipes and redirections, takes the command's name and tail, its
// words, a DOS path and a label, and a host program's words, and checks what each promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "batch.h"
#include "dos_names.h"
#include "drives.h"
#include "drives.h"
#include "parser.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "command line invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char *>(data), size);

    command::BatchFile batch;
    batch.params = {"TEST", "one", "two"};
    batch.lines = {std::string(line), ":label", "x"};
    const std::string expanded = batch.expand(line, [](const std::string &name) {
        return name.size() < 4 ? std::optional<std::string>(name + name) : std::nullopt;
    });
    batch.findLabel(line);

    for (const auto &segment : command::splitPipeline(expanded)) {
        check(segment.text.find('|') == std::string::npos, "a pipe left in a command");
        const command::Invocation inv = command::splitCommand(segment.text);
        // The name and the tail are the command's text, less the delimiters in front of it.
        check(segment.text.ends_with(inv.name + inv.tail), "name and tail are not the text");
        for (const auto &word : command::splitWords(inv.tail))
            check(!word.empty(), "an empty word");
        command::afterDelimiter(inv.tail);
        command::deviceName(inv.name);
    }

    command::Drives drives;
    drives.add('C', "/nonexistent/c");
    std::string error;
    if (auto path = drives.parse(line, &error)) {
        for (const auto &part : path->parts) {
            check(!part.empty() && part != "." && part != "..", "a dot part left in a path");
            check(part.find('\\') == std::string::npos, "a backslash inside a part");
        }
        path->text();
    }
    // A host program's words: quotes go, and without quotes the words are the blank-split ones.
    const auto words = command::splitHostWords(line);
    std::string_view rest = line;
    std::size_t plain = 0;
    for (std::string w = command::takeWord(rest); !w.empty(); w = command::takeWord(rest)) ++plain;
    for (const auto &w : words) check(w.find('"') == std::string::npos, "a quote left in a word");
    if (line.find('"') == std::string_view::npos)
        check(words.size() == plain, "words without quotes split otherwise than at blanks");
    command::hostArguments(line, drives);

    const std::string name(line.substr(0, line.size() / 2)), pattern(line.substr(line.size() / 2));
    command::wildcardMatch(pattern, name);
    command::isDosName(line);
    return 0;
}
