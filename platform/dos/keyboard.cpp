#include "keyboard.h"

#include <windows.h>

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bios_keys.h"
#include "task.h"

namespace dos {
namespace {

// Keys taken from the session, not yet read by the program.
std::deque<uint16_t> windowBuffer;
bool windowGone = false;
bool acting = false;

bool enhancedMachine() {
    w16::Task &t = w16::Task::get();
    return t.joined() && t.isDosMachine() && t.hello().mode == wire::Mode::Enhanced;
}

// Texts to put on the clipboard for the window's Edit > Copy, once the replies are in.
std::vector<std::string> copies;

void keep(const std::optional<wire::DosKeys::Reply> &r, bool waited) {
    if (!r) {
        windowGone = true;  // the link broke
        return;
    }
    windowBuffer.insert(windowBuffer.end(), r->keys.begin(), r->keys.end());
    if (!r->copy.empty()) copies.push_back(r->copy);
    // A wait answered with nothing: the box's window has gone (or never was).
    if (waited && r->keys.empty() && r->copy.empty()) windowGone = true;
}

// WinOldAp's Copy: the text on the clipboard as CF_TEXT, by its window, as any Windows task
// puts it there; then the session is told, with the next read, that it is done.
void makeCopies() {
    while (!copies.empty()) {
        const std::string text = std::move(copies.front());
        copies.erase(copies.begin());
        const HWND hwnd = w16::Task::get().hello().hwnd;
        if (OpenClipboard(hwnd)) {
            EmptyClipboard();
            HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
            char *p = h ? GlobalLock(h) : nullptr;
            if (p) {
                std::memcpy(p, text.c_str(), text.size() + 1);
                GlobalUnlock(h);
                SetClipboardData(CF_TEXT, h);
            } else if (h) {
                GlobalFree(h);
            }
            CloseClipboard();
        }
        keep(w16::Task::get().call(wire::DosKeys{0, acting}), false);
    }
}

void askSession() {
    if (!windowKeys() || !windowBuffer.empty()) return;
    keep(w16::Task::get().call(wire::DosKeys{0, acting}), false);
    makeCopies();
}

}  // namespace

void actOnKeys(bool acts) {
    acting = acts;
}

bool windowKeys() {
    return !windowGone && enhancedMachine();
}

bool windowIsConsole() {
    const char *console = std::getenv("DOS_CONSOLE");
    return console != nullptr && std::strcmp(console, "window") == 0 && windowKeys();
}

std::optional<uint16_t> peekWindowKey() {
    askSession();
    if (windowBuffer.empty()) return std::nullopt;
    return windowBuffer.front();
}

std::optional<uint16_t> takeWindowKey() {
    auto key = peekWindowKey();
    if (key) windowBuffer.pop_front();
    return key;
}

int pollWithWindowKeys(pollfd *fds, int count, const sigset_t *mask, bool *key) {
    *key = !windowBuffer.empty();
    if (*key) return 1;
    if (!windowKeys()) return ::ppoll(fds, static_cast<nfds_t>(count), nullptr, mask);
    w16::Task &t = w16::Task::get();
    const uint32_t seq = t.send(wire::DosKeys{1, acting});
    std::vector<pollfd> all(fds, fds + count);
    all.push_back({t.fd(), POLLIN, 0});
    const int r = ::ppoll(all.data(), all.size(), nullptr, mask);
    const int error = errno;
    for (int i = 0; i < count; ++i) fds[i].revents = all[static_cast<std::size_t>(i)].revents;
    if (r > 0 && all.back().revents != 0) {
        keep(t.replyTo<wire::DosKeys>(seq), true);
        makeCopies();
        *key = !windowBuffer.empty();
        // What else became ready stays to be seen; a link that came back with none is gone.
        int others = 0;
        for (int i = 0; i < count; ++i) others += fds[i].revents != 0;
        if (*key || others > 0) return (*key ? 1 : 0) + others;
        return pollWithWindowKeys(fds, count, mask, key);
    }
    // Something else came first: the wait for keys ends, and what it brought is kept.
    const uint32_t end = t.send(wire::DosKeys{0, acting});
    keep(t.replyTo<wire::DosKeys>(seq), false);
    keep(t.replyTo<wire::DosKeys>(end), false);
    makeCopies();
    *key = !windowBuffer.empty();
    errno = error;
    return r < 0 ? r : r + (*key ? 1 : 0);
}

namespace {

// The terminal at standard input without echo and line buffering, while it lives; its own
// signals (Ctrl-C) kept.
class RawKeys {
  public:
    RawKeys() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios t = saved_;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
    }
    ~RawKeys() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawKeys(const RawKeys &) = delete;
    RawKeys &operator=(const RawKeys &) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

std::deque<uint16_t> inputBuffer;  // keys from standard input, decoded, not yet read
bool inputEnded = false;
bool lastWasReturn = false;

bool inputIsKeyboard() {
    return !inputEnded && !windowIsConsole();
}

// A byte that is there to read now; -1 for none (or the end, which is then marked).
int byteNow() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return -1;
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) inputEnded = true;
    return -1;
}

