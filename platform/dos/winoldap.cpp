// WinOldAp's clipboard services: INT 2Fh AH = 17h, for a DOS machine that belongs to a session in
// 386 enhanced mode. The machine joins the session as a hidden task with a window of its own the
// first time a program asks, and serves each call with the program library's clipboard calls,
// copying between conventional memory and global blocks.
#include "winoldap.h"

#include <windows.h>

#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "conventional_memory.h"
#include "display.h"
#include "machine_screen.h"
#include "task.h"

namespace {

enum class Services { Unknown, Absent, Present };

struct Machine {
    Services services = Services::Unknown;
    // The session answered the hello saying it had no room for the machine: the machine is in
    // Windows, which had no room for it, and has no services.
    bool refused = false;
    HWND hwnd = 0;
    // While this machine holds the clipboard open, nobody else can change it: what a format's
    // data is need be asked only once (the size call and the fetch both want it).
    bool open = false;
    std::map<WORD, HANDLE> data;
    // The window of the box the machine runs in, its prompt's (DOS_BOX), which shows the
    // screen they share (DOS_SCREEN); 0 when the machine's own window shows its screen.
    uint16_t box = 0;
};

// DOS_BOX's window handle; 0 when there is none, or it is no handle.
uint16_t boxOf(const char *text) {
    if (text == nullptr || *text == '\0') return 0;
    char *end = nullptr;
    const unsigned long h = std::strtoul(text, &end, 0);
    return *end == '\0' && h <= 0xFFFF ? static_cast<uint16_t>(h) : 0;
}

HANDLE dataOf(Machine &m, WORD format) {
    if (!m.open) return GetClipboardData(format);
    auto it = m.data.find(format);
    if (it == m.data.end()) it = m.data.emplace(format, GetClipboardData(format)).first;
    return it->second;
}

Machine &machine() {
    static Machine m;
    return m;
}

// A session that does not answer the machine's join, or refuses it as another user's, ends the
// program with that said.
void endWhenUnreachable(const std::string &error) {
    if (error.find(" does not answer (") == std::string::npos &&
        !error.starts_with("access to the session in "))
        return;
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
}

// The machine's screen as its window's fact.
wire::DosScreenFact screenFact() {
    const dos::TextScreen &screen = dos::machineScreen();
    wire::DosScreenFact f;
    f.cells.reserve(2 * dos::kScreenRows * dos::kScreenColumns);
    for (int row = 0; row < dos::kScreenRows; ++row)
        for (int column = 0; column < dos::kScreenColumns; ++column) {
            const dos::Cell cell = screen.at(row, column);
            f.cells.push_back(cell.character);
            f.cells.push_back(cell.attribute);
        }
    f.cursorRow = static_cast<uint8_t>(screen.cursorRow());
    f.cursorColumn = static_cast<uint8_t>(screen.cursorColumn());
    return f;
}

// Tells the session what the machine's window shows, when that changed since it was last told.
// Posted: the machine goes on at once, and the session takes it in its turn, before any later
// request of the machine's and before the machine's end.
void showScreen() {
    static wire::DosScreenFact shown;
    static bool told = false;
    wire::DosScreenFact now = screenFact();
    if (told && now == shown) return;
    wire::SetWindowFacts r;
    r.hwnd = machine().box ? machine().box : machine().hwnd;
    r.facts.dosScreen.set(now);
    if (!w16::Task::get().post(r)) return;
    shown = std::move(now);
    told = true;
}

// Whether the machine joins as it starts, before its screen is first used.
bool joiningAtStart = false;

// A machine with a window of its own is a box that the programs it starts (a prompt's) run in:
// they are told its window (DOS_BOX) and share its screen (DOS_SCREEN; one in memory, which
// they inherit, unless the variable names one already), so that they show in its window.
void openBox(HWND hwnd) {
    const char *screen = std::getenv("DOS_SCREEN");
    if (screen == nullptr || *screen == '\0') {
        const int fd = ::memfd_create("dos screen", 0);
        if (fd >= 0) ::setenv("DOS_SCREEN", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 1);
    }
    char box[8];
    std::snprintf(box, sizeof box, "0x%04X", hwnd);
    ::setenv("DOS_BOX", box, 1);
}

// Joins the session named by WIN_SESSION, if any, as the machine's hidden task: the services
// are there only in 386 enhanced mode.
void join(Machine &m) {
    m.services = Services::Absent;
    const char *dir = std::getenv("WIN_SESSION");
    if (!dir || !*dir) return;  // plain DOS
    w16::Task &t = w16::Task::get();
    std::string name = t.exePath();
    name = name.substr(name.rfind('/') + 1);
    std::string error;
    // The join is bounded: a session that has stopped is said to be one, not waited for.
    t.boundWaits(wire::answerBound(nullptr).value_or(wire::kDefaultAnswerBound));
    m.box = boxOf(std::getenv("DOS_BOX"));
    HWND hwnd = t.joinAsDos(dir, name, &error, m.box);
    m.refused = t.refusedForRoom();
    if (!hwnd) {
        endWhenUnreachable(error);
        return;  // plain DOS, or no room
    }
    // Joined, the machine's calls wait as long as the session takes.
    t.boundWaits(std::chrono::milliseconds(0));
    if (t.hello().mode != wire::Mode::Enhanced) return;
    m.hwnd = hwnd;
    m.services = Services::Present;
    if (!m.box && joiningAtStart) openBox(hwnd);
    // In 386 enhanced mode the machine's window shows its screen: as it is now, and again
    // whenever it changes.
    dos::watchScreen(showScreen);
    showScreen();
    // What the C run time still holds of standard output reaches the window as the program
    // ends, while the task and the last screen told are still there (they were made before,
    // so they go after); what any later exit handler prints is on the terminal alone.
    std::atexit([] {
        std::fflush(stdout);
        dos::watchScreen(nullptr);
    });
}

bool present() {
    Machine &m = machine();
    if (m.services == Services::Unknown) join(m);
    return m.services == Services::Present;
}

// Whether the machine runs under Windows in 386 enhanced mode, with the services or without.
bool inEnhancedWindows() {
    Machine &m = machine();
    if (present()) return true;
    return m.refused && w16::Task::get().hello().mode == wire::Mode::Enhanced;
}

// The virtual machine's id: the session's number for this machine's task, kept clear of 0 and
// of 1 (the system virtual machine, where Windows itself runs). Unique among the machines
// that run at one time.
unsigned short vmId() {
    uint32_t task = w16::Task::get().hello().taskId;
    return static_cast<unsigned short>(2 + task % 0xFFFE);
}

uint32_t size32(WORD hi, WORD lo) { return (static_cast<uint32_t>(hi) << 16) | lo; }

}  // namespace

