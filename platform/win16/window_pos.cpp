// Where windows are and how big: MoveWindow and SetWindowPos, the client area they leave, and the
// WM_MOVE and WM_SIZE a window hears when its rectangle or its state changes.
#include <windows.h>

#include <set>

#include "control_support.h"
#include "display.h"
#include "menu_support.h"
#include "window_pos.h"

using w16::Task;

namespace w16 {

namespace {
constexpr int kSizingFrame = 4;

int borderOf(DWORD style) {
    return (style & WS_THICKFRAME)              ? kSizingFrame
           : (style & (WS_BORDER | WS_CAPTION)) ? 1
                                                : 0;
}

// The windows of this task that have had their first WM_SIZE and WM_MOVE.
std::set<HWND> &sized() {
    static std::set<HWND> s;
    return s;
}
}  // namespace

std::optional<Placement> placementOf(HWND hWnd) {
    auto i = Task::get().call(wire::WindowInfo{{hWnd}});
    if (!i || !i->exists) return std::nullopt;
    Placement p;
    const bool child = (i->style & WS_CHILD) != 0;
    p.child = child;
    p.iconic = i->iconic != 0;
    p.maximized = i->maximized != 0 && !child;
    const int border = borderOf(i->style);
    int x = i->x, y = i->y, cx = i->w, cy = i->h;
    // A maximised window's frame lies just off the screen, its caption at the top.
    if (p.maximized) {
        x = y = -border;
        cx = wire::kScreenWidth + 2 * border;
        cy = wire::kScreenHeight + 2 * border;
    }
    p.window = {x, y, cx, cy};
    int top = border;
    if ((i->style & WS_CAPTION) == WS_CAPTION) top += wire::kCaptionHeight;
    if (!child && hasMenuBar(hWnd)) top += kMenuBarHeight;
    p.client = {x + border, y + top, cx - 2 * border, cy - top - border};
    if (p.client.cx < 0) p.client.cx = 0;
    if (p.client.cy < 0) p.client.cy = 0;
    return p;
}

// What the window hears of a change from `before` to `after`: WM_MOVE when its client area has
// moved, then WM_SIZE when it has changed its size or its state, as SetWindowPos sends them.
// An icon's client area is none: it hears SIZE_MINIMIZED with a size of 0.
void tellPlacement(HWND hWnd, const Placement &before, const Placement &after) {
    auto clientOf = [](const Placement &p) {
        return p.iconic ? Rect{p.client.x, p.client.y, 0, 0} : p.client;
    };
    const Rect b = clientOf(before), a = clientOf(after);
    const bool moved = a.x != b.x || a.y != b.y;
    const bool resized = a.cx != b.cx || a.cy != b.cy || before.iconic != after.iconic ||
                         before.maximized != after.maximized;
    if (moved) SendMessage(hWnd, WM_MOVE, 0, MAKELONG(a.x, a.y));
    if (resized) SendMessage(hWnd, WM_SIZE, sizeType(after), MAKELONG(a.cx, a.cy));
    if (moved || resized) sized().insert(hWnd);
}

WPARAM sizeType(const Placement &p) {
    return p.iconic ? SIZE_MINIMIZED : p.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// A top-level window of this task hears its size and place once before it is first seen, as
// Windows tells them when it shows a window: WM_SIZE, then WM_MOVE.
void tellFirstPlacement(HWND hWnd) {
    if (!Task::get().procOf(hWnd) || sized().count(hWnd)) return;
    auto p = placementOf(hWnd);
    if (!p) return;
    sized().insert(hWnd);
    const int cx = p->iconic ? 0 : p->client.cx, cy = p->iconic ? 0 : p->client.cy;
    SendMessage(hWnd, WM_SIZE, sizeType(*p), MAKELONG(cx, cy));
    SendMessage(hWnd, WM_MOVE, 0, MAKELONG(p->client.x, p->client.y));
}

void placementGone(HWND hWnd) { sized().erase(hWnd); }

}  // namespace w16

BOOL FAR PASCAL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto before = w16::placementOf(hWnd);
    if (!before) return FALSE;
    if (flags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        // The rectangle the session keeps is the window's own, not a maximised one's screen.
        auto i = Task::get().call(wire::WindowInfo{{hWnd}});
        if (!i || !i->exists) return FALSE;
        wire::SetWindowRect r{hWnd, i->x, i->y, i->w, i->h,
                              static_cast<uint8_t>(!(flags & SWP_NOREDRAW))};
        if (!(flags & SWP_NOMOVE)) r.x = x, r.y = y;
        if (!(flags & SWP_NOSIZE)) r.w = cx < 0 ? 0 : cx, r.h = cy < 0 ? 0 : cy;
        if (!Task::get().call(r)) return FALSE;
        if (auto after = w16::placementOf(hWnd)) w16::tellPlacement(hWnd, *before, *after);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hWnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return TRUE;
}

BOOL FAR PASCAL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint) {
    return SetWindowPos(hWnd, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// The client area: the window less its frame, its caption and its menu bar, as Windows 3.0
// lays a window out on a VGA display.
void FAR PASCAL GetClientRect(HWND hWnd, LPRECT r) {
    if (!r) return;
    *r = {0, 0, 0, 0};
    auto p = w16::placementOf(hWnd);
    if (!p) return;
    r->right = static_cast<int16_t>(p->client.cx);
    r->bottom = static_cast<int16_t>(p->client.cy);
}