// A terminal's escape sequence after ESC: the keystroke of the key it stands for.
uint16_t escapeSequence() {
    int c = byteNow();
    if (c != '[' && c != 'O') return wire::kKeyEscape;
    std::string rest;
    for (int i = 0; i < 6; ++i) {
        int b = byteNow();
        if (b < 0) break;
        rest += static_cast<char>(b);
        if ((b >= 'A' && b <= 'Z') || b == '~') break;
    }
    struct Sequence {
        const char *text;
        uint16_t key;
    };
    static constexpr Sequence kSequences[] = {
        {"A", wire::kKeyUp},     {"B", wire::kKeyDown},     {"C", wire::kKeyRight},
        {"D", wire::kKeyLeft},   {"H", wire::kKeyHome},     {"F", wire::kKeyEnd},
        {"1~", wire::kKeyHome},  {"4~", wire::kKeyEnd},     {"2~", wire::kKeyInsert},
        {"3~", wire::kKeyDelete}, {"5~", wire::kKeyPageUp}, {"6~", wire::kKeyPageDown}};
    for (const Sequence &s : kSequences)
        if (rest == s.text) return s.key;
    return wire::kKeyEscape;
}

// Reads what standard input has now into keys; on a terminal, waits for nothing.
void readInput() {
    const bool terminal = ::isatty(STDIN_FILENO);
    int c;
    while ((c = byteNow()) >= 0) {
        if (c == '\n' && lastWasReturn) {  // CR LF is one Enter
            lastWasReturn = false;
            continue;
        }
        lastWasReturn = c == '\r';
        if (terminal && c == 0x1B) {
            inputBuffer.push_back(escapeSequence());
            continue;
        }
        inputBuffer.push_back(wire::biosKeystrokeOf(static_cast<uint8_t>(c)));
        if (!terminal) break;  // a pipe is read no further than a key at a time
    }
}

std::optional<uint16_t> keyThere(bool take) {
    std::deque<uint16_t> *from = nullptr;
    if (inputBuffer.empty() && inputIsKeyboard()) readInput();
    if (!inputBuffer.empty()) from = &inputBuffer;
    if (!from && peekWindowKey()) {
        auto key = windowBuffer.front();
        if (take) windowBuffer.pop_front();
        return key;
    }
    if (!from) return std::nullopt;
    uint16_t key = from->front();
    if (take) from->pop_front();
    return key;
}

}  // namespace

std::optional<uint16_t> peekKeystroke() {
    std::optional<RawKeys> raw;
    if (inputIsKeyboard() && ::isatty(STDIN_FILENO)) raw.emplace();
    return keyThere(false);
}

std::optional<uint16_t> readKeystroke(bool wait) {
    std::optional<RawKeys> raw;
    if (inputIsKeyboard() && ::isatty(STDIN_FILENO)) raw.emplace();
    for (;;) {
        if (auto key = keyThere(true)) return key;
        if (!wait) return std::nullopt;
        const bool input = inputIsKeyboard();
        if (!input && !windowKeys()) return std::nullopt;  // no key can come any more
        pollfd p{input ? STDIN_FILENO : -1, POLLIN, 0};
        bool key = false;
        if (pollWithWindowKeys(&p, 1, nullptr, &key) < 0 && errno != EINTR) return std::nullopt;
    }
}

void flushKeystrokes() {
    while (keyThere(true)) {
    }
}

}  // namespace dos
