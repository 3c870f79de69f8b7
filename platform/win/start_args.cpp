#include "start_args.h"

#include "numbers.h"

namespace wincmd {

namespace {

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

}  // namespace

bool parseStartArgs(const std::vector<std::string> &args, StartRequest *req, std::string *error) {
    session::Options &o = req->options;
    size_t i = 0;
    auto valueOf = [&](const std::string &opt, std::string *v) {
        if (i + 1 >= args.size()) {
            *error = opt + " needs a value";
            return false;
        }
        *v = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string &w = args[i];
        std::string v;
        if (modeFlag(w, &o.mode)) continue;
        if (w == "--") {
            ++i;
            break;
        }
        if (w == "--debug") {
            o.debug = true;
        } else if (w == "--dir") {
            if (!valueOf(w, &req->dir)) return false;
            if (req->dir.empty()) {
                *error = "--dir needs a directory";
                return false;
            }
        } else if (w == "--clock") {
            if (!valueOf(w, &v)) return false;
            if (v != "manual" && v != "real") {
                *error = "--clock takes manual or real, not '" + v + "'";
                return false;
            }
            o.manualClock = v == "manual";
        } else if (w == "--heap") {
            if (!valueOf(w, &v)) return false;
            auto n = parseSize(v, UINT32_MAX);
            if (!n || *n == 0) {
                *error =
                    "--heap takes a size in bytes from 1 to 4294967295 (K and M allowed), not '" +
                    v + "'";
                return false;
            }
            o.heapLimit = static_cast<uint32_t>(*n);
        } else if (w == "--first-instance") {
            if (!valueOf(w, &v)) return false;
            auto n = parseNumber(v, 0xFFFF);
            if (!n || *n == 0) {
                *error = "--first-instance takes a handle from 1 to 0xFFFF, not '" + v + "'";
                return false;
            }
            o.firstInstance = static_cast<uint16_t>(*n);
        } else if (w == "--exit-with") {
            if (!valueOf(w, &v)) return false;
            auto n = parseNumber(v, INT32_MAX);
            if (!n || *n == 0) {
                *error = "--exit-with takes a process id, not '" + v + "'";
                return false;
            }
            o.exitWithPid = static_cast<int>(*n);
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
