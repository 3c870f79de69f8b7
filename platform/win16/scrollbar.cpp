// Scroll bars: the SCROLLBAR class (SB_CTL) and the bars of windows with WS_HSCROLL or
// WS_VSCROLL (SB_HORZ, SB_VERT), with SetScrollPos, GetScrollPos, SetScrollRange and
// GetScrollRange. A scroll bar tells its parent what the user did (WM_HSCROLL, WM_VSCROLL with an
// SB_ code) and moves only when told to, as in Windows. The positions live in the program that
// owns the window; the session holds them as facts for `win screen`.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include "control_support.h"

namespace w16 {

namespace {

struct Bar {
    int min = 0, max = 0, pos = 0;
};

struct Bars {
    Bar horz{0, 100, 0}, vert{0, 100, 0}, ctl;  // a window's bars run 0 to 100 until set
};

std::map<HWND, Bars> &bars() {
    static std::map<HWND, Bars> m;
    return m;
}

// The bar, or nullptr for another task's window or a bar number that is none.
Bar *barOf(HWND h, int which) {
    if (!Task::get().procOf(h)) return nullptr;
    Bars &b = bars()[h];
    switch (which) {
        case SB_HORZ:
            return &b.horz;
        case SB_VERT:
            return &b.vert;
        case SB_CTL:
            return &b.ctl;
    }
    return nullptr;
}

void tellBar(HWND h, int which, const Bar &b) {
    static constexpr wire::Fact<wire::ScrollState> wire::WindowFacts::*facts[] = {
        &wire::WindowFacts::hscroll, &wire::WindowFacts::vscroll, &wire::WindowFacts::scroll};
    tellFact(h, facts[which], wire::ScrollState{b.pos, b.min, b.max});
}

// What the user did to a scroll bar control, told to its parent, then the end of it.
void tell(HWND h, WORD code) {
    const auto *i = controlInfo(h);
    if (!i || !i->parent) return;
    UINT msg = (i->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    int pos = GetScrollPos(h, SB_CTL);
    SendMessage(i->parent, msg, code, MAKELONG(pos, h));
    SendMessage(i->parent, msg, SB_ENDSCROLL, MAKELONG(pos, h));
}

void onKey(HWND h, WPARAM vk) {
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            return tell(h, SB_LINEUP);
        case VK_DOWN:
        case VK_RIGHT:
            return tell(h, SB_LINEDOWN);
        case VK_PRIOR:
            return tell(h, SB_PAGEUP);
        case VK_NEXT:
            return tell(h, SB_PAGEDOWN);
        case VK_HOME:
            return tell(h, SB_TOP);
        case VK_END:
            return tell(h, SB_BOTTOM);
    }
}

// A press on an arrow is a line, on the shaft before or after the thumb a page.
void onClick(HWND h, LPARAM lParam) {
    const auto *i = controlInfo(h);
    if (!i) return;
    if (i->style & WS_TABSTOP) SetFocus(h);
    bool vert = (i->style & SBS_VERT) != 0;
    Size s = windowSize(h);
    int along = vert ? static_cast<int16_t>(HIWORD(lParam)) : static_cast<int16_t>(LOWORD(lParam));
    int length = vert ? s.cy : s.cx, thick = std::min(vert ? s.cx : s.cy, length / 2);
    const Bar &b = bars()[h].ctl;
    if (along < thick) return tell(h, SB_LINEUP);
    if (along >= length - thick) return tell(h, SB_LINEDOWN);
    int shaft = std::max(1, length - 3 * thick);
    int thumb = thick + (b.max > b.min ? (b.pos - b.min) * shaft / (b.max - b.min) : 0);
    if (along < thumb) return tell(h, SB_PAGEUP);
    if (along >= thumb + thick) return tell(h, SB_PAGEDOWN);
}

}  // namespace

LONG scrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            bars()[h];
            tellBar(h, SB_CTL, bars()[h].ctl);
            return 0;
        case WM_DESTROY:
            forgetControl(h);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            onKey(h, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            onClick(h, lParam);
            return 0;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

void forgetScrollBars(HWND h) {
    bars().erase(h);
}

}  // namespace w16

int FAR PASCAL SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL) {
    w16::Bar *b = w16::barOf(hWnd, nBar);
    if (!b) return 0;
    int old = b->pos;
    b->pos = std::clamp(nPos, b->min, std::max(b->min, b->max));
    if (b->pos != old) w16::tellBar(hWnd, nBar, *b);
    return old;
}

int FAR PASCAL GetScrollPos(HWND hWnd, int nBar) {
    w16::Bar *b = w16::barOf(hWnd, nBar);
    return b ? b->pos : 0;
}

void FAR PASCAL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL) {
    w16::Bar *b = w16::barOf(hWnd, nBar);
    // A range is at most 32767 wide, as in Windows.
    if (!b || nMaxPos - nMinPos > 0x7FFF || nMaxPos < nMinPos) {
        if (b)
            w16::Task::get().logFault("SetScrollRange of " + std::to_string(hWnd) + ": range " +
                                      std::to_string(nMinPos) + " to " + std::to_string(nMaxPos) +
                                      " is not one");
        return;
    }
    w16::Bar before = *b;
    b->min = nMinPos;
    b->max = nMaxPos;
    b->pos = std::clamp(b->pos, b->min, b->max);
    if (before.min != b->min || before.max != b->max || before.pos != b->pos)
        w16::tellBar(hWnd, nBar, *b);
}

void FAR PASCAL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
    w16::Bar *b = w16::barOf(hWnd, nBar);
    if (lpMinPos) *lpMinPos = b ? b->min : 0;
    if (lpMaxPos) *lpMaxPos = b ? b->max : 0;
}
