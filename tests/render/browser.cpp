/*
 * Runs a headless Chromium as a child process and talks to it over two pipes, one for commands and
 * one for answers and events. The page actions go through call(), which sends one numbered command
 * and reads messages with next() until the answer of that number comes. Events met meanwhile are
 * kept in events_, where waitEvent() looks before it reads on. open() has to come before the page
 * actions, because it sets session_, which call() adds to commands meant for the page.
 */
#include "browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace render_test {

namespace {

// The limit for one message: next() starts it afresh, so a call() that reads events first may take
// longer in all.
constexpr int kAnswerTimeoutMs = 30'000;

}  // namespace

std::optional<std::string> Browser::find() {
    std::vector<std::string> dirs;
    if (const char *path = std::getenv("PATH")) {
        std::string p = path;
        // "/opt/bin::/bin" gives "/opt/bin" (a 0, b 8), skips the empty entry (a 9, b 9), gives
        // "/bin" (a 10, b 14) and ends with a at 15.
        for (size_t a = 0; a <= p.size();) {
            size_t b = p.find(':', a);
            if (b == std::string::npos) b = p.size();
            if (b > a) dirs.push_back(p.substr(a, b - a));
            a = b + 1;
        }
    }
    dirs.push_back("/usr/bin");
    // Directories form the outer loop, so chromium-browser early on PATH wins over chromium
    // further on.
    for (auto &d : dirs)
        for (const char *name : {"chromium", "chromium-browser"}) {
            std::string p = d + "/" + name;
            if (::access(p.c_str(), X_OK) == 0) return p;
        }
    return std::nullopt;
}

Browser::Browser(const std::string &program, const std::string &profileDir) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{program,
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profileDir,
                                  "--remote-debugging-pipe"};
    // The sandbox needs a user of its own; as root it cannot start.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The browser reads commands on 3 and writes answers on 4.
        ::dup2(in[0], 3);
        ::dup2(out[1], 4);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The pointers borrow the strings of args, which must stay unchanged until execv; the null
        // pointer ends the list.
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toBrowser_ = in[1];
    fromBrowser_ = out[0];
    // A first round trip, so that the constructor returns only once the browser has answered.
    call("Browser.getVersion", nlohmann::json::object(), false);
}

Browser::~Browser() {
    if (toBrowser_ >= 0) ::close(toBrowser_);
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
    // waitpid collects the ended child, which would otherwise stay behind as a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

nlohmann::json Browser::next(const std::string &waitingFor) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    for (;;) {
        // One read may bring several messages or part of one: from "{A}", NUL, "{B" this returns
        // {A} and leaves "{B" for the next read to complete.
        if (size_t end = pending_.find('\0'); end != std::string::npos) {
            nlohmann::json m = nlohmann::json::parse(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            return m;
        }
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0)
            throw std::runtime_error("nothing from the browser while waiting for " + waitingFor);
        pollfd p{fromBrowser_, POLLIN, 0};
        // A time-out or an interrupted wait goes back to the top, where the deadline decides.
        if (::poll(&p, 1, left) <= 0) continue;
        char buf[65536];
        ssize_t n = ::read(fromBrowser_, buf, sizeof buf);
        // Zero means end of file, seen only because the constructor closed the parent's own copy
        // of the write end.
        if (n <= 0) throw std::runtime_error("the browser ended while we waited for " + waitingFor);
        pending_.append(buf, static_cast<size_t>(n));
    }
}

nlohmann::json Browser::call(const std::string &method, const nlohmann::json &params, bool toPage) {
    const int id = nextId_++;
    nlohmann::json msg{{"id", id}, {"method", method}, {"params", params}};
    if (toPage && !session_.empty()) msg["sessionId"] = session_;
    std::string text = msg.dump();
    // The NUL can only be the end mark, since dump() escapes control characters inside strings.
    text.push_back('\0');
    // A pipe may take only part of a long command, so the rest is sent from where it stopped.
    for (size_t sent = 0; sent < text.size();) {
        ssize_t n = ::write(toBrowser_, text.data() + sent, text.size() - sent);
        if (n <= 0)
            throw std::runtime_error("the browser does not read its commands (" + method + ")");
        sent += static_cast<size_t>(n);
    }
    for (;;) {
        nlohmann::json m = next(method);
        if (!m.contains("id")) {
            events_.push_back(std::move(m));
            continue;
        }
        // An answer to an earlier call() that gave up waiting can still arrive; it is dropped.
        if (m["id"] != id) continue;
        if (m.contains("error")) throw std::runtime_error(method + ": " + m["error"].dump());
        return m["result"];
    }
}

