// The shared global heap: memory that the session and every task map (the session hands each
// task its file descriptor with the reply to hello). It starts with a header (the clock, the
// block table, the task slots) and ends with the data area where blocks live. Only the session
// allocates and frees; a task locks and unlocks a block by itself, through the lock count in the
// block table, with no round trip. The table is the tasks' copy: the session keeps its own and
// never takes an offset or a size from here.
#pragma once

#include <atomic>
#include <cstdint>

namespace heap {

constexpr uint32_t kMagic = 0x48363157;  // "W16H"
constexpr uint32_t kMaxBlocks = 8192;    // handles 0x000E..0xFFFE
constexpr uint32_t kMaxTasks = 256;
constexpr uint32_t kAlign = 32;

// Block handles look like selectors: the table index shifted left by three, low bits 110b.
constexpr uint16_t handleOf(uint32_t index) { return static_cast<uint16_t>((index << 3) | 6); }
constexpr uint32_t indexOf(uint16_t h) { return (h & 7) == 6 ? (h >> 3) : 0; }

struct BlockEntry {
    uint32_t offset;  // from the start of the data area
    uint32_t size;    // as asked for
    uint32_t ownerTask;
    uint16_t flags;
    std::atomic<uint16_t> locks;
    std::atomic<uint8_t> inUse;
    uint8_t clipboard;  // owned by the clipboard
    uint8_t pad[2];
};

struct TaskSlot {
    std::atomic<uint32_t> taskId;
    std::atomic<uint8_t> failNextLock;  // fault injection: the task's next GlobalLock fails
    uint8_t pad[3];
};

struct Header {
    uint32_t magic;
    uint32_t dataSize;
    uint64_t dataOffset;  // from the start of the mapping
    int64_t startNs;      // CLOCK_MONOTONIC at session start
    std::atomic<uint32_t> manualClock;
    std::atomic<uint32_t> manualNow;  // milliseconds, when the clock is manual
    BlockEntry blocks[kMaxBlocks];
    TaskSlot tasks[kMaxTasks];
};

inline uint64_t dataOffset() { return (sizeof(Header) + 4095) & ~uint64_t{4095}; }

}  // namespace heap
