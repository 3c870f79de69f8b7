// The `win` command: starts a session and inspects and drives a running one.
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "dos_prompt.h"
#include "numbers.h"
#include "report.h"
#include "screen_verbs.h"
#include "session_dir.h"
#include "start.h"
#include "wire.h"

namespace {

using wincmd::parseNumber;

constexpr int kStopTimeoutMs = 5000;

const char kUsage[] =
    "usage: win start [/3|/S|/R] [--dir DIR] [--clock manual] [--debug] [--heap BYTES]\n"
    "                 [--first-instance N] [--exit-with PID] [PROGRAM [ARGS...]]\n"
    "       win stop | status | screen | log | clipboard   [--dir DIR] [--json]\n"
    "       win wait [--for TITLE] [--timeout MS]\n"
    "       win run COMMAND-LINE\n"
    "       win menu WINDOW ITEM\n"
    "       win click WINDOW CONTROL\n"
    "       win key WINDOW KEY            (Enter, Escape, Tab, Space)\n"
    "       win clock +MS\n"
    "       win fail alloc MODULE | fail lock MODULE | fail winexec RESULT\n"
    "       win dos [-c LINE]\n"
    "       win shot [--window WINDOW] FILE.png\n"
    "Every command but start talks to the session in --dir DIR or else $WIN_SESSION.\n";

// The usage of one verb, for its usage errors; the whole usage for an unknown verb.
std::string verbUsage(const std::string &verb) {
    static const std::pair<const char *, const char *> lines[] = {
        {"stop", "win stop [--dir DIR]"},
        {"status", "win status [--dir DIR] [--json]"},
        {"screen", "win screen [--dir DIR] [--json]"},
        {"log", "win log [--dir DIR] [--json]"},
        {"clipboard", "win clipboard [--dir DIR] [--json]"},
        {"wait", "win wait [--dir DIR] [--for TITLE] [--timeout MS]"},
        {"run", "win run [--dir DIR] COMMAND-LINE"},
        {"menu", "win menu [--dir DIR] WINDOW ITEM"},
        {"click", "win click [--dir DIR] WINDOW CONTROL"},
        {"key", "win key [--dir DIR] WINDOW KEY      (Enter, Escape, Tab, Space)"},
        {"clock", "win clock [--dir DIR] +MS"},
        {"fail", "win fail [--dir DIR] alloc MODULE | lock MODULE | winexec RESULT"},
        {"dos", "win dos [--dir DIR] [-c LINE]"},
        {"shot", wincmd::kShotUsage},
    };
    for (const auto &[v, line] : lines)
        if (verb == v) return std::string("usage: ") + line + "\n";
    return kUsage;
}

// A usage error: what was wrong, then the usage.
class UsageError {
  public:
    explicit UsageError(std::string m) : message(std::move(m)) {}
    std::string message;
};

// The options and words of one verb.
struct VerbArgs {
    std::string dir;
    bool json = false;
    std::string forTitle;
    std::optional<uint32_t> timeoutMs;
    std::optional<std::string> command;  // dos -c
    std::vector<std::string> words;
};

// Options a verb takes. With wordsEndOptions, the first word that is no option begins the
// words and the rest is taken as it is (a command line).
struct Accepts {
    bool json = false, wait = false, command = false, wordsEndOptions = false;
};

VerbArgs parseVerbArgs(const std::vector<std::string> &args, const Accepts &ok, std::string dir) {
    VerbArgs v;
    v.dir = std::move(dir);
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &w = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(w + " needs a value");
            return args[++i];
        };
        if (!options || w.size() < 2 || w[0] != '-') {
            v.words.push_back(w);
            if (ok.wordsEndOptions) options = false;
        } else if (w == "--") {
            options = false;
        } else if (w == "--dir") {
            v.dir = value();
        } else if (ok.json && w == "--json") {
            v.json = true;
        } else if (ok.wait && w == "--for") {
            v.forTitle = value();
        } else if (ok.wait && w == "--timeout") {
            std::string t = value();
            auto n = parseNumber(t, UINT32_MAX);
            if (!n) throw UsageError("--timeout takes milliseconds, not '" + t + "'");
            v.timeoutMs = static_cast<uint32_t>(*n);
        } else if (ok.command && w == "-c") {
            v.command = value();
        } else {
            throw UsageError("unknown option '" + w + "'");
        }
    }
    return v;
}

void expectWords(const VerbArgs &v, size_t n) {
    if (v.words.size() == n) return;
    static const char *counts[] = {"no words", "one word", "two words"};
    throw UsageError(std::string("takes ") + counts[n] + ", not " + std::to_string(v.words.size()));
}

