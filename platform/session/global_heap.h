// The session's side of the shared global heap: the mapping, and allocation within it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "heap_layout.h"

namespace session {

class GlobalHeap {
  public:
    GlobalHeap() = default;
    GlobalHeap(const GlobalHeap &) = delete;
    ~GlobalHeap();

    // Creates the heap file at path with room for limit bytes of blocks, and maps it.
    bool create(const std::string &path, uint32_t limit, std::string *error);

    heap::Header &header() { return *hdr_; }
    uint8_t *data() { return base_ + heap::dataOffset(); }

    // A new zero-filled block; 0 when the handle table or the heap is full.
    uint16_t alloc(uint32_t size, uint16_t flags, uint32_t owner);
    void release(uint16_t h);
    heap::BlockEntry *entry(uint16_t h);  // nullptr unless h names a live block

    uint32_t limit() const { return limit_; }
    uint32_t used() const { return used_; }

  private:
    static uint32_t rounded(uint32_t size) {
        return (size + heap::kAlign - 1) / heap::kAlign * heap::kAlign + heap::kAlign;
    }
    uint8_t *base_ = nullptr;
    size_t mapSize_ = 0;
    heap::Header *hdr_ = nullptr;
    uint32_t limit_ = 0, used_ = 0;
    uint32_t nextIndex_ = 1;
    std::map<uint32_t, uint32_t> free_;  // offset -> length of free ranges
};

}  // namespace session
