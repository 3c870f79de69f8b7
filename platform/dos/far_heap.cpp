/*
 * Serves far memory requests by walking block records from index 0, where each record's size leads
 * to the next. The sizes of the blocks add up to the whole range, and both allocate and free rely
 * on this to stay on block starts. _fmalloc and _ffree turn bytes and far pointers into paragraphs
 * and segments for the one heap of the program.
 */
#include "far_heap.h"

#include <dos.h>

#include <array>

#include "conventional_memory.h"

namespace dos {

std::optional<std::uint32_t> FarHeap::allocate(std::uint32_t paragraphs) {
    if (!formatted_) {
        if (total() > 0) blocks_[0] = Block{static_cast<std::uint16_t>(total()), false};
        formatted_ = true;
    }
    const std::uint32_t needed = paragraphs + 1;
    for (std::uint32_t i = 0; i < total(); i += blocks_[i].paragraphs) {
        Block &block = blocks_[i];
        if (block.used || block.paragraphs < needed) continue;
        // The rest becomes a free block: 10 paragraphs asked of a block of 100 take 11 with the
        // header and leave 89 at i + 11.
        if (block.paragraphs > needed) {
            blocks_[i + needed] =
                Block{static_cast<std::uint16_t>(block.paragraphs - needed), false};
        }
        block = Block{static_cast<std::uint16_t>(needed), true};
        return first_ + i + 1;
    }
    return std::nullopt;
}

bool FarHeap::free(std::uint32_t segment) {
    if (!formatted_ || segment < first_ + 1) return false;
    const std::uint32_t index = segment - first_ - 1;
    std::uint32_t previous = total();  // none yet
    std::uint32_t i = 0;
    // Walked from the start, because this proves that a block begins at index and also finds the
    // left neighbour for merging.
    while (i < total() && i < index) {
        previous = i;
        i += blocks_[i].paragraphs;
    }
    if (i != index || i >= total() || !blocks_[i].used) return false;
    Block &block = blocks_[i];
    block.used = false;
    const std::uint32_t next = i + block.paragraphs;
    if (next < total() && !blocks_[next].used) {
        block.paragraphs += blocks_[next].paragraphs;
        blocks_[next] = Block{};
    }
    // By now block has taken in a free right neighbour, so freeing between two free blocks leaves
    // a single one.
    if (previous < total() && !blocks_[previous].used) {
        blocks_[previous].paragraphs += block.paragraphs;
        block = Block{};
    }
    return true;
}

namespace {

// Zero, so in .bss; never destroyed, as exit handlers may still free blocks.
std::array<FarHeap::Block, kTopSegment - kHeapSegment> heapRecords;
constinit FarHeap programHeap(kHeapSegment, heapRecords);

}  // namespace

}  // namespace dos

extern "C" void *_fmalloc(size_t size) {
    // A DOS far block is less than 64 KB.
    if (size == 0 || size >= 0x10000) return nullptr;
    // Rounded up to whole paragraphs: 17 bytes give (17 + 15) / 16 = 2.
    const auto segment = dos::programHeap.allocate(static_cast<std::uint32_t>((size + 15) / 16));
    if (!segment) return nullptr;
    return dos::memoryAt(dos::linearAddress(*segment, 0), size);
}

extern "C" void _ffree(void *block) {
    if (block == nullptr) return;
    const std::uint32_t linear = dos::linearOf(block);
    if (linear % 16 != 0 || !dos::programHeap.free(linear / 16)) {
        dos::programError("_ffree: %04X:%04X is not a live block of the far heap", linear >> 4,
                          linear & 0xF);
    }
}

extern "C" size_t _fstrlen(const char *s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}
