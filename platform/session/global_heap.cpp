#include "global_heap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace session {

GlobalHeap::~GlobalHeap() {
    if (base_) munmap(base_, mapSize_);
}

bool GlobalHeap::create(const std::string &path, uint32_t limit, std::string *error) {
    limit_ = limit;
    mapSize_ = heap::dataOffset() + limit;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create the heap file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (ftruncate(fd, static_cast<off_t>(mapSize_)) < 0) {
        *error = "cannot size the heap file " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    void *p = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        *error = "cannot map the heap file " + path + ": " + std::strerror(errno);
        return false;
    }
    base_ = static_cast<uint8_t *>(p);
    hdr_ = new (base_) heap::Header{};
    hdr_->magic = heap::kMagic;
    hdr_->dataSize = limit;
    hdr_->dataOffset = heap::dataOffset();
    free_[0] = limit;
    return true;
}

heap::BlockEntry *GlobalHeap::entry(uint16_t h) {
    uint32_t i = heap::indexOf(h);
    if (i == 0 || i >= heap::kMaxBlocks) return nullptr;
    auto &e = hdr_->blocks[i];
    return e.inUse.load() ? &e : nullptr;
}

uint16_t GlobalHeap::alloc(uint32_t size, uint16_t flags, uint32_t owner) {
    if (size > limit_) return 0;
    uint32_t need = rounded(size);
    auto it = free_.begin();
    while (it != free_.end() && it->second < need) ++it;
    if (it == free_.end()) return 0;
    // A free table slot, searched from where the last one was found, so handles are not reused
    // at once (a stale handle then names nothing rather than somebody else's block).
    uint32_t index = 0;
    for (uint32_t n = 0; n < heap::kMaxBlocks - 1; ++n) {
        uint32_t i = 1 + (nextIndex_ - 1 + n) % (heap::kMaxBlocks - 1);
        if (!hdr_->blocks[i].inUse.load()) {
            index = i;
            break;
        }
    }
    if (index == 0) return 0;
    nextIndex_ = index + 1;
    uint32_t offset = it->first, len = it->second;
    free_.erase(it);
    if (len > need) free_[offset + need] = len - need;
    auto &e = hdr_->blocks[index];
    e.offset = offset;
    e.size = size;
    e.ownerTask = owner;
    e.flags = flags;
    e.locks.store(0);
    e.clipboard = 0;
    std::memset(data() + offset, 0, size);
    e.inUse.store(1);
    used_ += need;
    return heap::handleOf(index);
}

void GlobalHeap::release(uint16_t h) {
    auto *e = entry(h);
    if (!e) return;
    uint32_t need = rounded(e->size);
    e->inUse.store(0);
    used_ -= need;
    uint32_t offset = e->offset;
    auto next = free_.lower_bound(offset);
    if (next != free_.end() && offset + need == next->first) {
        need += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += need;
            return;
        }
    }
    free_[offset] = need;
}

}  // namespace session
