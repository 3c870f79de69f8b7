// The far heap's bookkeeping: blocks of whole paragraphs in a range of segments, first fit, each
// block preceded by a header paragraph as DOS keeps an arena header in front of every block,
// free neighbours merged. The state is kept outside conventional memory, so that a program that
// writes over a header cannot mislead the heap. It allocates nothing and needs no destruction,
// so it serves the program from start-up to the last exit handler.
#ifndef PLATFORM_DOS_FAR_HEAP_H
#define PLATFORM_DOS_FAR_HEAP_H

#include <cstdint>
#include <optional>
#include <span>

namespace dos {

class FarHeap {
  public:
    // The record of one paragraph of the range; only the first paragraph of a block has one.
    struct Block {
        std::uint16_t paragraphs;  // including the header paragraph; 0: no block starts here
        bool used;
    };

    // Manages the segments [first, first + storage.size()), keeping its records in `storage`
    // (zeroed, one per paragraph, at most 65535).
    constexpr FarHeap(std::uint32_t first, std::span<Block> storage)
        : first_(first), blocks_(storage) {}

    // The segment of a new block of `paragraphs` (at least 1), or nullopt when no free stretch is
    // large enough.
    std::optional<std::uint32_t> allocate(std::uint32_t paragraphs);

    // Frees the block at `segment`; false (and nothing changes) when no live block starts there.
    bool free(std::uint32_t segment);

  private:
    std::uint32_t total() const { return static_cast<std::uint32_t>(blocks_.size()); }

    std::uint32_t first_;
    std::span<Block> blocks_;
    bool formatted_ = false;  // the whole range is made one free block on first use
};

}  // namespace dos

#endif
