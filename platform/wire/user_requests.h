// A task's requests about its windows, menus, messages and timers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"
#include "window_facts.h"

namespace wire {

struct RegisterClass {
    std::string name, exportName, menuName;
    uint16_t style = 0, hIcon = 0, hCursor = 0, hbrBackground = 0;
    int32_t cbClsExtra = 0, cbWndExtra = 0;
    WIRE_FIELDS(name, exportName, menuName, style, hIcon, hCursor, hbrBackground, cbClsExtra,
                cbWndExtra)
    struct Reply {
        uint8_t ok = 0;
        WIRE_FIELDS(ok)
    };
};

struct CreateWindow {
    std::string className, title;
    uint32_t style = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint16_t parent = 0, menuOrId = 0, hInstance = 0;
    WIRE_FIELDS(className, title, style, x, y, w, h, parent, menuOrId, hInstance)
    struct Reply {
        uint16_t hwnd = 0;
        std::string exportName;  // the class's window procedure, by export name
        int32_t w = 0, h = 0;    // the size it was made with, CW_USEDEFAULT resolved
        std::string menuName;    // the class's menu, a resource name ("#n": an ordinal)
        WIRE_FIELDS(hwnd, exportName, w, h, menuName)
    };
};

// DestroyWindow runs in two steps: the session names the windows that go (the window and its
// descendants, parents first), the task sends each its WM_DESTROY, then the session removes them.
struct DestroyBegin : HwndRequest {
    struct Reply {
        std::vector<uint16_t> windows;
        WIRE_FIELDS(windows)
    };
};
struct DestroyEnd : HwndRequest {
    using Reply = BoolReply;
};

struct ShowWindow {
    uint16_t hwnd = 0, cmd = 0;
    WIRE_FIELDS(hwnd, cmd)
    using Reply = BoolReply;  // was visible before
};

struct WindowInfo : HwndRequest {
    struct Reply {
        uint8_t exists = 0, visible = 0, iconic = 0, enabled = 0;
        uint16_t parent = 0, id = 0;
        uint32_t style = 0;
        uint32_t ownerTask = 0;
        std::string className, title;
        // The window's rectangle (a child's in its parent's client area), as it is when
        // neither maximised nor minimised; maximized says it fills the screen instead.
        int32_t x = 0, y = 0, w = 0, h = 0;
        uint8_t maximized = 0;
        WIRE_FIELDS(exists, visible, iconic, enabled, parent, id, style, ownerTask, className,
                    title, x, y, w, h, maximized)
    };
};

// MoveWindow and SetWindowPos: the window's new rectangle (a child's in its parent's client
// area); repaint marks it and its parent for painting.
struct SetWindowRect {
    uint16_t hwnd = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t repaint = 0;
    WIRE_FIELDS(hwnd, x, y, w, h, repaint)
    using Reply = BoolReply;
};

struct EnableWindow {
    uint16_t hwnd = 0;
    uint8_t enable = 0;
    WIRE_FIELDS(hwnd, enable)
    using Reply = BoolReply;  // was disabled before
};

struct SetWindowText {
    uint16_t hwnd = 0;
    std::string text;
    WIRE_FIELDS(hwnd, text)
    using Reply = BoolReply;
};

struct InvalidateRect {
    uint16_t hwnd = 0;
    uint8_t erase = 0;
    WIRE_FIELDS(hwnd, erase)
    using Reply = BoolReply;
};
struct BeginPaint : HwndRequest {  // validates the window; says whether to erase
    using Reply = BoolReply;
};
struct NeedsPaint : HwndRequest {
    using Reply = BoolReply;
};
struct SetFocus : HwndRequest {
    using Reply = HandleReply;
};
struct GetFocus {
    WIRE_FIELDS()
    using Reply = HandleReply;
};

struct GetSystemMenu {
    uint16_t hwnd = 0;
    uint8_t revert = 0;
    WIRE_FIELDS(hwnd, revert)
    using Reply = HandleReply;
};
// Inserts before a position or command, or appends (MF_APPEND in flags).
struct InsertMenu {
    uint16_t hmenu = 0, position = 0, flags = 0, id = 0;
    std::string text;
    WIRE_FIELDS(hmenu, position, flags, id, text)
    struct Reply {
        uint8_t ok = 0;
        uint16_t count = 0;
        WIRE_FIELDS(ok, count)
    };
};

// What a window shows that the session does not otherwise know (a message box's icon, a
// control's check state), kept for `win screen`: the facts it knows, merged into the window's.
struct SetWindowFacts {
    uint16_t hwnd = 0;
    WindowFacts facts;
    WIRE_FIELDS(hwnd, facts)
    using Reply = BoolReply;
};

struct MessageFields {
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    WIRE_FIELDS(hwnd, msg, wParam, lParam)
};
struct SendMessage : MessageFields {
    struct Reply {
        int32_t result = 0;
        WIRE_FIELDS(result)
    };
};
struct PostMessage : MessageFields {
    using Reply = BoolReply;
};
struct PostQuit {
    int32_t code = 0;
    WIRE_FIELDS(code)
    using Reply = Empty;
};

struct GetMessage {
    uint16_t hwnd = 0, min = 0, max = 0;
    uint8_t remove = 1, yield = 1, wait = 1;
    WIRE_FIELDS(hwnd, min, max, remove, yield, wait)
    struct Reply {
        uint8_t got = 0;
        uint16_t hwnd = 0, msg = 0, wParam = 0;
        int32_t lParam = 0;
        uint32_t time = 0;
        uint64_t timerProc = 0;  // a WM_TIMER's callback, as the task gave it
        WIRE_FIELDS(got, hwnd, msg, wParam, lParam, time, timerProc)
    };
};

struct SetTimer {
    uint16_t hwnd = 0, id = 0, elapse = 0;
    uint64_t timerProc = 0;
    WIRE_FIELDS(hwnd, id, elapse, timerProc)
    using Reply = HandleReply;
};
struct KillTimer {
    uint16_t hwnd = 0, id = 0;
    WIRE_FIELDS(hwnd, id)
    using Reply = BoolReply;
};

struct RegisterIcon {
    std::string name;  // the resource name, or "#n" for an ordinal
    uint16_t width = 0, height = 0, colors = 0;
    WIRE_FIELDS(name, width, height, colors)
    using Reply = HandleReply;
};

}  // namespace wire
