// The calls on a dialog's controls, the order of its tab stops and groups, and the dialog's
// keyboard (IsDialogMessage).
#include <windows.h>

#include <cctype>
#include <string>

#include "control_support.h"
#include "dialog_manager.h"

namespace w16 {

namespace {

// Whether a control can take the focus now: visible and enabled.
bool canFocus(HWND h) {
    auto i = Task::get().call(wire::WindowInfo{{h}});
    return i && i->exists && i->visible && i->enabled;
}

// The controls of a window in their order: a dialog's in template order, another window's
// children in the order they were made.
std::vector<Control> controlsOf(HWND hParent) {
    if (Dialog *d = dialogOf(hParent)) return d->controls;
    std::vector<Control> out;
    for (HWND h : Task::get().windows())
        if (const auto *i = controlInfo(h); i && i->parent == hParent)
            out.push_back({h, i->id, i->style, ResName(i->className) == ResName("BUTTON")});
    return out;
}

int indexOf(const std::vector<Control> &cs, HWND h) {
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].hwnd == h) return static_cast<int>(i);
    return -1;
}

// The first and last index of the group that index lies in: from a control with WS_GROUP (or
// the first) to the one before the next with WS_GROUP.
std::pair<int, int> groupAround(const std::vector<Control> &cs, int index) {
    int first = index, last = index;
    while (first > 0 && !(cs[static_cast<size_t>(first)].style & WS_GROUP)) --first;
    while (last + 1 < static_cast<int>(cs.size()) && !(cs[static_cast<size_t>(last) + 1].style & WS_GROUP))
        ++last;
    return {first, last};
}

// The next control after `from` (before it, with back) in [first, last], going round, that
// passes `ok`; 0 for none.
template <class Ok>
HWND stepRound(const std::vector<Control> &cs, int from, int first, int last, bool back, Ok ok) {
    int n = last - first + 1;
    if (n <= 0) return 0;
    int at = from < first || from > last ? (back ? first : last) : from;
    for (int step = 1; step <= n; ++step) {
        int i = first + ((at - first + (back ? -step : step)) % n + n) % n;
        if (ok(cs[static_cast<size_t>(i)])) return cs[static_cast<size_t>(i)].hwnd;
    }
    return 0;
}

LONG dlgCode(HWND h) { return h ? SendMessage(h, WM_GETDLGCODE, 0, 0) : 0; }

void enterKey(HWND hDlg) {
    uint16_t id = IDOK;
    if (Dialog *d = dialogOf(hDlg)) {
        id = d->defId;
        HWND focus = GetFocus();
        for (auto &c : d->controls)
            if (c.hwnd == focus && c.button &&
                ((c.style & 0x0F) == BS_PUSHBUTTON || (c.style & 0x0F) == BS_DEFPUSHBUTTON))
                id = c.id;
    }
    command(hDlg, id);
}

