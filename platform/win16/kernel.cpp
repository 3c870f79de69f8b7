// KERNEL: modules, memory, atoms, profiles, WinExec, the clock.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>

#include "files.h"
#include "task.h"

using w16::Task;

namespace w16 {
// GetInstanceData below takes an empty result as a refusal, for a pointer that has no offset in
// the task's data.
std::optional<uint32_t> dataOffsetOf(const void *p);
}

namespace w16 {
// Looks a handle up in the heap's block table, without a call to the session. Null when there is
// no heap, for index 0, for an index past the table, for an entry not in use, and for a block that
// runs past the heap's data, so callers have a single test to make.
heap::BlockEntry *block(HANDLE h) {
    Task &t = Task::get();
    heap::Header *hdr = t.heap();
    uint32_t i = heap::indexOf(h);
    if (!hdr || i == 0 || i >= heap::kMaxBlocks || !hdr->blocks[i].inUse.load()) return nullptr;
    heap::BlockEntry *e = &hdr->blocks[i];
    // Widened before the addition, so that the sum cannot wrap in 32 bits: 0xFFFFFFF0 + 0x20 would
    // come out as 0x10 and pass the test.
    if (uint64_t{e->offset} + e->size > t.heapDataSize()) return nullptr;
    return e;
}
}  // namespace w16

using w16::block;

WORD FAR PASCAL GetWinFlags(void) {
    switch (Task::get().hello().mode) {
        case wire::Mode::Enhanced:
            return WF_ENHANCED | WF_PMODE | WF_CPU386;
        case wire::Mode::Standard:
            return WF_STANDARD | WF_PMODE;
        case wire::Mode::Real:
            return 0;
    }
    // A mode outside the three cases answers as real mode does, with no flags.
    return 0;
}

int FAR PASCAL GetInstanceData(HANDLE hInstance, NPSTR pData, int nCount) {
    if (nCount <= 0 || !pData) return 0;
    auto offset = w16::dataOffsetOf(pData);
    // The first and the last byte must both have an offset in this task's data, as the same offset
    // is then read in the other instance.
    if (!offset || !w16::dataOffsetOf(pData + nCount - 1)) return 0;
    // For the task's own instance the bytes are already at pData, so the count is answered without
    // a copy.
    if (hInstance == Task::get().hello().hInstance) return nCount;
    auto r = Task::get().call(
        wire::GetInstanceData{hInstance, *offset, static_cast<uint16_t>(nCount)});
    // A reply of another length counts as failure, and the buffer is left as it was.
    if (!r || !r->ok || r->bytes.size() != static_cast<size_t>(nCount)) return 0;
    std::memcpy(pData, r->bytes.data(), r->bytes.size());
    return nCount;
}

DWORD FAR PASCAL GetTickCount(void) {
    heap::Header *h = Task::get().heap();
    if (!h) return 0;
    // With the manual clock on, time stands at manualNow and moves only when that value is
    // changed, whatever the real clock does.
    if (h->manualClock.load()) return h->manualNow.load();
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    // Nanoseconds since startNs, cut to whole milliseconds: 2,500,000 ns give 2. The DWORD wraps
    // after 2^32 ms, about 49.7 days, so callers should compare times by unsigned subtraction.
    return static_cast<DWORD>((now - h->startNs) / 1000000);
}

WORD FAR PASCAL WinExec(LPCSTR lpCmdLine, WORD nCmdShow) {
    auto r = Task::get().call(wire::WinExec{w16::text(lpCmdLine), nCmdShow});
    return r ? r->h : 0;
}

int FAR PASCAL GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
    // No file name of its own: both kinds of profile take the same path to the session.
    return GetPrivateProfileString(app, key, def, buf, size, nullptr);
}

BOOL FAR PASCAL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(app, key, value, nullptr);
}

int FAR PASCAL GetPrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                                       LPCSTR file) {
    auto r = Task::get().call(wire::GetProfileString{w16::profileFileOf(w16::text(file)), w16::text(app), w16::text(key), w16::text(def)});
    return w16::copyText(r ? r->value : w16::text(def), buf, size);
}

BOOL FAR PASCAL WritePrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file) {
    wire::WriteProfileString w{w16::profileFileOf(w16::text(file)), w16::text(app), w16::text(key), w16::text(value), key != nullptr,
                               value != nullptr};
    auto r = Task::get().call(w);
    return r && r->ok;
}

HANDLE FAR PASCAL GlobalAlloc(WORD wFlags, DWORD dwBytes) {
    // Read before the block is taken or asked for, as both ways out pass this count to
    // clipboardUnchangedBy as the state before the allocation.
    uint64_t before = Task::get().traffic();
    // A kept block, when there is one, answers the request without a GlobalAlloc call to the
    // session.
    if (HANDLE kept = w16::takeKeptBlock(wFlags, dwBytes)) {
        w16::clipboardUnchangedBy(before);
        return kept;
    }
    auto r = Task::get().call(wire::GlobalAlloc{wFlags, dwBytes});
    w16::clipboardUnchangedBy(before);
    return r ? r->h : 0;
}

