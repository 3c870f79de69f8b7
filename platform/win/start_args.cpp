/*
 * Turns the words after `win start` into a StartRequest in one walk from left to right. modeFlag
 * gets the first look at a word, then come `--`, `--debug` and the options that takesValue knows,
 * whose values setValuedOption checks and stores. A word that is none of these and does not look
 * like an option ends the walk and begins the program's words. Fields are written as the walk
 * goes, so a request may be partly filled when parsing fails.
 */
#include "start_args.h"

#include "numbers.h"

namespace wincmd {

namespace {

// Only an exact two-character word is a mode: `-3` works like `/3`, while `/x` or `/S1` leaves
// *mode alone and begins the program's words.
bool modeFlag(const std::string &w, wire::Mode *mode) {
    if (w.size() != 2 || (w[0] != '/' && w[0] != '-')) return false;
    switch (w[1]) {
        case '3':
            *mode = wire::Mode::Enhanced;
            return true;
        case 'S':
        case 's':
            *mode = wire::Mode::Standard;
            return true;
        case 'R':
        case 'r':
            *mode = wire::Mode::Real;
            return true;
    }
    return false;
}

// Sets the option w that takes a value from its value v; false, with what was wrong, for a
// value it does not take.
bool setValuedOption(const std::string &w, const std::string &v, StartRequest *req,
                     std::string *error) {
    session::Options &o = req->options;
    if (w == "--dir") {
        req->dir = v;
        if (req->dir.empty()) {
            *error = "--dir needs a directory";
            return false;
        }
    } else if (w == "--clock") {
        if (v != "manual" && v != "real") {
            *error = "--clock takes manual or real, not '" + v + "'";
            return false;
        }
        o.manualClock = v == "manual";
    } else if (w == "--heap") {
        // The cast below relies on the limit passed here.
        auto n = parseSize(v, UINT32_MAX);
        if (!n || *n == 0) {
            *error = "--heap takes a size in bytes from 1 to 4294967295 (K and M allowed), not '" +
                     v + "'";
            return false;
        }
        o.heapLimit = static_cast<uint32_t>(*n);
    } else if (w == "--first-instance") {
        auto n = parseNumber(v, 0xFFFF);
        if (!n || *n == 0) {
            *error = "--first-instance takes a handle from 1 to 0xFFFF, not '" + v + "'";
            return false;
        }
        o.firstInstance = static_cast<uint16_t>(*n);
    } else if (w == "--exit-with") {
        auto n = parseNumber(v, INT32_MAX);
        if (!n || *n == 0) {
            *error = "--exit-with takes a process id, not '" + v + "'";
            return false;
        }
        o.exitWithPid = static_cast<int>(*n);
    }
    // An option that no branch handles also gets here with nothing stored, so this chain and
    // takesValue must name the same options.
    return true;
}

bool takesValue(const std::string &w) {
    return w == "--dir" || w == "--clock" || w == "--heap" || w == "--first-instance" ||
           w == "--exit-with";
}

}  // namespace

bool parseStartArgs(const std::vector<std::string> &args, StartRequest *req, std::string *error) {
    session::Options &o = req->options;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string &w = args[i];
        if (modeFlag(w, &o.mode)) continue;
        if (w == "--") {
            // Steps past the `--` itself, so that the program begins with the word after it.
            ++i;
            break;
        }
        if (w == "--debug") {
            o.debug = true;
        } else if (takesValue(w)) {
            if (i + 1 >= args.size()) {
                *error = w + " needs a value";
                return false;
            }
            // The next word is the value whatever it looks like: `--dir --debug` names a directory
            // called `--debug`.
            if (!setValuedOption(w, args[++i], req, error)) return false;
        } else if (w.size() > 1 && w[0] == '-') {
            *error = "unknown option '" + w + "'";
            return false;
        } else {
            break;
        }
    }
    o.program.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return true;
}

}  // namespace wincmd
