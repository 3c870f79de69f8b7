// What `win status`, `screen`, `log` and `clipboard` print: for people, and as JSON for
// programs. Pure functions of the session's answers.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

namespace wincmd {

// Bytes as text with C escapes for quotes, backslashes and anything not printable; when there
// are more than limit bytes, the first limit and a note of how many more.
std::string cEscape(std::string_view bytes, size_t limit = SIZE_MAX);

// The windows of a snapshot as a forest: top-level windows (and windows whose parent is not
// in the snapshot) are roots, every other window is under its parent. Indices into windows, in
// the snapshot's order. No window is left out, even when parent links make a cycle.
struct WindowTree {
    std::vector<size_t> roots;
    std::vector<std::vector<size_t>> children;  // per window
};
WindowTree buildWindowTree(const std::vector<wire::WindowSnap> &windows);

// What a window of the library's control classes is, from its style: "push button", "default
// push button", "automatic check box", "group box", "static text", "centred static text",
// "static icon", "black frame", "edit field", "multi-line edit field", "list box", "drop-down
// list", "vertical scroll bar"...; "" for a window of another class.
std::string controlKind(const wire::WindowSnap &w);

// A task's program as it sees it, its DOS path, with the host path beside it when they
// differ: "S:\NOTEPAD  (/usr/lib/relay/notepad)".
std::string programText(const wire::TaskSnap &t);

std::string statusText(const wire::Snapshot::Reply &s);
std::string statusJson(const wire::Snapshot::Reply &s);
std::string screenText(const wire::Snapshot::Reply &s);
std::string screenJson(const wire::Snapshot::Reply &s);

// What `win screen` is told besides the snapshot.
struct ScreenOptions {
    // The window to print, with what is in it; 0 for every window.
    uint16_t window = 0;
    // Top-level windows' rectangles as the screen shows them, by handle: the whole window and
    // its client area, in screen pixels. A window not here is placed by the session's figures.
    struct Rects {
        int x = 0, y = 0, w = 0, h = 0;
        int clientX = 0, clientY = 0, clientW = 0, clientH = 0;
    };
    std::map<uint16_t, Rects> rects;
};
// Texts longer than this are cut where `win screen` prints them, their length said.
inline constexpr size_t kScreenTextShown = 60;
std::string screenText(const wire::Snapshot::Reply &s, const ScreenOptions &o);
// The windows that `win screen --window` prints: the window and every window under it, in the
// snapshot's order.
std::vector<wire::WindowSnap> windowAndDescendants(const std::vector<wire::WindowSnap> &windows,
                                                   uint16_t hwnd);
std::string clipboardText(const wire::Snapshot::Reply &s);
std::string clipboardJson(const wire::Snapshot::Reply &s);
// One line an entry: its time, its kind and its text as the log file has them (control
// characters escaped, nothing else); the kind is left out where the text begins by naming it
// ("task 2 (NOTEPAD) joined", not "task task 2 ...").
std::string logText(const wire::GetLog::Reply &log);
std::string logJson(const wire::GetLog::Reply &log);

// Why a `win wait` ran out of time, from the session as it is after it: "timed out after 50 ms
// waiting for a window titled 'X' and idle: no window of that title appeared; not waiting for a
// message: NOTEPAD (running)". Only the tasks that keep the session from being idle are named: a
// DOS machine between its calls is not one.
std::string waitTimedOut(const std::string &forTitle, uint32_t timeoutMs,
                         const wire::Snapshot::Reply &now);

// Text for a terminal: control characters (and DEL) as \xHH, every other byte as it is.
std::string printable(std::string_view text);

}  // namespace wincmd
