#include "global_heap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "windows_constants.h"

namespace session {

namespace {
uint64_t pageSize() {
    static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return size;
}
uint64_t pageDown(uint64_t v) {
    return v / pageSize() * pageSize();
}
uint64_t pageUp(uint64_t v) {
    return pageDown(v + pageSize() - 1);
}
}  // namespace

GlobalHeap::~GlobalHeap() {
    if (base_) munmap(base_, mapSize_);
}

bool GlobalHeap::create(uint32_t limit, std::string *error, int backingFd) {
    auto failed = [&](const std::string &what) {
        *error = what + ": " + std::strerror(errno);
        return false;
    };
    limit_ = limit;
    mapSize_ = heap::dataOffset() + limit;
    bool sealed = backingFd < 0;
    fd_.reset(sealed ? memfd_create("global heap", MFD_CLOEXEC | MFD_ALLOW_SEALING) : backingFd);
    if (!fd_) return failed("cannot make the global heap");
    if (ftruncate(fd_.get(), static_cast<off_t>(mapSize_)) < 0)
        return failed("cannot size the global heap to " + std::to_string(mapSize_) + " bytes");
    if (fallocate(fd_.get(), 0, 0, static_cast<off_t>(heap::dataOffset())) < 0)
        return failed("cannot reserve the global heap's " + std::to_string(heap::dataOffset()) +
                      " bytes of tables");
    // Nobody who holds the heap can shrink it under another's mapping (which would be SIGBUS
    // for every process that touches a block past the new end).
    if (sealed && fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) < 0)
        return failed("cannot seal the global heap");
    void *p = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), 0);
    if (p == MAP_FAILED) return failed("cannot map the global heap");
    base_ = static_cast<uint8_t *>(p);
    hdr_ = new (base_) heap::Header{};
    hdr_->magic = heap::kMagic;
    hdr_->dataSize = limit;
    hdr_->dataOffset = heap::dataOffset();
    blocks_.assign(heap::kMaxBlocks, Block{});
    live_.assign(heap::kMaxBlocks, false);
    slots_.assign(heap::kMaxTasks, 0);
    free_[0] = limit;
    backed_.assign(pageUp(limit) / pageSize(), false);
    return true;
}

const GlobalHeap::Block *GlobalHeap::entry(uint16_t h) const {
    uint32_t i = heap::indexOf(h);
    if (i == 0 || i >= blocks_.size() || !live_[i]) return nullptr;
    return &blocks_[i];
}

std::span<uint8_t> GlobalHeap::bytes(uint16_t h) {
    const Block *b = entry(h);
    if (!b) return {};
    return {data() + b->offset, b->size};
}

uint16_t GlobalHeap::locks(uint16_t h) const {
    return entry(h) ? hdr_->blocks[heap::indexOf(h)].locks.load() : 0;
}

std::vector<uint16_t> GlobalHeap::handles() const {
    std::vector<uint16_t> out;
    for (uint32_t i = 1; i < blocks_.size(); ++i)
        if (live_[i]) out.push_back(heap::handleOf(i));
    return out;
}

void GlobalHeap::setClipboard(uint16_t h) {
    uint32_t i = heap::indexOf(h);
    if (!entry(h)) return;
    blocks_[i].clipboard = true;
    hdr_->blocks[i].clipboard = 1;
}

// Gives the bytes [offset, offset + length) of the data area memory of their own, zero-filled.
// Whole pages are dropped and reserved afresh (nothing a task wrote into free memory through a
// stale pointer survives); the session writes zeros only into the pages it shares with other
// blocks, so a large block costs it no memory of its own.
bool GlobalHeap::reserve(uint64_t offset, uint64_t length) {
    if (length == 0) return true;
    uint64_t start = heap::dataOffset() + offset, end = start + length;
    uint64_t first = pageUp(start), last = pageDown(end);
    // A small block in pages that other blocks keep backed needs only its zeros.
    if (last <= first && backed(pageDown(start), pageUp(end))) {
        std::memset(base_ + start, 0, length);
        return true;
    }
    bool dropped = last > first && fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                             static_cast<off_t>(first),
                                             static_cast<off_t>(last - first)) == 0;
    if (!backTheRange(start, length)) {
        if (dropped) markBacked(first, last, false);
        return false;
    }
    markBacked(pageDown(start), pageUp(end), true);
    if (!dropped) {
        std::memset(base_ + start, 0, length);
    } else {
        std::memset(base_ + start, 0, first - start);
        std::memset(base_ + last, 0, end - last);
    }
    return true;
}