void dos_join_session() {
    const char *dir = std::getenv("WIN_SESSION");
    if (!dir || !*dir) return;
    joiningAtStart = true;
    present();
    joiningAtStart = false;
}

bool dos_winoldap_service(union REGS *regs, struct SREGS *sregs) {
    if (!present()) return false;
    Machine &m = machine();
    unsigned short &ax = regs->x.ax;
    HWND hwnd = m.hwnd;
    switch (ax) {
        case 0x1700:  // identify: the version of the services
            ax = 0x0002;
            return true;
        case 0x1701:
            ax = OpenClipboard(hwnd) ? 1 : 0;
            machine().open = ax != 0;
            machine().data.clear();
            return true;
        case 0x1702:
            machine().data.clear();
            ax = EmptyClipboard() ? 1 : 0;
            return true;
        case 0x1703: {  // set: DX format, ES:BX data, SI:CX size; exactly those bytes, one call
            uint32_t size = size32(regs->x.si, regs->x.cx);
            uint32_t at = dos::linearAddress(sregs->es, regs->x.bx);
            unsigned char *p = dos::memoryAt(at, size);
            if (!p) {
                ax = 0;
                return true;
            }
            machine().data.erase(regs->x.dx);
            ax = w16::setClipboardBytes(regs->x.dx, std::span<const uint8_t>(p, size)) ? 1 : 0;
            return true;
        }
        case 0x1704: {  // size of the data of format DX, in DX:AX
            HANDLE h = dataOf(machine(), regs->x.dx);
            uint32_t size = h ? GlobalSize(h) : 0;
            regs->x.dx = static_cast<unsigned short>(size >> 16);
            ax = static_cast<unsigned short>(size & 0xFFFF);
            return true;
        }
        case 0x1705: {  // get the data of format DX to ES:BX
            HANDLE h = dataOf(machine(), regs->x.dx);
            uint32_t size = h ? GlobalSize(h) : 0;
            unsigned char *to = dos::memoryAt(dos::linearAddress(sregs->es, regs->x.bx), size);
            const char *from = h ? GlobalLock(h) : nullptr;
            // It never writes outside conventional memory: a block that does not fit is refused.
            if (!from || !to) {
                if (from) GlobalUnlock(h);
                ax = 0;
                return true;
            }
            std::memcpy(to, from, size);
            GlobalUnlock(h);
            ax = 1;
            return true;
        }
        case 0x1708:
            machine().open = false;
            machine().data.clear();
            ax = CloseClipboard() ? 1 : 0;
            return true;
        case 0x170A: {  // device capabilities of the display, as GetDeviceCaps numbers them
            switch (regs->x.dx) {
                case 8:  // HORZRES
                    ax = wire::kScreenWidth;
                    break;
                case 10:  // VERTRES
                    ax = wire::kScreenHeight;
                    break;
                case 12:  // BITSPIXEL
                    ax = 4;
                    break;
                case 14:  // PLANES
                    ax = 1;
                    break;
                case 24:  // NUMCOLORS
                    ax = 16;
                    break;
                default:
                    ax = 0;
            }
            return true;
        }
        default:  // 1706h, 1707h, 1709h and the rest: not offered
            ax = 0;
            return true;
    }
}

bool dos_enhanced_mode_service(union REGS *regs) {
    if (regs->x.ax == 0x1600) {  // enhanced mode's presence: AL the major version, AH the minor
        if (!inEnhancedWindows()) return false;
        regs->h.al = 3;
        regs->h.ah = 0;
        return true;
    }
    if (regs->x.ax != 0x1680 && regs->x.ax != 0x1683) return false;
    if (!present()) return false;
    if (regs->x.ax == 0x1680) {
        w16::Task::get().call(wire::ReleaseTimeSlice{});
        regs->h.al = 0;
    } else {
        regs->x.bx = vmId();
    }
    return true;
}

void dos_timer_ticks(union REGS *regs) {
    // A day of ticks, after which the count starts again, as the BIOS's does at midnight.
    constexpr uint64_t kTicksPerDay = 0x1800B0;
    static const auto started = std::chrono::steady_clock::now();
    uint64_t ms = 0;
    if (present()) {
        ms = GetTickCount();
    } else {
        ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
    }
    // The timer runs at 1193182 / 65536 ticks a second.
    uint64_t ticks = ms * 1193182 / 65536 / 1000 % kTicksPerDay;
    regs->x.cx = static_cast<unsigned short>(ticks >> 16);
    regs->x.dx = static_cast<unsigned short>(ticks & 0xFFFF);
    regs->h.al = 0;
}
