#include "console_services.h"

#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <cstring>
#include <string_view>

#include "conventional_memory.h"
#include "keyboard.h"
#include "machine_screen.h"

namespace {

constexpr unsigned char kTextMode = 0x03;
constexpr unsigned short kCursorShape = 0x0607;  // scan lines 6 to 7 of a colour text cell

// What the C run time holds of standard output goes out first, so that the screen and the
// stream take the program's output in the order it was written.
void flushStdout() {
    std::fflush(stdout);
}

}  // namespace

namespace {
bool changesScreen(unsigned char function) {
    switch (function) {
    case 0x00:
    case 0x02:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x0A:
    case 0x0E: return true;
    default: return false;
    }
}
bool videoCall(union REGS *regs);
}  // namespace

bool dos_video_service(union REGS *regs) {
    const unsigned char function = regs->h.ah;
    const bool served = videoCall(regs);
    if (served && changesScreen(function)) dos::screenChanged();
    return served;
}

namespace {

// The call itself; the screen's watcher is told after it.
bool videoCall(union REGS *regs) {
    dos::TextScreen &screen = dos::machineScreen();
    const unsigned char page = regs->h.bh;
    switch (regs->h.ah) {
    case 0x00: {
        const unsigned char mode = regs->h.al & 0x7F;
        if (mode != 0x02 && mode != 0x03) return false;
        flushStdout();
        if ((regs->h.al & 0x80) == 0) screen.clear();
        return true;
    }
    case 0x02:
        if (page != 0) return false;
        flushStdout();
        screen.setCursor(regs->h.dh, regs->h.dl);
        return true;
    case 0x03:
        if (page != 0) return false;
        flushStdout();
        regs->h.dh = static_cast<unsigned char>(screen.cursorRow());
        regs->h.dl = static_cast<unsigned char>(screen.cursorColumn());
        regs->x.cx = kCursorShape;
        return true;
    case 0x06:
    case 0x07: {
        flushStdout();
        const dos::Window window{regs->h.ch, regs->h.cl, regs->h.dh, regs->h.dl};
        if (regs->h.ah == 0x06) {
            screen.scrollUp(window, regs->h.al, regs->h.bh);
        } else {
            screen.scrollDown(window, regs->h.al, regs->h.bh);
        }
        return true;
    }
    case 0x08: {
        if (page != 0) return false;
        flushStdout();
        const dos::Cell cell = screen.at(screen.cursorRow(), screen.cursorColumn());
        regs->h.al = cell.character;
        regs->h.ah = cell.attribute;
        return true;
    }
    case 0x09:
        if (page != 0) return false;
        flushStdout();
        screen.writeCells(static_cast<char>(regs->h.al), regs->h.bl, regs->x.cx);
        return true;
    case 0x0A:
        if (page != 0) return false;
        flushStdout();
        screen.writeCharacters(static_cast<char>(regs->h.al), regs->x.cx);
        return true;
    case 0x0E:
        flushStdout();
        screen.teletype(static_cast<char>(regs->h.al));
        return true;
    case 0x0F:
        regs->h.al = kTextMode;
        regs->h.ah = dos::kScreenColumns;
        regs->h.bh = 0;
        return true;
    default: return false;
    }
}

// Console output as DOS writes it: onto the screen, and to the descriptor unchanged. The count
// written, which falls short only when the descriptor takes no more.
std::size_t consoleWrite(int fd, std::string_view bytes) {
    flushStdout();
    dos::showOnScreen(fd, bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

bool dos_output_service(union REGS *regs, const struct SREGS *sregs) {
    switch (regs->h.ah) {
    case 0x06:
        if (regs->h.dl == 0xFF) return false;  // that is console input
        [[fallthrough]];
    case 0x02: {
        const char c = static_cast<char>(regs->h.dl);
        consoleWrite(STDOUT_FILENO, std::string_view(&c, 1));
        regs->h.al = regs->h.dl;
        return true;
    }
    case 0x09: {
        const std::uint32_t start = dos::linearAddress(sregs->ds, regs->x.dx);
        const unsigned char *text = dos::memoryAt(start, 1);
        const void *end = text == nullptr ? nullptr
                                          : std::memchr(text, '$', dos::kMemorySize - start);
        if (end == nullptr) {
            dos::programError("INT 21h AH=09h: no '$' ends the string at %04X:%04X in conventional "
                              "memory",
                              sregs->ds, regs->x.dx);
        }
        consoleWrite(STDOUT_FILENO,
                     std::string_view(reinterpret_cast<const char *>(text),
                                      static_cast<const unsigned char *>(end) - text));
        regs->h.al = '$';
        return true;
    }
    case 0x40: {
        if (regs->x.bx != 1 && regs->x.bx != 2) return false;
        const unsigned char *data =
            dos::memoryAt(dos::linearAddress(sregs->ds, regs->x.dx), regs->x.cx);
        if (data == nullptr) {
            dos::programError("INT 21h AH=40h: %u bytes at %04X:%04X run past conventional memory",
                              regs->x.cx, sregs->ds, regs->x.dx);
        }
        const int fd = regs->x.bx == 1 ? STDOUT_FILENO : STDERR_FILENO;
        regs->x.ax = static_cast<unsigned short>(
            consoleWrite(fd, std::string_view(reinterpret_cast<const char *>(data), regs->x.cx)));
        regs->x.cflag = 0;
        return true;
    }
    default: return false;
    }
}

namespace {

// A key's second half: the scan code that INT 21h gives on the call after a key that types
// no character, for which it gave 0.
std::optional<unsigned char> pendingScan;

// Ctrl-C at a DOS input call: "^C" and a line end, then the program ends as at INT 23h. It
// ends by the signal that Ctrl-C on a terminal sends, so that whoever started it sees the same.
[[noreturn]] void controlC() {
    consoleWrite(STDOUT_FILENO, "^C\r\n");
    std::fflush(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    std::_Exit(3);
}

// The character of the next key for INT 21h, waiting for it when `wait`: a key that types none
// gives 0 now and its scan code next. nullopt without a key there (not waiting); Ctrl-Z when
// none can come any more, as at the end of a redirected input.
std::optional<unsigned char> inputCharacter(bool wait, bool checkControlC) {
    if (pendingScan) return std::exchange(pendingScan, std::nullopt);
    const std::optional<uint16_t> key = dos::readKeystroke(wait);
    if (!key) return wait ? std::optional<unsigned char>(0x1A) : std::nullopt;
    const unsigned char ch = static_cast<unsigned char>(*key & 0xFF);
    if (checkControlC && ch == 0x03) controlC();
    if (ch == 0 || ch == 0xE0) pendingScan = static_cast<unsigned char>(*key >> 8);
    return ch == 0xE0 ? 0 : ch;
}

void echo(unsigned char ch) {
    const char c = static_cast<char>(ch);
    consoleWrite(STDOUT_FILENO, std::string_view(&c, 1));
}

// AH=0Ah: a line into the buffer at DS:DX, as DOS edits it: Backspace takes back a character,
// Enter ends the line (its CR is stored, not counted), a full buffer takes nothing but Enter.
void bufferedInput(union REGS *regs, const struct SREGS *sregs) {
    const std::uint32_t at = dos::linearAddress(sregs->ds, regs->x.dx);
    unsigned char *head = dos::memoryAt(at, 2);
    if (head == nullptr) dos::programError("INT 21h AH=0Ah: no buffer at %04X:%04X", sregs->ds, regs->x.dx);
    const unsigned size = head[0];
    unsigned char *text = dos::memoryAt(at + 2, size == 0 ? 1 : size);
    if (size == 0 || text == nullptr) {
        if (size != 0)
            dos::programError("INT 21h AH=0Ah: %u bytes at %04X:%04X run past conventional memory",
                              size, sregs->ds, regs->x.dx);
        head[1] = 0;
        return;
    }
    unsigned count = 0;
    for (;;) {
        const std::optional<unsigned char> ch = inputCharacter(true, true);
        if (ch == 0) {  // a key that types nothing: its scan code is dropped
            inputCharacter(true, false);
            continue;
        }
        if (*ch == '\r' || *ch == 0x1A) break;
        if (*ch == 0x08 || *ch == 0x7F) {
            if (count > 0) {
                --count;
                consoleWrite(STDOUT_FILENO, "\b \b");
            }
            continue;
        }
        if (count + 1 >= size) {  // room is kept for the CR
            echo(0x07);
            continue;
        }
        text[count++] = *ch;
        echo(*ch);
    }
    text[count] = '\r';
    head[1] = static_cast<unsigned char>(count);
    echo('\r');
}

}  // namespace

bool dos_input_service(union REGS *regs, const struct SREGS *sregs) {
    switch (regs->h.ah) {
    case 0x01: {
        const unsigned char ch = *inputCharacter(true, true);
        if (ch != 0) echo(ch);
        regs->h.al = ch;
        return true;
    }
    case 0x06:
        if (regs->h.dl != 0xFF) return false;  // that is console output
        regs->h.al = inputCharacter(false, false).value_or(0);
        return true;
    case 0x07:
    case 0x08:
        regs->h.al = *inputCharacter(true, regs->h.ah == 0x08);
        return true;
    case 0x0A:
        bufferedInput(regs, sregs);
        return true;
    case 0x0B:
        regs->h.al = pendingScan || dos::peekKeystroke() ? 0xFF : 0x00;
        return true;
    case 0x0C: {
        pendingScan.reset();
        dos::flushKeystrokes();
        const unsigned char function = regs->h.al;
        if (function != 0x01 && function != 0x06 && function != 0x07 && function != 0x08 &&
            function != 0x0A)
            return true;
        regs->h.ah = function;
        if (function == 0x06) regs->h.dl = 0xFF;
        const bool served = dos_input_service(regs, sregs);
        regs->h.ah = 0x0C;
        return served;
    }
    default: return false;
    }
}

bool dos_keyboard_service(union REGS *regs) {
    switch (regs->h.ah) {
    case 0x00:
    case 0x10:
        regs->x.ax = dos::readKeystroke(true).value_or(0);
        return true;
    case 0x01:
    case 0x11:
        regs->x.ax = dos::peekKeystroke().value_or(0);
        return true;
    case 0x02:
    case 0x12:
        regs->h.al = 0;  // no shift key is held
        if (regs->h.ah == 0x12) regs->h.ah = 0;
        return true;
    default: return false;
    }
}