// Memory for the bytes [start, start + length) of the mapping. The free pages kept backed go
// back before a block is refused for want of memory.
bool GlobalHeap::backTheRange(uint64_t start, uint64_t length) {
    while (fallocate(fd_.get(), 0, static_cast<off_t>(start), static_cast<off_t>(length)) < 0) {
        int err = errno;
        if (err == ENOSPC && dropWarmPages()) continue;
        lastError_ = "no memory to back it: " + std::string(std::strerror(err));
        return false;
    }
    return true;
}

uint16_t GlobalHeap::alloc(uint32_t size, uint16_t flags, uint32_t owner) {
    lastError_.clear();
    uint64_t need = rounded(size);
    if (size > limit_ || need > limit_) {
        lastError_ = "larger than the heap";
        return 0;
    }
    auto it = free_.begin();
    while (it != free_.end() && it->second < need) ++it;
    if (it == free_.end()) {
        lastError_ = "no free range large enough";
        return 0;
    }
    // A free table slot, searched from where the last one was found, so handles are not reused
    // at once (a stale handle then names nothing rather than somebody else's block).
    uint32_t index = 0;
    for (uint32_t n = 0; n < heap::kMaxBlocks - 1; ++n) {
        uint32_t i = 1 + (nextIndex_ - 1 + n) % (heap::kMaxBlocks - 1);
        if (!live_[i]) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        lastError_ = "the block table is full";
        return 0;
    }
    uint32_t offset = it->first, len = it->second;
    if (!reserve(offset, size)) return 0;
    nextIndex_ = index + 1;
    free_.erase(it);
    if (len > need) free_[offset + static_cast<uint32_t>(need)] = len - static_cast<uint32_t>(need);
    blocks_[index] = Block{offset, size, owner, flags, false};
    live_[index] = true;
    ++owned_[owner];
    // The tasks' copy: what GlobalLock and GlobalSize read.
    auto &e = hdr_->blocks[index];
    e.offset = offset;
    e.size = size;
    e.ownerTask = owner;
    e.flags = flags;
    e.locks.store(0);
    e.clipboard = 0;
    e.inUse.store(1);
    used_ += static_cast<uint32_t>(need);
    return heap::handleOf(index);
}

void GlobalHeap::release(uint16_t h) {
    if (!entry(h)) return;
    uint32_t i = heap::indexOf(h);
    Block b = blocks_[i];
    live_[i] = false;
    if (auto o = owned_.find(b.ownerTask); o != owned_.end() && --o->second == 0) owned_.erase(o);
    blocks_[i] = Block{};
    hdr_->blocks[i].inUse.store(0);
    auto need = static_cast<uint32_t>(rounded(b.size));
    used_ -= need;
    giveBack(b.offset, need);
}

bool GlobalHeap::shrink(uint16_t h, uint32_t size) {
    if (!entry(h)) return false;
    uint32_t i = heap::indexOf(h);
    Block &b = blocks_[i];
    if (size > b.size) return false;
    auto before = static_cast<uint32_t>(rounded(b.size)), after = static_cast<uint32_t>(rounded(size));
    b.size = size;
    hdr_->blocks[i].size = size;
    if (after < before) {
        used_ -= before - after;
        giveBack(b.offset + after, before - after);
    }
    return true;
}

void GlobalHeap::setFlags(uint16_t h, uint16_t flags) {
    if (!entry(h)) return;
    uint32_t i = heap::indexOf(h);
    blocks_[i].flags = flags;
    hdr_->blocks[i].flags = flags;
}

// Returns a range to the free list, joined with its free neighbours, and gives the memory of
// every page that is now wholly free back to the system.
void GlobalHeap::giveBack(uint32_t offset, uint32_t length) {
    uint32_t start = offset, total = length;
    auto next = free_.lower_bound(offset);
    if (next != free_.end() && offset + length == next->first) {
        total += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            start = prev->first;
            total += prev->second;
            free_.erase(prev);
        }
    }
    free_[start] = total;
    uint64_t base = heap::dataOffset();
    uint64_t lo = pageDown(base + offset), hi = pageUp(base + offset + length);
    if (lo < base + start) lo += pageSize();
    if (hi > base + start + total) hi -= pageSize();
    if (hi - lo == pageSize()) {
        keepWarm(lo);
    } else if (hi > lo) {
        fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(lo),
                  static_cast<off_t>(hi - lo));
        markBacked(lo, hi, false);
    }
}