// The focus goes to a control as the keyboard moves it there: an edit field's text is selected
// whole, an automatic radio button is clicked.
void focusByKey(HWND h) {
    if (!h) return;
    SetFocus(h);
    LONG code = dlgCode(h);
    if (code & DLGC_HASSETSEL) SendMessage(h, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    const auto *i = controlInfo(h);
    if ((code & DLGC_RADIOBUTTON) && i && (i->style & 0x0F) == BS_AUTORADIOBUTTON) {
        SendMessage(h, WM_LBUTTONDOWN, 0, 0);
        SendMessage(h, WM_LBUTTONUP, 0, 0);
    }
}

BOOL keyDown(HWND hDlg, LPMSG m) {
    HWND focus = GetFocus();
    LONG code = isInside(hDlg, focus) && focus != hDlg ? dlgCode(focus) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    switch (m->wParam) {
        case VK_RETURN:
            enterKey(hDlg);
            return TRUE;
        case VK_ESCAPE:
            command(hDlg, IDCANCEL);
            return TRUE;
        case VK_TAB:
            if (code & DLGC_WANTTAB) return FALSE;
            focusByKey(GetNextDlgTabItem(hDlg, focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) return FALSE;
            focusByKey(GetNextDlgGroupItem(hDlg, focus, m->wParam == VK_LEFT || m->wParam == VK_UP));
            return TRUE;
    }
    return FALSE;
}

// The mnemonic of a control's text: the character after a single '&', folded to upper case.
char mnemonicOf(const std::string &title) {
    for (size_t i = 0; i + 1 < title.size(); ++i) {
        if (title[i] != '&') continue;
        if (title[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(title[i + 1])));
        ++i;  // "&&" is an ampersand
    }
    return 0;
}

// A character that no focused control wants is a mnemonic: a button with it is clicked (after
// the focus goes to it), a static text with it gives the focus to the next control that takes
// it. False when no control of the dialog has it.
bool mnemonic(HWND hDlg, WPARAM ch) {
    Dialog *d = dialogOf(hDlg);
    if (!d || ch <= ' ' || ch > 0xFF) return false;
    char want = static_cast<char>(std::toupper(static_cast<int>(ch)));
    for (size_t i = 0; i < d->controls.size(); ++i) {
        const Control &c = d->controls[i];
        // The text as it is now: a program may have changed it since the dialog opened.
        auto info = Task::get().call(wire::WindowInfo{{c.hwnd}});
        if (!info || !info->exists || mnemonicOf(info->title) != want || !canFocus(c.hwnd))
            continue;
        LONG code = dlgCode(c.hwnd);
        if (code & DLGC_STATIC) {
            for (size_t k = i + 1; k < d->controls.size(); ++k)
                if (!(dlgCode(d->controls[k].hwnd) & DLGC_STATIC) && canFocus(d->controls[k].hwnd)) {
                    focusByKey(d->controls[k].hwnd);
                    break;
                }
            return true;
        }
        if (code & DLGC_BUTTON) {
            SendMessage(c.hwnd, WM_LBUTTONDOWN, 0, 0);
            SendMessage(c.hwnd, WM_LBUTTONUP, 0, 0);
            return true;
        }
    }
    return false;
}

}  // namespace

void command(HWND hDlg, uint16_t id) {
    SendMessage(hDlg, WM_COMMAND, id, MAKELONG(GetDlgItem(hDlg, id), BN_CLICKED));
}

bool isInside(HWND hDlg, HWND h) {
    if (h == hDlg) return true;
    if (Dialog *d = dialogOf(hDlg)) return indexOf(d->controls, h) >= 0;
    for (int depth = 0; h && depth < 16; ++depth) {
        h = GetParent(h);
        if (h == hDlg) return true;
    }
    return false;
}

void checkRadioInGroup(HWND hCtl) {
    const auto *i = controlInfo(hCtl);
    if (!i || !i->parent) return;
    auto cs = controlsOf(i->parent);
    int at = indexOf(cs, hCtl);
    if (at < 0) return;
    auto [first, last] = groupAround(cs, at);
    for (int k = first; k <= last; ++k) {
        const Control &c = cs[static_cast<size_t>(k)];
        uint32_t kind = c.style & 0x0F;
        if (c.hwnd != hCtl && c.button && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON))
            SendMessage(c.hwnd, BM_SETCHECK, 0, 0);
    }
}

}  // namespace w16

using w16::Dialog;
using w16::dialogOf;

HWND FAR PASCAL GetDlgItem(HWND hDlg, int nIDDlgItem) {
    auto id = static_cast<uint16_t>(nIDDlgItem);
    if (Dialog *d = dialogOf(hDlg)) {
        for (auto &c : d->controls)
            if (c.id == id) return c.hwnd;
        return 0;
    }
    // Another window of this task with children (a message box, for instance).
    for (HWND h : w16::Task::get().windows()) {
        auto i = w16::Task::get().call(wire::WindowInfo{{h}});
        if (i && i->exists && i->parent == hDlg && i->id == id) return h;
    }
    return 0;
}

void FAR PASCAL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    if (HWND h = GetDlgItem(hDlg, nIDDlgItem)) SetWindowText(h, lpString);
}

int FAR PASCAL GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    if (!h) {
        if (lpString && nMaxCount > 0) lpString[0] = 0;
        return 0;
    }
    return GetWindowText(h, lpString, nMaxCount);
}

LONG FAR PASCAL SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                                   LPARAM lParam) {
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    return h ? SendMessage(h, wMsg, wParam, lParam) : 0;
}

