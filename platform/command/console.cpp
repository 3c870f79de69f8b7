#include "console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "bios_keys.h"
#include "keyboard.h"
#include "machine_screen.h"

namespace command {

volatile int interruptRequested = 0;

bool waitForInput(int fd) {
    return waitForInput(fd, -1) == Waited::Input;
}

Waited waitForInput(int fd, int other) {
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    ::sigprocmask(SIG_BLOCK, &block, &previous);
    Waited waited = Waited::Interrupt;
    const bool console = fd == STDIN_FILENO && dos::windowKeys();
    const int watched = console && dos::windowIsConsole() ? -1 : fd;
    while (!interruptRequested) {
        pollfd p[2] = {{watched, POLLIN, 0}, {other, POLLIN, 0}};
        bool key = false;
        int r = console ? dos::pollWithWindowKeys(p, other >= 0 ? 2 : 1, &previous, &key)
                        : ::ppoll(p, other >= 0 ? 2 : 1, nullptr, &previous);
        if (key) {
            waited = Waited::Key;
            break;
        }
        if (r < 0 && errno != EINTR) {
            waited = Waited::Input;  // a failure is left for the read to report
            break;
        }
        if (r > 0) {
            waited = p[0].revents ? Waited::Input : Waited::Other;
            break;
        }
        // The window's keys have gone, and standard input is no console: nothing can come.
        if (console && watched < 0 && other < 0 && !dos::windowKeys()) {
            waited = Waited::Input;
            break;
        }
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return waited;
}

ssize_t readReady(int fd, char *c) {
    int flags = ::isatty(fd) ? ::fcntl(fd, F_GETFL) : -1;
    bool lent = flags >= 0 && !(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    ssize_t n = ::read(fd, c, 1);
    int error = errno;
    if (lent) ::fcntl(fd, F_SETFL, flags);
    errno = error;
    return n;
}

namespace {

// The terminal whose keys a ConsoleKeys reads as characters, and those keys as the terminal
// had them.
int keysFd = -1;
cc_t ownSuspend = _POSIX_VDISABLE, ownEof = _POSIX_VDISABLE;
bool keysLent = false;  // a program runs with the terminal's own

void setKeys(cc_t suspend, cc_t eof) {
    termios t;
    if (keysFd < 0 || ::tcgetattr(keysFd, &t) != 0) return;
    if (t.c_cc[VSUSP] == suspend && t.c_cc[VEOF] == eof) return;
    t.c_cc[VSUSP] = suspend;
    t.c_cc[VEOF] = eof;
    ::tcsetattr(keysFd, TCSANOW, &t);
}

}  // namespace

ConsoleKeys::ConsoleKeys() {
    termios t;
    if (keysFd >= 0 || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &t) != 0) return;
    // One in the background of a shell leaves the terminal alone: a change would stop it.
    if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
    keysFd = STDIN_FILENO;
    ownSuspend = t.c_cc[VSUSP];
    ownEof = t.c_cc[VEOF];
    active_ = true;
    setKeys(_POSIX_VDISABLE, _POSIX_VDISABLE);
}

ConsoleKeys::~ConsoleKeys() {
    if (!active_) return;
    setKeys(ownSuspend, ownEof);
    keysFd = -1;
}

void ConsoleKeys::renew() {
    if (!keysLent) setKeys(_POSIX_VDISABLE, _POSIX_VDISABLE);
}

ConsoleKeysLent::ConsoleKeysLent() {
    keysLent = true;
    setKeys(ownSuspend, ownEof);
}

ConsoleKeysLent::~ConsoleKeysLent() {
    keysLent = false;
    setKeys(_POSIX_VDISABLE, _POSIX_VDISABLE);
}

namespace {

// Writes s to fd and shows on the screen what was written.
void writeAll(int fd, std::string_view s) {
    const std::string_view all = s;
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a closed pipe or a full disk: the command's output is lost
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    dos::showOnScreen(fd, all.substr(0, all.size() - s.size()));
}

std::string dosText(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The terminal in a mode that hands over each key as it is typed, for the life of the object.
class SingleKeys {
  public:
    explicit SingleKeys(int fd) : fd_(fd) {
        if (::tcgetattr(fd, &saved_) != 0) return;
        termios t = saved_;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    ~SingleKeys() {
        if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    SingleKeys(const SingleKeys &) = delete;
    SingleKeys &operator=(const SingleKeys &) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

void Console::text(std::string_view s) {
    writeAll(out_, dosText(s));
}

void Console::raw(std::string_view bytes) {
    writeAll(out_, bytes);
}

void Console::screenOnly(std::string_view s) {
    dos::showOnScreen(out_, dosText(s));
}

void Console::clearScreen() {
    static constexpr std::string_view kClear = "\033[H\033[2J";
    for (std::string_view rest = kClear; !rest.empty();) {
        ssize_t n = ::write(out_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (dos::isConsole(out_)) {
        dos::machineScreen().clear();
        dos::screenChanged();
    }
}

std::optional<char> Console::key() {
    SingleKeys keys(in_);
    for (;;) {
        const Waited waited = waitForInput(in_, -1);
        if (waited == Waited::Interrupt) return std::nullopt;
        if (waited == Waited::Key) {
            const uint16_t k = dos::takeWindowKey().value_or(0);
            if (k == wire::kKeyCtrlC) {
                interruptRequested = 1;
                return std::nullopt;
            }
            return static_cast<char>(k & 0xFF);
        }
        char c;
        ssize_t n = readReady(in_, &c);
        if (n == 1) return c;
        if (n < 0 && errno == EAGAIN) continue;  // emptied by Ctrl-C: the wait ends on it
        return std::nullopt;  // the end, or EINTR from Ctrl-C
    }
}

std::optional<std::string> Console::readLine() {
    std::string line;
    bool any = false;
    for (;;) {
        const Waited waited = waitForInput(in_, -1);
        if (waited == Waited::Interrupt) return std::nullopt;
        if (waited == Waited::Key) {
            // A key typed into the window: shown on the screen alone, as the terminal's own
            // echo is not in the output either.
            const uint16_t k = dos::takeWindowKey().value_or(0);
            const char c = static_cast<char>(k & 0xFF);
            if (k == wire::kKeyCtrlC) {
                interruptRequested = 1;
                return std::nullopt;
            }
            if (c == '\r') {
                screenOnly("\n");
                return line;
            }
            if (c == '\b') {
                if (!line.empty()) {
                    line.pop_back();
                    screenOnly("\b \b");
                }
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
                line += c;
                screenOnly(std::string(1, c));
            }
            continue;
        }
        char c;
        ssize_t n = readReady(in_, &c);
        if (n < 0 && errno == EAGAIN) continue;
        if (n < 0 && errno == EINTR) {
            if (interruptRequested) return std::nullopt;
            continue;
        }
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void Console::endInterruptedLine() {
    termios t;
    bool shown = ::tcgetattr(in_, &t) == 0 && (t.c_lflag & ISIG) && (t.c_lflag & ECHO) &&
                 (t.c_lflag & ECHOCTL);
    text(shown ? "\n" : "^C\n");
}

}  // namespace command
