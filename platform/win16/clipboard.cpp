// The clipboard calls that open, change, read and close it. While this task holds the clipboard
// open nobody else can change it, so what the open's reply said the clipboard holds, kept up to
// date by the task's own empties and sets, answers GetClipboardData without asking the session.
// A call whose result is known and that sends no message is sent without waiting for its reply:
// a close after no change, an empty that the open's reply said sends nothing, a set of a
// block of the task's own that the clipboard does not hold, and, into the block the session
// keeps for the opener, a DOS machine's set of bytes or a task's GlobalAlloc that fits in it.
// What the task knows holds only while it makes no other request and serves no event (either
// could destroy its window, which ends its hold): then it asks again.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

#include "task.h"

using w16::Task;

namespace {

struct Held {
    bool valid = false;
    bool changed = false;     // an empty or a set since the open: the close notifies the viewers
    bool quietEmpty = false;  // an empty sends no message
    HANDLE kept = 0;          // the block the session keeps for what the opener puts
    uint64_t at = 0;          // the task's traffic when it was last known
    std::map<WORD, HANDLE> data;
};

Held held;

bool known() {
    return held.valid && held.at == Task::get().traffic();
}

// After a call that changed the clipboard: what is held is still known when it was known
// before the call and the call was the only traffic since (no event came in meanwhile).
template <class Change>
void changedBy(bool knownBefore, uint64_t before, Change change) {
    if (!knownBefore || Task::get().traffic() != before + 1) {
        held.valid = false;
        return;
    }
    change(held.data);
    held.changed = true;
    held.at = Task::get().traffic();
}

// Whether the session puts this block on the clipboard as this format, as it is sure to for
// a live block of this task's own that the clipboard does not hold: not as another format since
// the open (a set sent without waiting may not have been carried out yet), nor before it. A set
// that replaces the format's block waits: the replaced block is freed before SetClipboardData
// returns, and the caller may look at it.
bool surelyPut(WORD format, HANDLE hMem) {
    if (held.data.count(format)) return false;
    for (auto &[f, h] : held.data)
        if (h == hMem) return false;
    const heap::BlockEntry *e = w16::block(hMem);
    return e && !e->clipboard && e->ownerTask == Task::get().hello().taskId;
}

// Sets the format's data with the request `set`: the handle the session gave it, or 0.
template <class Set> HANDLE setData(WORD format, const Set &set) {
    bool was = known();
    uint64_t before = Task::get().traffic();
    if constexpr (std::is_same_v<Set, wire::SetClipboardData>) {
        if (was && surelyPut(format, set.hmem) && Task::get().post(set)) {
            changedBy(was, before, [&](std::map<WORD, HANDLE> &data) { data[format] = set.hmem; });
            return set.hmem;
        }
    }
    auto r = Task::get().call(set);
    HANDLE h = r ? r->h : 0;
    if (!h) {
        held.valid = false;
        return 0;
    }
    changedBy(was, before, [&](std::map<WORD, HANDLE> &data) { data[format] = h; });
    return h;
}

}  // namespace

BOOL FAR PASCAL OpenClipboard(HWND hWnd) {
    uint64_t before = Task::get().traffic();
    auto r = Task::get().call(wire::OpenClipboard{{hWnd}});
    held = Held{};
    if (!r || !r->ok) return FALSE;
    // An event served while the open waited may have made requests of its own after it.
    held.valid = Task::get().traffic() == before + 1;
    held.at = Task::get().traffic();
    held.quietEmpty = r->quietEmpty;
    held.kept = r->kept;
    for (const wire::ClipHeld &f : r->held) held.data[f.format] = f.hmem;
    return TRUE;
}

BOOL FAR PASCAL CloseClipboard(void) {
    // A DOS machine's calls take turns with the other machines' calls, and its release of the
    // time slice must not overtake a close that waits for its turn: it waits for the close.
    bool quiet = known() && !held.changed && !Task::get().isDosMachine();
    held = Held{};
    if (quiet) return Task::get().post(wire::CloseClipboard{}) ? TRUE : FALSE;
    auto r = Task::get().call(wire::CloseClipboard{});
    return r && r->ok;
}

BOOL FAR PASCAL EmptyClipboard(void) {
    bool was = known();
    uint64_t before = Task::get().traffic();
    auto emptied = [](std::map<WORD, HANDLE> &data) {
        data.clear();
        // The caller's window owns the clipboard now: a DOS machine's answers for itself, a
        // task's is sent WM_DESTROYCLIPBOARD by the next empty.
        held.quietEmpty = Task::get().isDosMachine();
    };
    if (was && held.quietEmpty && Task::get().post(wire::EmptyClipboard{})) {
        changedBy(was, before, emptied);
        return TRUE;
    }
    auto r = Task::get().call(wire::EmptyClipboard{});
    if (!r || !r->ok) {
        held.valid = false;
        return FALSE;
    }
    changedBy(was, before, emptied);
    return TRUE;
}

HANDLE FAR PASCAL SetClipboardData(WORD format, HANDLE hMem) {
    return setData(format, wire::SetClipboardData{format, hMem});
}

HANDLE FAR PASCAL GetClipboardData(WORD format) {
    if (known()) {
        auto it = held.data.find(format);
        return it == held.data.end() ? 0 : it->second;
    }
    auto r = Task::get().call(wire::GetClipboardData{format});
    return r ? r->h : 0;
}

namespace w16 {

void clipboardUnchangedBy(uint64_t before) {
    if (held.valid && held.at == before && Task::get().traffic() == before + 1)
        held.at = Task::get().traffic();
}

HANDLE takeKeptBlock(WORD flags, DWORD size) {
    if (Task::get().isDosMachine()) return 0;
    // Taken now or given up: a GlobalAlloc that asks the session frees the block there.
    HANDLE kept = std::exchange(held.kept, 0);
    heap::BlockEntry *e = kept ? block(kept) : nullptr;
    if (!e || size == 0 || size > std::min<DWORD>(e->size, wire::kKeptBlockBytes)) return 0;
    // The tasks' copy of the block table says at once what GlobalSize and the rest read; the
    // session's own follows when the request comes.
    e->size = static_cast<uint32_t>(size);
    e->flags = flags;
    return Task::get().post(wire::GlobalAllocKept{flags, static_cast<uint32_t>(size)}) ? kept : 0;
}

HANDLE setClipboardBytes(WORD format, std::span<const uint8_t> bytes) {
    // Bytes that fit in the block the open kept are written there, and the set, sure to
    // succeed, is sent without waiting.
    HANDLE kept = std::exchange(held.kept, 0);
    heap::BlockEntry *e = kept ? block(kept) : nullptr;
    if (e && known() && bytes.size() <= std::min<size_t>(e->size, wire::kKeptBlockBytes)) {
        uint64_t before = Task::get().traffic();
        if (!bytes.empty())
            std::memcpy(Task::get().heapData() + e->offset, bytes.data(), bytes.size());
        // GlobalSize reads the tasks' copy of the block table: it is cut here, ahead of the
        // session, which cuts its own when the set comes.
        e->size = static_cast<uint32_t>(bytes.size());
        if (Task::get().post(
                wire::SetClipboardBlock{format, static_cast<uint32_t>(bytes.size())})) {
            changedBy(true, before, [&](std::map<WORD, HANDLE> &data) { data[format] = kept; });
            return kept;
        }
    }
    return setData(
        format, wire::SetClipboardBytes{format, std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

}  // namespace w16