LPSTR FAR PASCAL GlobalLock(HANDLE hMem) {
    Task &t = Task::get();
    heap::BlockEntry *e = block(hMem);
    if (!e) {
        t.logFault("GlobalLock of " + std::to_string(hMem) + ", no such block");
        return nullptr;
    }
    uint32_t slot = t.hello().heapSlot;
    // exchange(0) uses the request up, so that a single lock fails and the next one works. It
    // comes before the count is raised, so a failed lock needs no GlobalUnlock. Slot 0 means that
    // the task has no slot to look in.
    if (slot && t.heap()->tasks[slot].failNextLock.exchange(0)) return nullptr;
    e->locks.fetch_add(1);
    return reinterpret_cast<LPSTR>(t.heapData() + e->offset);
}

BOOL FAR PASCAL GlobalUnlock(HANDLE hMem) {
    heap::BlockEntry *e = block(hMem);
    if (!e) return FALSE;
    uint16_t n = e->locks.load();
    // A failed exchange loads the current count into n and tries again, so a lock taken meanwhile
    // by another task is not lost. The loop stops at 0, which keeps an extra unlock from wrapping
    // the count to 65535.
    while (n > 0 && !e->locks.compare_exchange_weak(n, static_cast<uint16_t>(n - 1))) {
    }
    // n is the count before this unlock: 2 gives TRUE, as one lock is left; 1 and 0 give FALSE.
    return n > 1;
}

HANDLE FAR PASCAL GlobalFree(HANDLE hMem) {
    auto r = Task::get().call(wire::GlobalFree{hMem});
    // Without a reply the handle itself comes back, which is how GlobalFree reports failure; 0
    // means success.
    return r ? r->h : hMem;
}

DWORD FAR PASCAL GlobalSize(HANDLE hMem) {
    heap::BlockEntry *e = block(hMem);
    return e ? e->size : 0;
}

ATOM FAR PASCAL GlobalAddAtom(LPCSTR s) {
    auto r = Task::get().call(wire::AddAtom{w16::text(s)});
    return r ? r->h : 0;
}

ATOM FAR PASCAL GlobalDeleteAtom(ATOM a) {
    auto r = Task::get().call(wire::DeleteAtom{a});
    // As with GlobalFree, getting the atom back means failure.
    return r ? r->h : a;
}

ATOM FAR PASCAL GlobalFindAtom(LPCSTR s) {
    auto r = Task::get().call(wire::FindAtom{w16::text(s)});
    return r ? r->h : 0;
}

WORD FAR PASCAL GlobalGetAtomName(ATOM a, LPSTR buf, int size) {
    auto r = Task::get().call(wire::GetAtomName{a});
    if (!r || !r->ok) {
        // Leaves an empty string in the buffer on failure, so that a caller who ignores the result
        // does not read old contents.
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return static_cast<WORD>(w16::copyText(r->name, buf, size));
}

int FAR PASCAL lstrcmp(LPCSTR a, LPCSTR b) { return std::strcmp(a ? a : "", b ? b : ""); }

int FAR PASCAL lstrcmpi(LPCSTR a, LPCSTR b) {
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        // Only a to z are folded, to upper case. Other bytes count as unsigned, so those above 127
        // sort after ASCII whether char is signed or not. "a" against "B" gives 65 - 66 = -1.
        int x = (*a >= 'a' && *a <= 'z') ? *a - 32 : static_cast<unsigned char>(*a);
        int y = (*b >= 'a' && *b <= 'z') ? *b - 32 : static_cast<unsigned char>(*b);
        // One end of string against a longer text differs here, so the test of *a alone is enough
        // for both ending together.
        if (x != y || !*a) return x - y;
    }
}

LPSTR FAR PASCAL lstrcpy(LPSTR a, LPCSTR b) { return std::strcpy(a, b); }
LPSTR FAR PASCAL lstrcat(LPSTR a, LPCSTR b) { return std::strcat(a, b); }
int FAR PASCAL lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

FARPROC FAR PASCAL MakeProcInstance(FARPROC lpProc, HANDLE) {
    // A procedure instance is only for an exported procedure: Windows would call it with the
    // wrong data segment otherwise.
    if (!lpProc || !Task::get().exportName(reinterpret_cast<uintptr_t>(lpProc))) {
        Task::get().logFault("MakeProcInstance of a procedure that the module does not export");
        return nullptr;
    }
    return lpProc;
}

// Nothing to release, because MakeProcInstance hands out the procedure's own address.
void FAR PASCAL FreeProcInstance(FARPROC) {}

// The debugging output goes to the session's log, one entry a call, without the line end that
// programs usually give it.
void FAR PASCAL OutputDebugString(LPCSTR lpOutputString) {
    std::string text = w16::text(lpOutputString);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    Task::get().call(wire::Log{"debug", text});
}