void GlobalHeap::keepWarm(uint64_t page) {
    // Nothing of the freed block stays readable in it, as nothing does in a page given back.
    std::memset(base_ + page, 0, pageSize());
    if (std::find(warm_.begin(), warm_.end(), page) != warm_.end()) return;
    if (warm_.size() == kWarmPages) {
        dropPage(warm_.front());
        warm_.erase(warm_.begin());
    }
    warm_.push_back(page);
}

bool GlobalHeap::wholeFree(uint64_t page) const {
    uint64_t rel = page - heap::dataOffset();
    auto it = free_.upper_bound(static_cast<uint32_t>(rel));
    if (it == free_.begin()) return false;
    --it;
    return it->first <= rel && it->first + uint64_t(it->second) >= rel + pageSize();
}

void GlobalHeap::dropPage(uint64_t page) {
    // A kept page that a block has taken since is that block's now.
    if (!wholeFree(page) || !backed(page, page + pageSize())) return;
    fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(page),
              static_cast<off_t>(pageSize()));
    markBacked(page, page + pageSize(), false);
}

bool GlobalHeap::dropWarmPages() {
    bool any = false;
    for (uint64_t page : warm_) {
        any = any || (wholeFree(page) && backed(page, page + pageSize()));
        dropPage(page);
    }
    warm_.clear();
    return any;
}

// The pages of the data area in [from, to) (offsets from the start of the mapping, page
// aligned): whether every one has memory behind it, and noting that they have or have not.
bool GlobalHeap::backed(uint64_t from, uint64_t to) const {
    for (uint64_t p = from; p < to; p += pageSize())
        if (!backed_[(p - heap::dataOffset()) / pageSize()]) return false;
    return true;
}

void GlobalHeap::markBacked(uint64_t from, uint64_t to, bool yes) {
    for (uint64_t p = from; p < to; p += pageSize())
        backed_[(p - heap::dataOffset()) / pageSize()] = yes;
}

uint32_t GlobalHeap::addTask(uint32_t taskId) {
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i] == 0) {
            slots_[i] = taskId;
            hdr_->tasks[i].taskId.store(taskId);
            hdr_->tasks[i].failNextLock.store(0);
            return i;
        }
    return 0;
}

namespace {
constexpr uint32_t kReserved = UINT32_MAX;  // no task id is ever this
}  // namespace

uint32_t GlobalHeap::reserveTask() {
    uint32_t slot = addTask(kReserved);
    if (slot) hdr_->tasks[slot].taskId.store(0);
    return slot;
}

void GlobalHeap::giveTask(uint32_t slot, uint32_t taskId) {
    if (slot == 0 || slot >= slots_.size() || slots_[slot] != kReserved) return;
    slots_[slot] = taskId;
    hdr_->tasks[slot].taskId.store(taskId);
}

void GlobalHeap::removeTask(uint32_t slot) {
    if (slot == 0 || slot >= slots_.size()) return;
    slots_[slot] = 0;
    hdr_->tasks[slot].taskId.store(0);
    hdr_->tasks[slot].failNextLock.store(0);
}

void GlobalHeap::failNextLock(uint32_t slot) {
    if (slot != 0 && slot < slots_.size() && slots_[slot]) hdr_->tasks[slot].failNextLock.store(1);
}

void GlobalHeap::startClock(int64_t startNs, bool manual) {
    hdr_->startNs = startNs;
    hdr_->manualClock.store(manual ? 1 : 0);
    hdr_->manualNow.store(manualNow_);
}

void GlobalHeap::advanceClock(uint32_t ms) {
    manualNow_ += ms;
    hdr_->manualNow.store(manualNow_);
}

void GlobalHeap::taskGone(uint32_t taskId, uint32_t slot) {
    // Most tasks leave nothing: the table is searched only for one that has blocks.
    if (owned_.count(taskId))
        for (uint16_t h : handles()) {
            const Block *e = entry(h);
            if (e->ownerTask == taskId && !e->clipboard && !(e->flags & GMEM_DDESHARE)) release(h);
        }
    removeTask(slot);
}

}  // namespace session
