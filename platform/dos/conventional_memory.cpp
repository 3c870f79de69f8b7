/*
 * Keeps the machine's memory in one static array and converts between host pointers and linear or
 * segment:offset addresses, checking bounds both ways. memoryAt reports a bad range with nullptr,
 * while linearOf and dos_mk_fp end the process through programError. Segment and offset both
 * derive from the linear address, so 1000:0010 reads back as 1001:0000.
 */
#include "conventional_memory.h"

#include <dos.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "machine_screen.h"

namespace dos {
namespace {

// In .bss: the kernel maps its pages only when the program touches them.
alignas(16) unsigned char memory[kMemorySize];

}  // namespace

unsigned char *memoryAt(std::uint32_t linear, std::size_t size) {
    // Testing linear first keeps the subtraction from wrapping; size 0 at 100000h passes and gives
    // the one-past-the-end address.
    if (linear > kMemorySize || size > kMemorySize - linear) return nullptr;
    return memory + linear;
}

std::uint32_t linearOf(const void *p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    if (address < base || address - base >= kMemorySize) {
        programError("far pointer outside conventional memory: 0x%jx",
                     static_cast<std::uintmax_t>(address));
    }
    return static_cast<std::uint32_t>(address - base);
}

void programError(const char *format, ...) {
    // _exit below skips stdio's own flushing.
    std::fflush(stdout);
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    if (n < 0) n = 0;
    // vsnprintf returns the untruncated length, so a long message is cut to 510 characters,
    // leaving room for the newline.
    if (n > static_cast<int>(sizeof text) - 2) n = sizeof text - 2;
    text[n++] = '\n';
    dos::showOnScreen(STDERR_FILENO, std::string_view(text, n - 1));
    dos::showOnScreen(STDERR_FILENO, "\r\n");
    for (int done = 0; done < n;) {
        const ssize_t w = ::write(STDERR_FILENO, text + done, n - done);
        if (w <= 0) break;
        done += static_cast<int>(w);
    }
    ::_exit(255);
}

}  // namespace dos

extern "C" {
unsigned int _psp = dos::kPspSegment;
}

extern "C" unsigned dos_fp_seg(const void *p) {
    return dos::linearOf(p) >> 4;
}

extern "C" unsigned dos_fp_off(const void *p) {
    return dos::linearOf(p) & 0xF;
}

extern "C" void *dos_mk_fp(unsigned seg, unsigned off) {
    unsigned char *p = nullptr;
    // FFFF:0010 is linear 100000h, just past the end, so p stays null.
    if (seg <= 0xFFFF && off <= 0xFFFF) p = dos::memoryAt(dos::linearAddress(seg, off), 1);
    if (p == nullptr) {
        dos::programError("far pointer outside conventional memory: %04X:%04X", seg, off);
    }
    return p;
}