std::string joined(const std::vector<std::string> &words, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < words.size(); ++i) s += (i > from ? " " : "") + words[i];
    return s;
}

// A failure of a verb: said on standard error, exit code 1.
class Failure {
  public:
    explicit Failure(std::string m) : message(std::move(m)) {}
    std::string message;
};

// A control client's link to the session.
class Control {
  public:
    explicit Control(const std::string &dirOption) {
        dir_ = wincmd::chosenSessionDir(dirOption);
        if (dir_.empty()) throw Failure("no session: set WIN_SESSION or give --dir");
        std::string why;
        if (!conn_.connect(dir_, &why)) throw Failure(why);
        wire::Hello hello;
        hello.kind = wire::ClientKind::Control;
        hello.pid = static_cast<uint32_t>(::getpid());
        call(hello);
    }

    template <class T>
    typename T::Reply call(const T &req) {
        std::string why;
        auto r = conn_.call(req, &why);
        if (!r) throw Failure(why.empty() ? "no answer from the session" : why);
        return *r;
    }

    wire::Connection &connection() { return conn_; }
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
    wire::Connection conn_;
};

void print(const std::string &s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
}

void checked(const wire::ErrorReply &r) {
    if (!r.ok) throw Failure(r.error.empty() ? "the session refused" : r.error);
}

int64_t monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int stopCommand(const VerbArgs &v) {
    expectWords(v, 0);
    Control ctl(v.dir);
    wire::Connection &conn = ctl.connection();
    std::string why;
    if (!conn.call(wire::Stop{}, &why) && conn.connected()) throw Failure(why);
    // The session is gone when our end of the link reads its end.
    int64_t deadline = monotonicMs() + kStopTimeoutMs;
    std::vector<char> buf(wire::kMaxPacket);
    while (conn.connected()) {
        int64_t left = deadline - monotonicMs();
        if (left <= 0)
            throw Failure("the session in " + ctl.dir() + " did not end within " +
                          std::to_string(kStopTimeoutMs / 1000) + " s");
        pollfd pfd{conn.fd(), POLLIN, 0};
        int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR) throw Failure(std::string("poll: ") + std::strerror(errno));
        if (r <= 0) continue;
        ssize_t n = ::recv(conn.fd(), buf.data(), buf.size(), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) conn.close();
    }
    return 0;
}

int waitCommand(const VerbArgs &v) {
    expectWords(v, 0);
    Control ctl(v.dir);
    wire::Wait req;
    req.forTitle = v.forTitle;
    req.timeoutMs = v.timeoutMs.value_or(0);
    if (!ctl.call(req).ok) throw Failure("timed out");
    return 0;
}

int runCommand(const VerbArgs &v) {
    if (v.words.empty()) throw UsageError("needs a command line");
    Control ctl(v.dir);
    wire::Run req;
    req.cmdLine = joined(v.words);
    uint16_t h = ctl.call(req).h;
    // A start gives the instance handle, anything below 32 is WinExec's error number.
    if (h >= 32)
        std::printf("0x%04X (%u)\n", h, h);
    else
        std::printf("error %u (0x%04X)\n", h, h);
    return 0;
}

template <class T>
int targetCommand(const VerbArgs &v) {
    expectWords(v, 2);
    Control ctl(v.dir);
    T req;
    req.window = v.words[0];
    if constexpr (std::is_same_v<T, wire::Menu>) req.item = v.words[1];
    if constexpr (std::is_same_v<T, wire::Click>) req.control = v.words[1];
    if constexpr (std::is_same_v<T, wire::Key>) req.key = v.words[1];
    checked(ctl.call(req));
    return 0;
}

int clockCommand(const VerbArgs &v) {
    expectWords(v, 1);
    std::string t = v.words[0];
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto ms = parseNumber(t, UINT32_MAX);
    if (!ms) throw UsageError("takes +MS, the milliseconds to move on, not '" + v.words[0] + "'");
    Control ctl(v.dir);
    wire::Clock req;
    req.advanceMs = static_cast<uint32_t>(*ms);
    auto r = ctl.call(req);
    if (!r.ok) throw Failure("the session's clock is not manual (start it with --clock manual)");
    std::printf("%u\n", r.now);
    return 0;
}