void FAR PASCAL CheckDlgButton(HWND hDlg, int nIDButton, WORD wCheck) {
    SendDlgItemMessage(hDlg, nIDButton, BM_SETCHECK, wCheck, 0);
}

WORD FAR PASCAL IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<WORD>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

// Checks one button and clears every other whose id lies between the first and the last.
void FAR PASCAL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                 int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(hDlg, id, id == nIDCheckButton ? 1 : 0);
}

// The control's text as a number: blanks before it, a minus sign when signed, then digits and
// nothing else. What is no number, or does not fit a 16-bit value, gives 0 and *lpTranslated
// FALSE.
WORD FAR PASCAL GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL FAR *lpTranslated, BOOL bSigned) {
    char buf[64];
    GetDlgItemText(hDlg, nIDDlgItem, buf, sizeof buf);
    const char *p = buf;
    while (*p == ' ') ++p;
    bool negative = bSigned && *p == '-';
    if (negative) ++p;
    long v = 0;
    bool digits = false;
    for (; std::isdigit(static_cast<unsigned char>(*p)) && v <= 0x10000; ++p, digits = true)
        v = v * 10 + (*p - '0');
    if (negative) v = -v;
    bool ok = digits && !*p && (bSigned ? v >= -32768 && v <= 32767 : v <= 0xFFFF);
    if (lpTranslated) *lpTranslated = ok;
    return ok ? static_cast<WORD>(v) : 0;
}

void FAR PASCAL SetDlgItemInt(HWND hDlg, int nIDDlgItem, WORD wValue, BOOL bSigned) {
    std::string s = bSigned ? std::to_string(static_cast<int16_t>(wValue)) : std::to_string(wValue);
    SetDlgItemText(hDlg, nIDDlgItem, s.c_str());
}

// The next (or previous) control with WS_TABSTOP that can take the focus, going round; from the
// start when hCtl is none of the dialog's.
HWND FAR PASCAL GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    auto cs = w16::controlsOf(hDlg);
    int at = w16::indexOf(cs, hCtl);
    if (at < 0) at = bPrevious ? 0 : static_cast<int>(cs.size()) - 1;
    return w16::stepRound(cs, at, 0, static_cast<int>(cs.size()) - 1, bPrevious != 0, [](const w16::Control &c) {
        return (c.style & WS_TABSTOP) && w16::canFocus(c.hwnd);
    });
}

// The next (or previous) control of hCtl's group that can take the focus, going round the group.
HWND FAR PASCAL GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    auto cs = w16::controlsOf(hDlg);
    int at = w16::indexOf(cs, hCtl);
    if (at < 0) return 0;
    auto [first, last] = w16::groupAround(cs, at);
    HWND h = w16::stepRound(cs, at, first, last, bPrevious != 0,
                            [](const w16::Control &c) { return w16::canFocus(c.hwnd); });
    return h ? h : hCtl;
}

// The dialog's keyboard: Enter gives the command of the focused push button, else of the
// default one (IDOK without one); Escape gives IDCANCEL; Tab and Shift+Tab move the focus among
// the tab stops, the arrows within a group; a character no focused control takes is a mnemonic
// ("&Name"). A control that asks for keys (WM_GETDLGCODE) gets them. Every other message of the dialog and its controls is dispatched here, so Space reaches
// the focused button, which clicks on its release.
BOOL FAR PASCAL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !hDlg || !w16::isInside(hDlg, lpMsg->hwnd)) return FALSE;
    WPARAM k = lpMsg->wParam;
    bool dialogKey = k == VK_RETURN || k == VK_ESCAPE || k == VK_TAB;
    switch (lpMsg->message) {
        case WM_KEYDOWN:
            if (w16::keyDown(hDlg, lpMsg)) return TRUE;
            break;
        case WM_CHAR: {
            LONG code = w16::dlgCode(GetFocus());
            if (dialogKey && !(code & DLGC_WANTALLKEYS)) return TRUE;
            if (!(code & DLGC_WANTCHARS) && w16::mnemonic(hDlg, k)) return TRUE;
            break;
        }
        case WM_KEYUP:
            if (dialogKey && !(w16::dlgCode(GetFocus()) & DLGC_WANTALLKEYS)) return TRUE;
            break;
    }
    DispatchMessage(lpMsg);
    return TRUE;
}
