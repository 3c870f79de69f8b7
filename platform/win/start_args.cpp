/*
 * Turns the words of `win start` into session options, and later completes the session's drives.
 * parseStartArgs walks the words once, left to right, and writes into the caller's StartRequest as
 * it goes; the first bad word stops it with false and a message in *error. completeDrives is the
 * second step: it reads dir, systemDir and currentDir, so the caller fills those in between the
 * two calls. Both steps add to options.drives and keep one rule there: a letter occurs at most
 * once.
 */
#include "start_args.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "numbers.h"

namespace wincmd {

namespace {

// *mode is written only on a match, so a word that is no mode leaves an earlier choice standing,
// and of several mode flags the last one wins.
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

bool hasDrive(const session::Options &o, char letter) {
    return std::any_of(o.drives.begin(), o.drives.end(),
                       [&](const wire::DriveSnap &d) { return d.letter == letter; });
}

// --drive LETTER=DIRECTORY: the letter A to Z in either case, an existing directory (made
// absolute).
bool addDrive(const std::string &v, session::Options &o, std::string *error) {
    auto eq = v.find('=');
    // An empty directory is refused here; an empty letter, as in "=/dos", gets past and fails the
    // A to Z test below.
    if (eq == std::string::npos || eq == v.size() - 1) {
        *error = "--drive takes LETTER=DIRECTORY (as C=/home/me/dos), not '" + v + "'";
        return false;
    }
    std::string letter = v.substr(0, eq), dir = v.substr(eq + 1);
    if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
    // Anything but a single character becomes 0, which the range test refuses. "c:=/dos" gives
    // "c:", then "c", then 'C'.
    char l = letter.size() == 1 ? letter[0] : 0;
    if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 'a' + 'A');
    if (l < 'A' || l > 'Z') {
        *error = "--drive " + v + ": '" + letter + "' is no drive letter (A to Z)";
        return false;
    }
    // The resolved path is what is stored, since driveFor later compares roots as plain text.
    char real[PATH_MAX];
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !::realpath(dir.c_str(), real)) {
        *error = "--drive " + v + ": no such directory " + dir;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = "--drive " + v + ": " + dir + " is not a directory";
        return false;
    }
    if (hasDrive(o, l)) {
        *error = std::string("--drive ") + v + ": drive " + l + ": is given twice";
        return false;
    }
    o.drives.push_back({static_cast<uint8_t>(l), real, ""});
    return true;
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
    } else if (w == "--drive") {
        if (!addDrive(v, o, error)) return false;
    } else if (w == "--exit-with") {
        // Bounded by INT32_MAX because the id is kept in an int.
        auto n = parseNumber(v, INT32_MAX);
        if (!n || *n == 0) {
            *error = "--exit-with takes a process id, not '" + v + "'";
            return false;
        }
        o.exitWithPid = static_cast<int>(*n);
    }
    return true;
}

// Keep these names in step with setValuedOption: one missing here is refused as an unknown option,
// and one missing there has its value swallowed without effect, as that function returns true for
// names it does not handle.
bool takesValue(const std::string &w) {
    return w == "--dir" || w == "--clock" || w == "--heap" || w == "--first-instance" ||
           w == "--exit-with" || w == "--drive";
}

}  // namespace

// On false, *req may already hold the options read before the bad word. A repeated option replaces
// its earlier value, except --drive, which adds a drive each time.
bool parseStartArgs(const std::vector<std::string> &args, StartRequest *req, std::string *error) {
    session::Options &o = req->options;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string &w = args[i];
        // Tested before the options, because "-3" and "-S" would otherwise be refused as unknown.
        if (modeFlag(w, &o.mode)) continue;
        if (w == "--") {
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
            // The next word is the value whatever it looks like: "--dir --debug" names a directory
            // called "--debug".
            if (!setValuedOption(w, args[++i], req, error)) return false;
        } else if (w.size() > 1 && w[0] == '-') {
            *error = "unknown option '" + w + "'";
            return false;
        } else {
            break;
        }
    }
    // i stands at the first program word, or at the end, which leaves the program empty.
    o.program.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return true;
}

namespace {

// The first letter from `from` on (then back from it) that no drive has.
char freeLetter(const session::Options &o, char from) {
    // From 'D' with D and E taken this gives F; with D to Z all taken it goes back down and tries
    // C, B and A. 0 means that no letter is left.
    for (char l = from; l <= 'Z'; ++l)
        if (!hasDrive(o, l)) return l;
    for (char l = from; l >= 'A'; --l)
        if (!hasDrive(o, l)) return l;
    return 0;
}

// Gives `role` to the drive rooted at dir, or makes one for it at the first free letter from
// `from`.
void driveFor(session::Options &o, const std::string &dir, char from, const char *role) {
    // A drive holds one role only, so when two roles share a directory the second gets a drive of
    // its own.
    for (auto &d : o.drives)
        if (d.root == dir && d.role.empty()) {
            d.role = role;
            return;
        }
    if (char l = freeLetter(o, from)) o.drives.push_back({static_cast<uint8_t>(l), dir, role});
}

}  // namespace

// C: is settled first, so that the search for a free letter cannot hand it to a role. If the
// current directory is also the session's directory, the new C: takes the "windows" role and no D:
// is made. With D: asked for and rooted elsewhere, "windows" goes to E:.
void completeDrives(session::Options &o) {
    if (!hasDrive(o, 'C')) o.drives.push_back({'C', o.currentDir, ""});
    driveFor(o, o.dir, 'D', "windows");
    driveFor(o, o.systemDir, 'S', "system");
    std::sort(o.drives.begin(), o.drives.end(),
              [](const wire::DriveSnap &a, const wire::DriveSnap &b) { return a.letter < b.letter; });
}

}  // namespace wincmd
