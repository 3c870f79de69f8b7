// The session's side of the shared global heap: the memory every task maps, allocation within
// it, and the session's own table of the blocks.
//
// The heap lives in memory (a sealed memfd that the session hands each task when it joins), so
// no file system's room decides whether a task may touch its block; every block's pages are
// reserved when the block is made, so touching one never faults for want of memory. Tasks may
// write anywhere in the shared header, as a Windows 3.0 program may scribble on memory: the
// session keeps what it relies on (where each block lies, its size, owner and flags, which task
// slots are taken, the manual clock's time) in tables of its own, and only writes the shared
// copy for the tasks to read. The lock counts, which tasks keep themselves, are read as numbers
// only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "heap_layout.h"
#include "unique_fd.h"

namespace session {

class GlobalHeap {
  public:
    struct Block {
        uint32_t offset = 0;  // from the start of the data area
        uint32_t size = 0;    // as asked for
        uint32_t ownerTask = 0;
        uint16_t flags = 0;
        bool clipboard = false;  // owned by the clipboard
    };

    GlobalHeap() = default;
    GlobalHeap(const GlobalHeap &) = delete;
    GlobalHeap &operator=(const GlobalHeap &) = delete;
    ~GlobalHeap();

    // Makes the heap with room for limit bytes of blocks and maps it. Its memory is a sealed
    // memfd; a test may give a file of its own instead (backingFd, taken over), whose file
    // system then decides what can be backed.
    bool create(uint32_t limit, std::string *error, int backingFd = -1);
    // What tasks map: passed to each task when it joins.
    int fd() const { return fd_.get(); }
    size_t mapSize() const { return mapSize_; }

    // A new zero-filled block whose pages are reserved; 0 when the block table or the heap is
    // full, or when its memory cannot be had (lastError() then says why).
    uint16_t alloc(uint32_t size, uint16_t flags, uint32_t owner);
    void release(uint16_t h);
    // Cuts the block to size bytes (no more than it has) and gives back what it no longer needs.
    bool shrink(uint16_t h, uint32_t size);
    void setFlags(uint16_t h, uint16_t flags);
    const Block *entry(uint16_t h) const;  // nullptr unless h names a live block
    void setClipboard(uint16_t h);
    std::span<uint8_t> bytes(uint16_t h);   // the block's bytes; empty for no block
    uint16_t locks(uint16_t h) const;       // as the tasks count them
    std::vector<uint16_t> handles() const;  // every live block, in handle order
    const std::string &lastError() const { return lastError_; }

    // Task slots (each task's row of the shared task table): 0 when none is free.
    uint32_t addTask(uint32_t taskId);
    // A slot kept for a task on its way (one that WinExec started), 0 when none is free; the
    // task takes it with its hello (giveTask), and removeTask frees it if it never comes.
    uint32_t reserveTask();
    void giveTask(uint32_t slot, uint32_t taskId);
    void removeTask(uint32_t slot);
    void failNextLock(uint32_t slot);
    // The task has ended: its blocks go, but those it shared (GMEM_DDESHARE) and those of the
    // clipboard, and so does its slot.
    void taskGone(uint32_t taskId, uint32_t slot);

    // The clock the tasks read.
    void startClock(int64_t startNs, bool manual);
    void advanceClock(uint32_t ms);
    uint32_t manualNow() const { return manualNow_; }

    // A page wholly freed by a small block stays backed for a while, as the next small block
    // most often lands in it again (a request and its reply, one exchange after another):
    // keeping it saves giving it back, backing it again, and a fault in every process that
    // touches it afresh. At most kWarmPages are kept; the oldest goes back first, and all of
    // them go back before a block is refused for want of memory.
    static constexpr size_t kWarmPages = 8;

    uint32_t limit() const { return limit_; }
    uint32_t used() const { return used_; }

  private:
    // What a block of size bytes takes of the heap: whole alignment units, and one more.
    static uint64_t rounded(uint64_t size) {
        return (size + heap::kAlign - 1) / heap::kAlign * heap::kAlign + heap::kAlign;
    }
    bool reserve(uint64_t offset, uint64_t length);
    bool backTheRange(uint64_t start, uint64_t length);
    bool backed(uint64_t from, uint64_t to) const;
    void markBacked(uint64_t from, uint64_t to, bool yes);
    void giveBack(uint32_t offset, uint32_t length);
    void keepWarm(uint64_t page);
    void dropPage(uint64_t page);  // gives one page's memory back if it is still wholly free
    bool dropWarmPages();          // false when there were none
    bool wholeFree(uint64_t page) const;
    heap::Header &header() { return *hdr_; }
    uint8_t *data() { return base_ + heap::dataOffset(); }

    common::UniqueFd fd_;
    uint8_t *base_ = nullptr;
    size_t mapSize_ = 0;
    heap::Header *hdr_ = nullptr;
    uint32_t limit_ = 0, used_ = 0;
    uint32_t nextIndex_ = 1;
    uint32_t manualNow_ = 0;
    std::vector<Block> blocks_;  // by table index; live when `live_` says so
    std::vector<bool> live_;
    std::vector<bool> backed_;            // by page of the data area: memory is behind it
    std::vector<uint64_t> warm_;          // free pages kept backed, oldest first (see kWarmPages)
    std::map<uint32_t, uint32_t> owned_;  // task id -> how many live blocks it owns
    std::vector<uint32_t> slots_;        // task id by slot, 0 when free
    std::map<uint32_t, uint32_t> free_;  // offset -> length of free ranges
    std::string lastError_;
};

}  // namespace session
