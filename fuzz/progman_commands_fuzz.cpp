// Reads arbitrary bytes as a command text of Program Manager's DDE execute interface, which any
// DDE client may send: it is taken or refused with a reason and a place inside the text, and a
// text written back from what was taken, every argument quoted, reads as the same commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "command text invariant broken: %s\n", what);
        std::abort();
    }
}

// The commands written back: names as they were, every argument in quotes.
std::string written(const std::vector<progman::Command> &cmds) {
    std::string t;
    for (auto &c : cmds) {
        t += "[" + c.name;
        if (!c.args.empty()) {
            t += "(";
            for (size_t i = 0; i < c.args.size(); ++i) t += (i ? ",\"" : "\"") + c.args[i] + "\"";
            t += ")";
        }
        t += "]";
    }
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<progman::Command> cmds;
    std::string error;
    if (!progman::parseCommands(text, &cmds, &error)) {
        check(cmds.empty(), "a refused text left commands");
        size_t at = error.rfind(" at offset ");
        check(at != std::string::npos, "a refusal that says no place");
        check(std::strtoul(error.c_str() + at + 11, nullptr, 10) <= size, "a place past the end");
        return 0;
    }
    check(!cmds.empty(), "a text taken without a command");
    bool quotes = false;
    for (auto &c : cmds) {
        check(!c.name.empty(), "a command without a name");
        for (auto &a : c.args) quotes |= a.find('"') != std::string::npos;
    }
    // An argument that holds a quote cannot be quoted again; every other one can.
    if (quotes) return 0;
    std::vector<progman::Command> again;
    check(progman::parseCommands(written(cmds), &again, &error), "written back, refused");
    check(again.size() == cmds.size(), "written back, another number of commands");
    for (size_t i = 0; i < cmds.size(); ++i) {
        check(again[i].name == cmds[i].name, "written back, another name");
        check(again[i].args == cmds[i].args, "written back, other arguments");
    }
    return 0;
}
