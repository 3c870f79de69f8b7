// A window's rectangle and client area as the library works them out, and the WM_MOVE and
// WM_SIZE that tell a window of a change (window_pos.cpp).
#pragma once

#include <windows.h>

#include <optional>

namespace w16 {

struct Rect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

// Where a window is: its rectangle and its client area, a child's in its parent's client area
// and a top-level window's on the screen, as it shows them now (a maximised one filling the
// screen); nullopt for no such window.
struct Placement {
    Rect window, client;
    bool child = false, iconic = false, maximized = false;
};
std::optional<Placement> placementOf(HWND hWnd);

// WM_MOVE and WM_SIZE for the change from `before` to `after`, as much as has changed.
void tellPlacement(HWND hWnd, const Placement &before, const Placement &after);
WPARAM sizeType(const Placement &p);
// The first WM_SIZE and WM_MOVE of a top-level window of this task, before it is first shown.
void tellFirstPlacement(HWND hWnd);
// The window is gone: it is forgotten.
void placementGone(HWND hWnd);

}  // namespace w16
