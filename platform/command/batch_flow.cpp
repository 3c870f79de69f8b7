// The flow of batch files: running them line by line, Ctrl-C's question, and the commands
// that steer them (IF, FOR, CALL, GOTO, SHIFT).
#include <cstdlib>
#include <string>
#include <vector>

#include "drives.h"
#include "interpreter.h"
#include "parser.h"

namespace command {

namespace {

// The files (not directories) of a path's directory that its last part, a pattern with
// wildcards, matches: their DOS names.
std::vector<std::string> matchingFiles(const Drives &drives, const DosPath &path) {
    std::vector<std::string> names;
    if (auto dir = drives.hostDirectory(path.parent()))
        for (const auto &e : listDirectory(*dir))
            if (!e.directory && wildcardMatch(path.parts.back(), e.dosName))
                names.push_back(e.dosName);
    return names;
}

// The items of a FOR's set: its words; one with wildcards stands for the files it matches,
// each named with the word's drive and directory.
std::vector<std::string> forItems(const Drives &drives, const std::string &set) {
    std::vector<std::string> items;
    for (const auto &w : batchParameters(set)) {
        if (!hasWildcards(w)) {
            items.push_back(w);
            continue;
        }
        std::string error;
        auto path = drives.parse(w, &error);
        // A word that cannot be parsed, or that names no file part, drops out of the set without a
        // message.
        if (!path || path->parts.empty()) continue;
        // Keeps the word up to its last backslash or colon: C:\SUB\*.TXT matching A.TXT gives
        // C:\SUB\A.TXT, while a plain *.TXT gets no prefix.
        auto cut = w.find_last_of("\\:");
        std::string prefix = cut == std::string::npos ? "" : w.substr(0, cut + 1);
        for (const auto &name : matchingFiles(drives, *path)) items.push_back(prefix + name);
    }
    return items;
}

}  // namespace

void Interpreter::startBatch(const std::string &path, const Invocation &inv, bool call) {
    auto batch = BatchFile::load(path, inv.name, inv.tail);
    if (!batch) {
        console_.line("Batch file missing");
        status_ = 1;
        return;
    }
    if (!call && !batches_.empty()) {
        batches_.back() = std::move(*batch);  // without CALL, the new one replaces this one
        return;
    }
    std::size_t held = batch->bytes;
    for (const auto &b : batches_) held += b.bytes;
    if (call && held > kMaxBatchBytes) {
        console_.line(kCallTooDeep);  // as DOS's memory, this one ends too
        batches_.clear();
        status_ = 1;
        return;
    }
    batches_.push_back(std::move(*batch));
}

// Runs the top batch until the stack is back down to `depth`. runCall passes the depth from before
// its own push, so the nested loop ends with the called file and the calling one goes on at its
// next line.
void Interpreter::runBatches(std::size_t depth) {
    while (batches_.size() > depth && !exit_) {
        if (takeInterrupt() && askTerminateBatch()) {
            // Yes ends the calling batches too: with the stack empty, the outer runBatches loops
            // stop as well.
            batches_.clear();
            return;
        }
        BatchFile &b = batches_.back();
        if (b.next >= b.lines.size()) {
            batches_.pop_back();
            continue;
        }
        // The line is copied and next moved on before anything runs, because the command may
        // replace, pop or push a batch or set next through GOTO. Do not use b after
        // runCommandLine.
        std::string line = b.lines[b.next++];
        std::string expanded = b.expand(line, [this](const std::string &n) { return getEnv(n); });
        runCommandLine(expanded, Origin::Batch);
    }
}

bool Interpreter::askTerminateBatch() {
    for (;;) {
        console_.text("Terminate batch job (Y/N)? ");
        // While the flag is set, key() returns nothing at once, and that counts as yes. Cleared
        // here, only a new Ctrl-C or the end of the input answers that way.
        interruptRequested = 0;
        auto k = console_.key();
        if (!k) {
            console_.text("\n");
            return true;
        }
        char c = upper(std::string(1, *k))[0];
        if (c == 'Y' || c == 'N') {
            console_.text(std::string(1, c) + "\n");
            return c == 'Y';
        }
        console_.text("\n");
    }
}

int Interpreter::runIf(std::string_view tail) {
    if (stackLow()) {
        console_.line("Insufficient memory");
        batches_.clear();  // the batch job ends, as for a CALL too deep
        return status_ = 1;
    }
    std::string_view rest = trimLeft(tail);
    std::string_view probe = rest;
    bool negate = upper(takeWord(probe)) == "NOT";
    if (negate) rest = trimLeft(probe);
    std::string_view afterCondition = rest;
    std::string kind = upper(takeWord(afterCondition));
    bool condition = false;
    if (kind == "ERRORLEVEL") {
        std::string n = takeWord(afterCondition);
        char *end = nullptr;
        long level = std::strtol(n.c_str(), &end, 10);
        if (n.empty() || *end != '\0') {
            console_.line("Syntax error");
            return status_ = 1;
        }
        condition = errorLevel_ >= level;
        rest = afterCondition;
    } else if (kind == "EXIST") {
        std::string name = takeWord(afterCondition);
        rest = afterCondition;
        std::string error;
        auto path = drives_.parse(name, &error);
        if (!deviceName(name).empty()) {
            condition = true;
        } else if (path && !path->parts.empty() && hasWildcards(path->parts.back())) {
            condition = !matchingFiles(drives_, *path).empty();
        } else if (path) {
            // As in DOS, a directory is no file that exists.
            auto found = drives_.locate(*path, &error);
            condition = found && found->exists && !found->directory;
        }
    } else {
        // a==b: the strings around "==", blanks allowed beside it.
        auto eq = rest.find("==");
        if (eq == std::string_view::npos) {
            console_.line("Syntax error");
            return status_ = 1;
        }
        std::string left(trim(rest.substr(0, eq)));
        std::string_view after = rest.substr(eq + 2);
        std::string right = takeWord(after);
        condition = left == right;
        rest = after;
    }
    if (trim(rest).empty()) {
        console_.line("Syntax error");
        return status_ = 1;
    }
    if (condition != negate) return runCommand(std::string(rest));
    return status_ = errorLevel_;
}

int Interpreter::runFor(std::string_view tail) {
    if (inFor_) {
        console_.line("FOR cannot be nested");
        return status_ = 1;
    }
    std::string_view rest = tail;
    std::string var = takeWord(rest);
    std::string in = takeWord(rest);
    rest = trimLeft(rest);
    if (var.size() != 2 || var[0] != '%' || upper(in) != "IN" || rest.empty() || rest[0] != '(') {
        console_.line("Syntax error");
        return status_ = 1;
    }
    auto close = rest.find(')');
    if (close == std::string_view::npos) {
        console_.line("Syntax error");
        return status_ = 1;
    }
    std::string set(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    std::string doWord = takeWord(rest);
    if (upper(doWord) != "DO" || trim(rest).empty()) {
        console_.line("Syntax error");
        return status_ = 1;
    }
    std::string body(trimLeft(rest));
    std::vector<std::string> items = forItems(drives_, set);
    std::size_t depth = batches_.size();
    inFor_ = true;
    for (const auto &item : items) {
        std::string line;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body.compare(i, 2, var) == 0) {
                line += item;
                ++i;
            } else {
                line += body[i];
            }
        }
        runCommand(line);
        // The batch file the FOR stands in may have ended (a missing label, a CALL too deep).
        if (exit_ || (inBatch() && interrupted()) || batches_.size() < depth) break;
    }
    inFor_ = false;
    return status_;
}

