// WinOldAp's clipboard services: INT 2Fh AH = 17h, for a DOS machine that belongs to a session in
// 386 enhanced mode. The machine joins the session as a hidden task with a window of its own the
// first time a program asks, and serves each call with the program library's clipboard calls,
// copying between conventional memory and global blocks.
#include "winoldap.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "conventional_memory.h"
#include "log_file.h"
#include "read_file.h"
#include "task.h"

namespace {

enum class Services { Unknown, Greeted, Absent, Present };

struct Machine {
    Services services = Services::Unknown;
    // The hello is said as the machine starts and its answer read with the first call.
    bool welcomed = false;
    bool enhancedByFile = false;
    // The session answered the hello with a refusal: the machine is in Windows, which had no
    // room for it, and has no services.
    bool refused = false;
    HWND hwnd = 0;
    // While this machine holds the clipboard open, nobody else can change it: what a format's
    // data is need be asked only once (the size call and the fetch both want it).
    bool open = false;
    std::map<WORD, HANDLE> data;
};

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

// A session that does not answer the machine's join ends the program with that said.
void notAnswering(const std::string &error) {
    if (error.find(" does not answer (") == std::string::npos) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
}

// Says hello to the session named by WIN_SESSION, if any: Greeted, or Absent.
void greet(Machine &m) {
    m.services = Services::Absent;
    const char *dir = std::getenv("WIN_SESSION");
    if (!dir || !*dir) return;
    w16::Task &t = w16::Task::get();
    std::string name = t.exePath();
    name = name.substr(name.rfind('/') + 1);
    std::string error;
    // The join is bounded: a session that has stopped is said to be one, not waited for.
    t.boundWaits(wire::answerBound(nullptr).value_or(wire::kDefaultAnswerBound));
    if (!t.greetAsDos(dir, name, &error)) {
        notAnswering(error);
        return;  // plain DOS
    }
    m.services = Services::Greeted;
    wire::ModeFile file;
    if (auto text = common::readFile(std::string(dir) + "/" + std::string(wire::kModeFile)))
        file = wire::parseModeFile(*text);
    m.enhancedByFile = file.mode == static_cast<int>(wire::Mode::Enhanced);
    t.waitAwakeOff(file.cpu);
}

// What the session answered: the machine's window, and the services only in enhanced mode, or
// its refusal of a machine that it has no room for (the task table is full).
bool takeWelcome(Machine &m, HWND hwnd, const std::string &error) {
    m.welcomed = true;
    m.services = Services::Absent;
    m.refused = !hwnd && error.find("no room") != std::string::npos;
    if (!hwnd || w16::Task::get().hello().mode != wire::Mode::Enhanced) return false;
    m.hwnd = hwnd;
    m.services = Services::Present;
    return true;
}

// The answer to the hello, read now if it has not been: false without the services.
bool ready(Machine &m) {
    if (m.welcomed) return m.services == Services::Present;
    std::string error;
    HWND hwnd = w16::Task::get().welcomeAsDos(&error);
    if (!hwnd) notAnswering(error);
    // Joined, the machine's calls wait as long as the session takes.
    w16::Task::get().boundWaits(std::chrono::milliseconds(0));
    return takeWelcome(m, hwnd, error);
}

// Whether the services are there: known only once the session has answered the hello, since a
// machine it has no room for has none.
bool present() {
    Machine &m = machine();
    if (m.services == Services::Unknown) greet(m);
    if (m.services != Services::Greeted) return m.services == Services::Present;
    return ready(m);
}

// Whether the machine runs under Windows in 386 enhanced mode, with the services or without.
bool inEnhancedWindows() {
    Machine &m = machine();
    if (present()) return true;
    return m.refused && m.enhancedByFile;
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

void dos_winoldap_start(void) {
    Machine &m = machine();
    if (m.services == Services::Unknown) greet(m);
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
                    ax = 640;
                    break;
                case 10:  // VERTRES
                    ax = 480;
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
    if (!present() || !ready(machine())) return false;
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