void Browser::waitEvent(const std::string &method) {
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].value("method", "") == method) {
            // Taken out, so that a later wait for the same event needs a new one.
            events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    for (;;) {
        nlohmann::json m = next(method);
        if (m.value("method", "") == method) return;
        if (!m.contains("id")) events_.push_back(std::move(m));
    }
}

void Browser::open(const std::string &url) {
    // The page starts blank so that Page.enable comes before the real navigation; without it the
    // load event would not be reported.
    auto target = call("Target.createTarget", {{"url", "about:blank"}}, false);
    auto attached =
        call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    session_ = attached["sessionId"];
    call("Page.enable");
    call("Page.navigate", {{"url", url}});
    // The event may have come before the answer to Page.navigate; then it is already in events_.
    waitEvent("Page.loadEventFired");
}

nlohmann::json Browser::evaluate(const std::string &expression) {
    auto r = call("Runtime.evaluate",
                  {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    // A script's exception comes inside a successful answer, so call() does not throw for it.
    if (r.contains("exceptionDetails"))
        throw std::runtime_error(expression + ": " + r["exceptionDetails"].dump());
    // An undefined result carries no value and becomes JSON null.
    return r["result"].value("value", nlohmann::json());
}

void Browser::click(int x, int y, int clickCount) {
    // A clickCount of 2 sends press and release with count 1, then both with count 2, which the
    // page sees as a double click.
    for (int i = 1; i <= clickCount; ++i)
        for (const char *type : {"mousePressed", "mouseReleased"})
            call("Input.dispatchMouseEvent", {{"type", type},
                                              {"x", x},
                                              {"y", y},
                                              {"button", "left"},
                                              {"buttons", 1},
                                              {"clickCount", i}});
}

void Browser::type(const std::string &text) {
    // Goes byte by byte, so text has to be ASCII.
    for (char c : text) {
        const std::string s(1, c);
        call("Input.dispatchKeyEvent", {{"type", "keyDown"}, {"key", s}, {"text", s}});
        call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", s}});
    }
}

void Browser::press(const std::string &key) {
    struct Known {
        const char *key;
        int code;
        const char *text;
    };
    static const Known kKnown[] = {{"Enter", 13, "\r"},     {"Backspace", 8, ""},
                                   {"Escape", 27, ""},       {"ArrowUp", 38, ""},
                                   {"ArrowDown", 40, ""},    {"ArrowLeft", 37, ""},
                                   {"ArrowRight", 39, ""}};
    int code = 0;
    std::string text;
    // A key not in the table keeps code 0 and no text.
    for (const Known &k : kKnown)
        if (key == k.key) code = k.code, text = k.text;
    // Enter has text "\r" and goes as keyDown; ArrowUp has none and goes as rawKeyDown, which
    // enters no character.
    nlohmann::json down{{"type", text.empty() ? "rawKeyDown" : "keyDown"},
                        {"key", key},
                        {"code", key},
                        {"windowsVirtualKeyCode", code}};
    if (!text.empty()) down["text"] = text;
    call("Input.dispatchKeyEvent", down);
    call("Input.dispatchKeyEvent",
         {{"type", "keyUp"}, {"key", key}, {"code", key}, {"windowsVirtualKeyCode", code}});
}

// Nothing here remembers held keys: the caller passes the modifiers each time, such as kAlt |
// kShift = 9, and sends the matching keyUp().
void Browser::keyDown(const std::string &key, int modifiers) {
    call("Input.dispatchKeyEvent", {{"type", "rawKeyDown"}, {"key", key}, {"modifiers", modifiers}});
}

void Browser::keyUp(const std::string &key, int modifiers) {
    call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", key}, {"modifiers", modifiers}});
}

}  // namespace render_test
