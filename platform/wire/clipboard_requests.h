// Requests about the clipboard, from tasks and DOS machines, and a DOS machine's giving up its
// time slice, which waits on the other machines' clipboard calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"

namespace wire {

// A format on the clipboard and the block that holds its data.
struct ClipHeld {
    uint16_t format = 0, hmem = 0;
    WIRE_FIELDS(format, hmem)
};
// The reply says what the clipboard holds when the open succeeds: while the caller holds it
// open nobody else can change it, so its GetClipboardData calls need not ask again. It also
// says whether emptying it now sends no message (its owner has no window, or is the caller's
// own DOS machine's), so that the empty's result is known without waiting for it.
// It also gives a block the session keeps for the caller while the clipboard is open (0 for
// none): a DOS machine's set that fits in it is written there, and a task's GlobalAlloc that
// fits takes it, each sent without waiting, as it cannot fail for want of memory. The close
// frees it when nothing took it.
constexpr uint32_t kKeptBlockBytes = 512;  // a relayed request, or its reply, fits
struct OpenClipboard : HwndRequest {
    struct Reply {
        uint8_t ok = 0;
        std::vector<ClipHeld> held;
        uint8_t quietEmpty = 0;
        uint16_t kept = 0;
        WIRE_FIELDS(ok, held, quietEmpty, kept)
    };
};
struct CloseClipboard {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct EmptyClipboard {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct SetClipboardData {
    uint16_t format = 0, hmem = 0;
    WIRE_FIELDS(format, hmem)
    using Reply = HandleReply;
};
// A DOS machine's set: a new block of exactly these bytes goes onto the clipboard.
struct SetClipboardBytes {
    uint16_t format = 0;
    std::vector<uint8_t> bytes;
    WIRE_FIELDS(format, bytes)
    using Reply = HandleReply;
};
// A DOS machine's set into the block its open kept for it: the block, cut to the size
// written into it, goes onto the clipboard.
struct SetClipboardBlock {
    uint16_t format = 0;
    uint32_t size = 0;
    WIRE_FIELDS(format, size)
    using Reply = HandleReply;
};
struct GetClipboardData {
    uint16_t format = 0;
    WIRE_FIELDS(format)
    using Reply = HandleReply;
};
struct GetClipboardOwner {
    WIRE_FIELDS()
    using Reply = HandleReply;
};
// A DOS machine gives up the rest of its time slice (INT 2Fh AX=1680h): the reply comes when
// the other machines' waiting clipboard calls have been carried out.
struct ReleaseTimeSlice {
    WIRE_FIELDS()
    using Reply = Empty;
};
// A DOS machine reads the keyboard of its box's window: every key typed into the window (by
// the page, `win key` and `win type`) that no program of the box has read yet, as BIOS
// keystrokes (bios_keys.h), oldest first. With `wait` and no key there, the reply comes when a
// key is typed; the machine's next DosKeys ends that wait (its reply then comes first, with
// none). A box holding keys not yet read is busy; so is one whose machine was given keys with
// `busyTillNext` (a prompt that acts on its line), until that machine next reads the keyboard.
struct DosKeys {
    uint8_t wait = 0;
    uint8_t busyTillNext = 0;
    WIRE_FIELDS(wait, busyTillNext)
    // With the keys, a text that WinOldAp puts on the clipboard as CF_TEXT before it reads
    // on: its window's Edit > Copy. The copy is done when the machine next asks for keys.
    struct Reply {
        std::vector<uint16_t> keys;
        std::string copy;
        WIRE_FIELDS(keys, copy)
    };
};
struct SetClipboardViewer : HwndRequest {
    using Reply = HandleReply;
};
struct ChangeClipboardChain {
    uint16_t hwnd = 0, next = 0;
    WIRE_FIELDS(hwnd, next)
    using Reply = BoolReply;
};
// The formats on the clipboard in the order they were put there, for CountClipboardFormats,
// IsClipboardFormatAvailable and EnumClipboardFormats; `open` says whether the caller holds the
// clipboard open, which EnumClipboardFormats requires.
struct ClipboardFormats {
    WIRE_FIELDS()
    struct Reply {
        std::vector<uint16_t> formats;
        uint8_t open = 0;
        WIRE_FIELDS(formats, open)
    };
};
struct GetClipboardViewer {
    WIRE_FIELDS()
    using Reply = HandleReply;
};
struct RegisterClipboardFormat {
    std::string name;
    WIRE_FIELDS(name)
    using Reply = HandleReply;
};
// The name a format was registered by, as it was given; empty for a format not registered.
struct GetClipboardFormatName {
    uint16_t format = 0;
    WIRE_FIELDS(format)
    struct Reply {
        std::string name;
        WIRE_FIELDS(name)
    };
};

}  // namespace wire