int Interpreter::runCall(std::string_view tail) {
    Invocation inv = splitCommand(tail);
    if (inv.name.empty()) return status_ = errorLevel_;
    if (isInternalCommand(inv.name)) return runCommand(tail);
    auto found = find(inv.name, searchPlaces());
    if (!found || !found->batch) return runCommand(tail);
    std::size_t depth = batches_.size();
    if (depth >= kMaxCallDepth || stackLow()) {
        // DOS runs out of memory for the batch files' contexts; the whole batch job ends.
        console_.line(kCallTooDeep);
        batches_.clear();
        return status_ = 1;
    }
    startBatch(found->path, inv, true);
    // The called batch file is a context of its own: a FOR that CALLs it does not keep it
    // from running a FOR of its own.
    bool inFor = inFor_;
    inFor_ = false;
    if (batches_.size() > depth) runBatches(depth);
    inFor_ = inFor;
    return status_;
}

int Interpreter::runGoto(std::string_view tail) {
    BatchFile *b = currentBatch();
    if (!b) return 0;  // outside a batch file GOTO does nothing
    std::string label(trim(afterDelimiter(tail)));
    auto at = b->findLabel(label);
    if (!at) {
        console_.line("Label not found");
        // Ends only the batch that lacks the label; one that called it goes on.
        batches_.pop_back();
        return 1;
    }
    // Overrides the step runBatches already made, so the line after the label runs next; a label
    // on the last line gives the line count, which ends the batch.
    b->next = *at;
    return errorLevel_;
}

int Interpreter::runShift() {
    // Stops at params.size(), where %0 to %9 are all empty. With A.BAT and X as params, one SHIFT
    // makes %0 X, a second leaves nothing, and a third has no effect.
    if (BatchFile *b = currentBatch())
        if (b->shift < b->params.size()) ++b->shift;
    return errorLevel_;
}

}  // namespace command
