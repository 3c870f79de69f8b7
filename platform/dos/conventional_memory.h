// The DOS machine's conventional memory: 1 MiB, with a fixed layout.
//
//   0800h  environment block (up to 32 KiB, DOS's limit): NAME=value strings, an empty string,
//          the word 0001h and the program's full path
//   1000h  PSP (256 bytes): INT 20h at 00h, top of memory at 02h, environment segment at 2Ch,
//          command tail at 80h (length byte, characters, CR)
//   1010h  CS, the program's code right after its PSP
//   1800h  DS = SS, the program's data segment
//   2000h  far heap, up to (not including) A000h, the top of conventional memory
//
// Far pointers are host pointers into this memory. A pointer's segment and offset are normalized:
// segment = linear >> 4, offset = linear & 0Fh.
#ifndef PLATFORM_DOS_CONVENTIONAL_MEMORY_H
#define PLATFORM_DOS_CONVENTIONAL_MEMORY_H

#include <cstddef>
#include <cstdint>

namespace dos {

inline constexpr std::uint32_t kMemorySize = 0x100000;
inline constexpr std::uint16_t kEnvironmentSegment = 0x0800;
inline constexpr std::size_t kEnvironmentSize = 0x8000;
inline constexpr std::uint16_t kPspSegment = 0x1000;
inline constexpr std::uint16_t kCodeSegment = 0x1010;
inline constexpr std::uint16_t kDataSegment = 0x1800;
inline constexpr std::uint16_t kHeapSegment = 0x2000;
inline constexpr std::uint16_t kTopSegment = 0xA000;

// Offsets in the PSP.
inline constexpr std::uint16_t kPspTopOfMemory = 0x02;
inline constexpr std::uint16_t kPspEnvironment = 0x2C;
inline constexpr std::uint16_t kPspTail = 0x80;

// seg * 16 + off, which may lie beyond conventional memory.
constexpr std::uint32_t linearAddress(std::uint32_t seg, std::uint32_t off) {
    return seg * 16 + off;
}

// The host address of `size` bytes at `linear`, or nullptr when any of them lies outside
// conventional memory.
unsigned char *memoryAt(std::uint32_t linear, std::size_t size);

// The linear address of a host pointer into conventional memory; stops the program when the
// pointer is outside it.
std::uint32_t linearOf(const void *p);

// Stops the program on a programming error: flushes standard output so that what the program
// wrote is kept, writes "<what>" and a new line to standard error (and the screen), and ends
// with exit code 255.
[[noreturn]] void programError(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dos

#endif
