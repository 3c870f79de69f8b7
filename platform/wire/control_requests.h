// The requests of the `win` command: the session's snapshot and log, waiting, running, clicks,
// keys and menus, the manual clock, forced failures, spying on messages, and stopping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"
#include "kernel_requests.h"
#include "window_facts.h"

namespace wire {

struct MenuItemInfo {
    uint16_t id = 0, flags = 0;
    std::string text;
    WIRE_FIELDS(id, flags, text)
};
struct TaskSnap {
    uint32_t id = 0;
    uint16_t hInstance = 0;
    uint16_t kind = 0;
    uint32_t pid = 0;
    std::string module, exePath, state;
    std::string modulePath;  // the program's DOS path, as the task sees it
    WIRE_FIELDS(id, hInstance, kind, pid, module, exePath, state, modulePath)
};
struct WindowSnap {
    uint16_t hwnd = 0, parent = 0, id = 0;
    uint32_t ownerTask = 0;
    std::string module, className, title;
    uint32_t style = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t visible = 0, iconic = 0, enabled = 0, needsPaint = 0, focus = 0, active = 0,
            maximized = 0;
    std::string classIcon;
    WindowFacts facts;
    std::vector<MenuItemInfo> sysMenu;
    WIRE_FIELDS(hwnd, parent, id, ownerTask, module, className, title, style, x, y, w, h, visible,
                iconic, enabled, needsPaint, focus, active, maximized, classIcon, facts, sysMenu)
};
struct ClipFormatSnap {
    uint16_t format = 0, hmem = 0;
    std::string name;
    std::vector<uint8_t> bytes;
    WIRE_FIELDS(format, hmem, name, bytes)
};
struct BlockSnap {
    uint16_t h = 0, flags = 0, locks = 0;
    uint32_t size = 0, ownerTask = 0;
    uint8_t clipboard = 0;
    WIRE_FIELDS(h, flags, locks, size, ownerTask, clipboard)
};
struct AtomSnap {
    uint16_t atom = 0, refs = 0;
    std::string name;
    WIRE_FIELDS(atom, refs, name)
};
struct Snapshot {
    WIRE_FIELDS()
    struct Reply {
        Mode mode = Mode::Enhanced;
        uint8_t manualClock = 0, debug = 0;
        uint32_t now = 0;
        std::string dir;
        std::vector<TaskSnap> tasks;
        std::vector<WindowSnap> windows;
        uint16_t clipOpener = 0, clipOwner = 0, clipViewer = 0;
        std::vector<ClipFormatSnap> clipboard;
        uint32_t heapLimit = 0, heapUsed = 0;
        std::vector<BlockSnap> blocks;
        std::vector<AtomSnap> atoms;
        std::vector<DriveSnap> drives;
        WIRE_FIELDS(mode, manualClock, debug, now, dir, tasks, windows, clipOpener, clipOwner,
                    clipViewer, clipboard, heapLimit, heapUsed, blocks, atoms, drives)
    };
};

struct LogEntry {
    uint32_t time = 0;
    std::string kind, text;
    WIRE_FIELDS(time, kind, text)
};
struct GetLog {
    WIRE_FIELDS()
    struct Reply {
        std::vector<LogEntry> entries;
        WIRE_FIELDS(entries)
    };
};

struct Wait {
    std::string forTitle;    // also wait until a top-level window with this title exists
    uint32_t timeoutMs = 0;  // real time; 0 waits as long as it takes
    // Also wait until every host program the session started (not a Windows program) has ended.
    uint8_t programsEnded = 0;
    WIRE_FIELDS(forTitle, timeoutMs, programsEnded)
    using Reply = BoolReply;
};
struct Run {
    std::string cmdLine;
    uint16_t show = 1;
    WIRE_FIELDS(cmdLine, show)
    using Reply = HandleReply;
};
struct ErrorReply {
    uint8_t ok = 0;
    std::string error;
    WIRE_FIELDS(ok, error)
};
struct Menu {
    std::string window, item;
    WIRE_FIELDS(window, item)
    using Reply = ErrorReply;
};
// A user's click on a window's menu, from the page: on the item at these positions (the bar
// item's, then in each popup open on the way; with `tracked`, from TrackPopupMenu's popup's
// items), or with none outside the menu.
struct MenuClick {
    std::string window;
    std::vector<uint8_t> positions;
    uint8_t tracked = 0;
    WIRE_FIELDS(window, positions, tracked)
    using Reply = ErrorReply;
};
struct Click {
    std::string window, control;
    WIRE_FIELDS(window, control)
    using Reply = ErrorReply;
};
struct Key {
    std::string window, key;
    WIRE_FIELDS(window, key)
    using Reply = ErrorReply;
};
// The window becomes the active one, on top of the others, as a click on it makes it.
struct Activate {
    std::string window;
    WIRE_FIELDS(window)
    using Reply = ErrorReply;
};
// Characters typed to the focus of a window, one WM_CHAR each.
struct Type {
    std::string window, text;
    WIRE_FIELDS(window, text)
    using Reply = ErrorReply;
};

// From now on the session tells this control client of every message sent or posted to a
// window and of every WinExec, each as a Spied event, until the client goes. Nobody asked, nothing
// is told: the session does no work for it.
struct Spy {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct Spied {
    enum Kind : uint8_t { Sent, Posted, WinExec };
    uint32_t time = 0;
    uint8_t kind = Sent;
    uint32_t fromTask = 0;   // 0 for the session itself (a `win` command's click or key)
    std::string fromModule;  // "" for the session
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    std::string toModule, className, title;  // of the window
    // Names that wParam, LOWORD(lParam) and HIWORD(lParam) have as global atoms or registered
    // clipboard formats (0xC000 and up), else "".
    std::string wParamName, loName, hiName;
    // The bytes (up to 256) of the global block that HIWORD(lParam) names, else "": a DDE
    // execute's command text.
    std::string block;
    std::string cmdLine;  // WinExec's command line; its result is in wParam
    WIRE_FIELDS(time, kind, fromTask, fromModule, hwnd, msg, wParam, lParam, toModule, className,
                title, wParamName, loName, hiName, block, cmdLine)
};
// The session tells this control client, with one ScreenChanged event, when what the screen
// shows next changes (a window made, shown, hidden, destroyed, enabled, focused, or its text,
// menu, icon or facts), at the end of the turn in which it changed; then it forgets the client
// until it asks again. A live view asks again before it reads the screen, so that no change
// falls between the two.
struct WatchScreen {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct ScreenChanged {
    WIRE_FIELDS()
};
struct Clock {
    uint32_t advanceMs = 0;
    WIRE_FIELDS(advanceMs)
    struct Reply {
        uint8_t ok = 0;
        uint32_t now = 0;
        WIRE_FIELDS(ok, now)
    };
};
struct Fail {
    std::string what;    // "alloc", "lock", "winexec"
    std::string module;  // the module whose next call fails
    uint16_t value = 0;  // the forced WinExec result
    WIRE_FIELDS(what, module, value)
    using Reply = ErrorReply;
};
struct Stop {
    WIRE_FIELDS()
    using Reply = Empty;
};

}  // namespace wire