int failCommand(const VerbArgs &v) {
    if (v.words.size() != 2)
        throw UsageError("takes two words, not " + std::to_string(v.words.size()));
    wire::Fail req;
    req.what = v.words[0];
    if (req.what == "alloc" || req.what == "lock") {
        req.module = v.words[1];
    } else if (req.what == "winexec") {
        auto n = parseNumber(v.words[1], 0xFFFF);
        if (!n)
            throw UsageError("winexec takes a result from 0 to 0xFFFF, not '" + v.words[1] + "'");
        req.value = static_cast<uint16_t>(*n);
    } else {
        throw UsageError("takes alloc, lock or winexec, not '" + req.what + "'");
    }
    Control ctl(v.dir);
    checked(ctl.call(req));
    return 0;
}

int snapshotCommand(const VerbArgs &v, const char *verb) {
    expectWords(v, 0);
    Control ctl(v.dir);
    std::string name = verb;
    if (name == "log") {
        auto log = ctl.call(wire::GetLog{});
        print(v.json ? wincmd::logJson(log) : wincmd::logText(log));
        return 0;
    }
    auto s = ctl.call(wire::Snapshot{});
    if (name == "status") print(v.json ? wincmd::statusJson(s) : wincmd::statusText(s));
    if (name == "screen") print(v.json ? wincmd::screenJson(s) : wincmd::screenText(s));
    if (name == "clipboard") print(v.json ? wincmd::clipboardJson(s) : wincmd::clipboardText(s));
    return 0;
}

int dosCommand(const VerbArgs &v) {
    if (!v.words.empty()) throw UsageError("takes no words; use -c LINE to run one line");
    std::string dir = wincmd::chosenSessionDir(v.dir);
    if (dir.empty()) throw Failure("no session: set WIN_SESSION or give --dir");
    char buf[PATH_MAX];
    if (::realpath(dir.c_str(), buf)) dir = buf;
    wincmd::SearchPlaces places;
    if (::getcwd(buf, sizeof buf)) places.currentDir = buf;
    places.systemDir = wincmd::executableDir();
    if (const char *path = std::getenv("PATH")) places.path = path;
    wincmd::DosPrompt prompt(dir, places);
    if (v.command) return prompt.runLine(*v.command).value_or(0);
    return prompt.loop();
}

int dispatch(const std::string &verb, const std::vector<std::string> &args,
             const std::string &dir) {
    Accepts plain;
    Accepts json{.json = true};
    Accepts wait{.wait = true};
    Accepts line{.wordsEndOptions = true};
    Accepts dos{.command = true};
    if (verb == "stop") return stopCommand(parseVerbArgs(args, plain, dir));
    if (verb == "status" || verb == "screen" || verb == "log" || verb == "clipboard")
        return snapshotCommand(parseVerbArgs(args, json, dir), verb.c_str());
    if (verb == "wait") return waitCommand(parseVerbArgs(args, wait, dir));
    if (verb == "run") return runCommand(parseVerbArgs(args, line, dir));
    if (verb == "menu") return targetCommand<wire::Menu>(parseVerbArgs(args, plain, dir));
    if (verb == "click") return targetCommand<wire::Click>(parseVerbArgs(args, plain, dir));
    if (verb == "key") return targetCommand<wire::Key>(parseVerbArgs(args, plain, dir));
    if (verb == "clock") return clockCommand(parseVerbArgs(args, plain, dir));
    if (verb == "fail") return failCommand(parseVerbArgs(args, plain, dir));
    if (verb == "dos") return dosCommand(parseVerbArgs(args, dos, dir));
    if (verb == "shot") return wincmd::shotCommand(args, dir);
    throw UsageError("unknown command '" + verb + "'");
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    // A --dir before the verb counts for it too.
    size_t at = 0;
    while (at + 1 < args.size() && args[at] == "--dir") {
        dir = args[at + 1];
        at += 2;
    }
    if (at >= args.size()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string verb = args[at];
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
    if (verb == "help" || verb == "--help" || verb == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (verb == "start") {
        if (!dir.empty()) rest.insert(rest.begin(), {"--dir", dir});
        return wincmd::startCommand(rest);
    }
    try {
        int code = dispatch(verb, rest, dir);
        std::fflush(stdout);
        return code;
    } catch (const UsageError &e) {
        std::fprintf(stderr, "win %s: %s\n%s", verb.c_str(), e.message.c_str(),
                     verbUsage(verb).c_str());
        return 2;
    } catch (const Failure &e) {
        std::fprintf(stderr, "win %s: %s\n", verb.c_str(), e.message.c_str());
        return 1;
    } catch (const wincmd::ScreenUsageError &e) {
        std::fprintf(stderr, "win %s: %s\n%s", verb.c_str(), e.what(), verbUsage(verb).c_str());
        return 2;
    } catch (const wincmd::ScreenFailure &e) {
        std::fprintf(stderr, "win %s: %s\n", verb.c_str(), e.what());
        return 1;
    }
}
