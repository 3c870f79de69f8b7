// USER: classes and windows, messages, painting, menus, timers, the clipboard chain, resources.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control_support.h"
#include "display.h"
#include "far_pointer.h"
#include "menu_support.h"
#include "window_pos.h"

using w16::Task;

namespace w16 {
// Any window may have an entry in the scroll bar map, not just a scroll bar control, so
// DestroyWindow calls this for each window it takes down. An entry left behind would pass its
// range and position to a later window with the same handle.
void forgetScrollBars(HWND hWnd);
}  // namespace w16

namespace {
// The library's own classes, whose procedures are in every program.
WNDPROC libraryProc(const std::string &exportName) {
    if (exportName == "@BUTTON") return w16::buttonProc;
    if (exportName == "@STATIC") return w16::staticProc;
    if (exportName == "@DIALOG") return w16::dialogProc;
    if (exportName == "@EDIT") return w16::editProc;
    if (exportName == "@LISTBOX") return w16::listBoxProc;
    if (exportName == "@COMBOBOX") return w16::comboBoxProc;
    if (exportName == "@SCROLLBAR") return w16::scrollBarProc;
    return DefWindowProc;  // "@DEFWINDOWPROC"
}

// Which keys are down, as of the last key message the task took from its queue.
std::array<bool, 256> &keysDown() {
    // Indexed by the low byte of the virtual key code. getMessage writes it and GetKeyState reads
    // it.
    static std::array<bool, 256> k{};
    return k;
}

// Windows between DestroyBegin and the end of their cleanup. DestroyWindow refuses these, so a
// procedure that destroys its own window or a child from within WM_DESTROY does not start the
// whole sequence again.
std::set<HWND> &beingDestroyed() {
    static std::set<HWND> s;
    return s;
}

// A pointer value below 0x10000 is a number made by MAKEINTRESOURCE, not an address, and must not
// be read as text: 32512 becomes "#32512".
std::string resourceName(LPCSTR name) {
    auto v = reinterpret_cast<uintptr_t>(name);
    if (v < 0x10000) return "#" + std::to_string(v);
    return std::string(name);
}
}  // namespace

BOOL FAR PASCAL RegisterClass(const WNDCLASS FAR *wc) {
    Task &t = Task::get();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    // DefWindowProc is USER's own export, and a class may name it as its procedure.
    auto name = wc->lpfnWndProc == DefWindowProc
                    ? std::optional<std::string>("@DEFWINDOWPROC")
                    : t.exportName(reinterpret_cast<uintptr_t>(wc->lpfnWndProc));
    if (!name) {
        t.logFault("RegisterClass of '" + w16::text(wc->lpszClassName) +
                   "': its window procedure is not exported");
        return FALSE;
    }
    wire::RegisterClass r;
    r.name = wc->lpszClassName;
    r.exportName = *name;
    r.menuName = resourceName(wc->lpszMenuName);  // "#n" for MAKEINTRESOURCE(n)
    if (r.menuName == "#0") r.menuName.clear();
    r.style = wc->style;
    r.hIcon = wc->hIcon;
    r.hCursor = wc->hCursor;
    r.hbrBackground = wc->hbrBackground;
    r.cbClsExtra = wc->cbClsExtra;
    r.cbWndExtra = wc->cbWndExtra;
    auto reply = t.call(r);
    return reply && reply->ok;
}

HWND FAR PASCAL CreateWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int w, int h,
                             HWND parent, HMENU menu, HANDLE hInstance, LPSTR) {
    Task &t = Task::get();
    auto r = t.call(wire::CreateWindow{w16::text(cls), w16::text(title), style, x, y, w, h, parent, menu,
                                       hInstance});
    if (!r || !r->hwnd) return 0;
    WNDPROC proc = nullptr;
    if (!r->exportName.empty() && r->exportName[0] == '@') {
        proc = libraryProc(r->exportName);
    } else if (auto a = t.exportAddress(r->exportName)) {
        proc = reinterpret_cast<WNDPROC>(*a);
    } else {
        t.logFault("CreateWindow of class '" + w16::text(cls) + "': no procedure " + r->exportName +
                   " in this program");
        t.call(wire::DestroyEnd{{r->hwnd}});
        return 0;
    }
    t.addWindow(r->hwnd, proc);
    w16::attachMenu(r->hwnd, style, menu, r->menuName);
    if (proc(r->hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(r->hwnd);
        return 0;
    }
    return r->hwnd;
}

BOOL FAR PASCAL DestroyWindow(HWND hWnd) {
    Task &t = Task::get();
    if (!t.procOf(hWnd) || beingDestroyed().count(hWnd)) return FALSE;
    auto r = t.call(wire::DestroyBegin{{hWnd}});
    if (!r || r->windows.empty()) return FALSE;
    for (HWND h : r->windows) beingDestroyed().insert(h);
    // The window first, then its children, as Windows sends them.
    for (HWND h : r->windows)
        if (WNDPROC p = t.procOf(h)) p(h, WM_DESTROY, 0, 0);
    for (HWND h : r->windows)
        if (WNDPROC p = t.procOf(h)) p(h, WM_NCDESTROY, 0, 0);
    t.call(wire::DestroyEnd{{hWnd}});
    for (HWND h : r->windows) {
        t.removeWindow(h);
        w16::placementGone(h);
        w16::forgetScrollBars(h);
        w16::menuWindowGone(h);
        beingDestroyed().erase(h);
    }
    return TRUE;
}

// A window that is maximised, minimised or restored hears of it with WM_MOVE and WM_SIZE, and a
// top-level window hears WM_SIZE and WM_MOVE before it is first shown.
BOOL FAR PASCAL ShowWindow(HWND hWnd, int nCmdShow) {
    auto before = w16::placementOf(hWnd);
    auto r = Task::get().call(wire::ShowWindow{hWnd, static_cast<uint16_t>(nCmdShow)});
    if (!r) return FALSE;
    if (before && nCmdShow != SW_HIDE) {
        if (auto after = w16::placementOf(hWnd)) {
            if (after->iconic != before->iconic || after->maximized != before->maximized)
                w16::tellPlacement(hWnd, *before, *after);
            if (!after->child) w16::tellFirstPlacement(hWnd);
        }
    }
    return r->ok;
}

// Calls the procedure directly with WM_PAINT, past the message queue, and only if the session says
// that the window needs painting. For another task's window procOf finds nothing and no message is
// sent.
void FAR PASCAL UpdateWindow(HWND hWnd) {
    auto r = Task::get().call(wire::NeedsPaint{{hWnd}});
    if (r && r->ok)
        if (WNDPROC p = Task::get().procOf(hWnd)) p(hWnd, WM_PAINT, 0, 0);
}

namespace {
// Asks the session anew at each call. A failed call and a window that does not exist both give
// nullopt, which the callers below turn into FALSE, 0 or an empty text.
std::optional<wire::WindowInfo::Reply> info(HWND h) {
    auto r = Task::get().call(wire::WindowInfo{{h}});
    if (!r || !r->exists) return std::nullopt;
    return r;
}
}  // namespace

BOOL FAR PASCAL IsWindow(HWND hWnd) { return info(hWnd).has_value(); }
BOOL FAR PASCAL IsWindowVisible(HWND hWnd) {
    auto i = info(hWnd);
    return i && i->visible;
}
BOOL FAR PASCAL IsIconic(HWND hWnd) {
    auto i = info(hWnd);
    return i && i->iconic;
}
BOOL FAR PASCAL IsWindowEnabled(HWND hWnd) {
    auto i = info(hWnd);
    return i && i->enabled;
}
HWND FAR PASCAL GetParent(HWND hWnd) {
    auto i = info(hWnd);
    return i ? i->parent : 0;
}

BOOL FAR PASCAL EnableWindow(HWND hWnd, BOOL bEnable) {
    auto r = Task::get().call(wire::EnableWindow{hWnd, static_cast<uint8_t>(bEnable != 0)});
    if (!r) return FALSE;
    // The answer's ok is true if the window was disabled before, as EnableWindow returns in
    // Windows. WM_ENABLE goes out only on a real change: enabling a disabled window compares true
    // with true, disabling an enabled one false with false.
    if (r->ok == (bEnable != 0)) SendMessage(hWnd, WM_ENABLE, bEnable != 0, 0);
    return r->ok;
}

void FAR PASCAL SetWindowText(HWND hWnd, LPCSTR s) {
    // The controls that keep their own text (edit fields, combo boxes) hear of it as WM_SETTEXT;
    // every other window's text is the session's alone.
    WNDPROC p = Task::get().procOf(hWnd);
    // DefWindowProc answers WM_SETTEXT by calling this function, so these two procedures must not
    // pass that message on to it for their own window: the calls would go round without end.
    if (p == w16::editProc || p == w16::comboBoxProc) {
        w16::LentPointer lent(s ? s : "");
        p(hWnd, WM_SETTEXT, 0, lent.token());
        return;
    }
    Task::get().call(wire::SetWindowText{hWnd, w16::text(s)});
}

int FAR PASCAL GetDlgCtrlID(HWND hWnd) {
    auto r = Task::get().call(wire::WindowInfo{{hWnd}});
    // The cast keeps the sign of a 16-bit id: 0xFFFF comes back as -1.
    return r && r->exists ? static_cast<int16_t>(r->id) : 0;
}

int FAR PASCAL GetKeyState(int nVirtKey) {
    // -32768 has the top bit of a 16-bit value set, so both a test for a negative result and one
    // with 0x8000 see the key as down.
    return keysDown()[static_cast<uint8_t>(nVirtKey)] ? -32768 : 0;
}

namespace w16 {
Size windowSize(HWND hWnd) {
    auto p = placementOf(hWnd);
    return p ? Size{p->window.cx, p->window.cy} : Size{};
}
}  // namespace w16

int FAR PASCAL GetWindowText(HWND hWnd, LPSTR buf, int n) {
    auto i = info(hWnd);
    // The length returned leaves out the terminator: the title "Hello" with n = 4 puts "Hel" in
    // the buffer and returns 3.
    return w16::copyText(i ? i->title : "", buf, n);
}

void FAR PASCAL InvalidateRect(HWND hWnd, const RECT FAR *, BOOL bErase) {
    Task::get().call(wire::InvalidateRect{hWnd, static_cast<uint8_t>(bErase != 0)});
}

HDC FAR PASCAL BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    auto r = Task::get().call(wire::BeginPaint{{hWnd}});
    if (ps) {
        // Clears the whole structure first, so that fields not set below read as zero rather than
        // as leftovers from the caller's stack.
        std::memset(ps, 0, sizeof *ps);
        ps->hdc = 0x0700;
        ps->fErase = r && r->ok;
    }
    return 0x0700;
}

// BeginPaint hands out a constant, so there is nothing to release.
void FAR PASCAL EndPaint(HWND, const PAINTSTRUCT FAR *) {}

LONG FAR PASCAL DefWindowProc(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    if (auto r = w16::menuDefProc(hWnd, wMsg, wParam, lParam)) return *r;
    switch (wMsg) {
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hWnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hWnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hWnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hWnd, SW_RESTORE);
                    break;
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT:
            SetWindowText(hWnd, w16::farString(lParam));
            return TRUE;
        case WM_GETTEXT:
            return GetWindowText(hWnd, static_cast<LPSTR>(w16::farPointer(lParam)), wParam);
        case WM_GETTEXTLENGTH: {
            auto i = info(hWnd);
            return i ? static_cast<LONG>(i->title.size()) : 0;
        }
    }
    return 0;
}

namespace {
BOOL getMessage(LPMSG m, HWND hWnd, UINT lo, UINT hi, uint8_t remove, uint8_t yield,
                uint8_t wait) {
    auto r = Task::get().call(wire::GetMessage{hWnd, lo, hi, remove, yield, wait});
    if (!r || !r->got) return FALSE;
    m->hwnd = r->hwnd;
    m->message = r->msg;
    m->wParam = r->wParam;
    m->lParam = r->lParam;
    m->time = r->time;
    m->pt = {0, 0};
    if (remove && (r->msg == WM_KEYDOWN || r->msg == WM_SYSKEYDOWN)) {
        keysDown()[static_cast<uint8_t>(r->wParam)] = true;
        w16::noteKeyDown(r->wParam);
    }
    if (remove && (r->msg == WM_KEYUP || r->msg == WM_SYSKEYUP))
        keysDown()[static_cast<uint8_t>(r->wParam)] = false;
    // A timer's callback travels in lParam, as in Windows: here as the cookie SetTimer made.
    if (r->msg == WM_TIMER) m->lParam = static_cast<LPARAM>(r->timerProc);
    return TRUE;
}

// Callbacks by the cookie that SetTimer made. Entries stay after KillTimer, and must: cookies are
// numbered from the map's size, so erasing one would let a later timer be given a cookie still in
// use.
std::map<uint32_t, TIMERPROC> &timerProcs() {
    static std::map<uint32_t, TIMERPROC> m;
    return m;
}
}  // namespace

BOOL FAR PASCAL GetMessage(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi) {
    if (!getMessage(lpMsg, hWnd, lo, hi, 1, 1, 1)) {
        // The session is gone: end the loop as WM_QUIT would.
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = 0;
        return FALSE;
    }
    return lpMsg->message != WM_QUIT;
}

BOOL FAR PASCAL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT flags) {
    // The final 0 asks the session not to wait, so an empty queue gives FALSE at once.
    return getMessage(lpMsg, hWnd, lo, hi, (flags & PM_REMOVE) ? 1 : 0,
                      (flags & PM_NOYIELD) ? 0 : 1, 0);
}

BOOL FAR PASCAL TranslateMessage(const MSG FAR *) { return FALSE; }

LONG FAR PASCAL DispatchMessage(const MSG FAR *m) {
    if (w16::dispatchMenuChoice(*m)) return 0;
    if (m->message == WM_TIMER && m->lParam) {
        auto it = timerProcs().find(static_cast<uint32_t>(m->lParam));
        if (it != timerProcs().end()) {
            it->second(m->hwnd, WM_TIMER, m->wParam, GetTickCount());
            return 0;
        }
    }
    WNDPROC p = Task::get().procOf(m->hwnd);
    return p ? p(m->hwnd, m->message, m->wParam, m->lParam) : 0;
}

LONG FAR PASCAL SendMessage(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    // A task's own window is called directly, as in Windows; others go through the session.
    if (WNDPROC p = Task::get().procOf(hWnd)) return p(hWnd, wMsg, wParam, lParam);
    // The receiving task runs its procedure in Task::onEvent and sends the result back through the
    // session. A failed call also gives 0, so the caller cannot tell it from a result of 0.
    auto r = Task::get().call(wire::SendMessage{{hWnd, wMsg, wParam, lParam}});
    return r ? r->result : 0;
}

BOOL FAR PASCAL PostMessage(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    auto r = Task::get().call(wire::PostMessage{{hWnd, wMsg, wParam, lParam}});
    return r && r->ok;
}

void FAR PASCAL PostQuitMessage(int nExitCode) { Task::get().call(wire::PostQuit{nExitCode}); }

// Ends the Windows session, and every task with it, when every top-level window agrees: each
// is asked with WM_QUERYENDSESSION, and hears WM_ENDSESSION with whether the session ends. When
// one refuses, the call returns FALSE; otherwise it does not return, as in Windows once the
// session ends. DOS machines' windows are not asked: their programs end with the session.
BOOL FAR PASCAL ExitWindows(DWORD, WORD) {
    auto snap = Task::get().call(wire::Snapshot{});
    if (!snap) return FALSE;
    std::vector<HWND> asked;
    BOOL agreed = TRUE;
    for (const auto &w : snap->windows) {
        if (w.parent || w.className == "WinOldAp" || !IsWindow(w.hwnd)) continue;
        asked.push_back(w.hwnd);
        if (!SendMessage(w.hwnd, WM_QUERYENDSESSION, 0, 0)) {
            agreed = FALSE;
            break;
        }
    }
    for (HWND h : asked)
        if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed, 0);
    if (!agreed) return FALSE;
    Task::get().call(wire::Stop{});
    std::_Exit(0);
}

UINT FAR PASCAL SetTimer(HWND hWnd, UINT id, UINT elapse, TIMERPROC proc) {
    uint64_t cookie = 0;
    if (proc) {
        // Only this number travels to the session, and the pointer stays here. The first callback
        // gets 3 and the second 5; the low bit keeps a cookie from being 0, which stands for a
        // timer without a callback.
        cookie = static_cast<uint32_t>(timerProcs().size() + 1) << 1 | 1;
        timerProcs()[static_cast<uint32_t>(cookie)] = proc;
    }
    auto r = Task::get().call(wire::SetTimer{hWnd, id, elapse, cookie});
    return r ? r->h : 0;
}

BOOL FAR PASCAL KillTimer(HWND hWnd, UINT id) {
    auto r = Task::get().call(wire::KillTimer{hWnd, id});
    return r && r->ok;
}

HWND FAR PASCAL GetFocus(void) {
    auto r = Task::get().call(wire::GetFocus{});
    return r ? r->h : 0;
}

// The window that loses the focus hears WM_KILLFOCUS, the one that gets it WM_SETFOCUS (this
// task's windows: they are called directly, as the focus changes within the caller's task).
HWND FAR PASCAL SetFocus(HWND hWnd) {
    auto r = Task::get().call(wire::SetFocus{{hWnd}});
    HWND prev = r ? r->h : 0;
    // A refused call or a window that already has the focus sends no messages. The session has
    // made the change by now, so a handler that calls GetFocus sees the new state.
    if (!r || prev == hWnd) return prev;
    if (WNDPROC p = Task::get().procOf(prev)) p(prev, WM_KILLFOCUS, hWnd, 0);
    if (WNDPROC p = Task::get().procOf(hWnd)) p(hWnd, WM_SETFOCUS, prev, 0);
    return prev;
}

HMENU FAR PASCAL GetSystemMenu(HWND hWnd, BOOL bRevert) {
    auto r = Task::get().call(wire::GetSystemMenu{hWnd, static_cast<uint8_t>(bRevert != 0)});
    return r ? r->h : 0;
}

int FAR PASCAL LoadString(HANDLE, WORD id, LPSTR buf, int max) {
    auto s = Task::get().resources().string(id);
    // A missing string empties the buffer and returns 0, so the program does not go on with old
    // contents.
    return w16::copyText(s ? *s : "", buf, max);
}

HICON FAR PASCAL LoadIcon(HANDLE hInstance, LPCSTR name) {
    if (!hInstance) {
        // Without an instance the icon is one of the system's, registered by name alone: number
        // 32512 becomes "system #32512", taken as 32 by 32 in 16 colours.
        auto r = Task::get().call(wire::RegisterIcon{"system " + resourceName(name), 32, 32, 16});
        return r ? r->h : 0;
    }
    auto v = reinterpret_cast<uintptr_t>(name);
    // Numbered and named icons are looked up separately, with the same 0x10000 limit as in
    // resourceName.
    auto icon = v < 0x10000
                    ? Task::get().resources().groupIcon(w16::ResName(static_cast<uint16_t>(v)))
                    : Task::get().resources().groupIcon(w16::ResName(name));
    if (!icon) return 0;
    auto r = Task::get().call(wire::RegisterIcon{icon->name, icon->width, icon->height,
                                                 icon->colors});
    return r ? r->h : 0;
}

HCURSOR FAR PASCAL LoadCursor(HANDLE, LPCSTR) { return 0x0500; }

// Each object number gives its own fixed handle, for example 4 gives 0x0604, and no call to the
// session is needed.
HANDLE FAR PASCAL GetStockObject(int n) { return static_cast<HANDLE>(0x0600 + n); }

int FAR PASCAL GetSystemMetrics(int n) {
    switch (n) {
        case SM_CXSCREEN:
            return wire::kScreenWidth;
        case SM_CYSCREEN:
            return wire::kScreenHeight;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CYMENU:
            return w16::kMenuBarHeight;
        case SM_DEBUG:
            return Task::get().hello().debug ? 1 : 0;
    }
    return 0;
}

HWND FAR PASCAL GetClipboardOwner(void) {
    auto r = Task::get().call(wire::GetClipboardOwner{});
    return r ? r->h : 0;
}

HWND FAR PASCAL SetClipboardViewer(HWND hWnd) {
    auto r = Task::get().call(wire::SetClipboardViewer{{hWnd}});
    // In Windows this is the next viewer in the chain, to which the caller must pass the clipboard
    // messages on, so it has to be kept.
    return r ? r->h : 0;
}

BOOL FAR PASCAL ChangeClipboardChain(HWND hWnd, HWND hWndNext) {
    auto r = Task::get().call(wire::ChangeClipboardChain{hWnd, hWndNext});
    return r && r->ok;
}

HWND FAR PASCAL GetClipboardViewer(void) {
    auto r = Task::get().call(wire::GetClipboardViewer{});
    return r ? r->h : 0;
}

int FAR PASCAL CountClipboardFormats(void) {
    // Needs no open clipboard, as in IsClipboardFormatAvailable; EnumClipboardFormats alone checks
    // the answer's open flag.
    auto r = Task::get().call(wire::ClipboardFormats{});
    return r ? static_cast<int>(r->formats.size()) : 0;
}

BOOL FAR PASCAL IsClipboardFormatAvailable(WORD wFormat) {
    auto r = Task::get().call(wire::ClipboardFormats{});
    return r && std::find(r->formats.begin(), r->formats.end(), wFormat) != r->formats.end();
}

// The format after wFormat in the order the formats were put on the clipboard; the first for 0.
// 0 at the end, for a format the clipboard does not hold, and unless the caller has it open.
WORD FAR PASCAL EnumClipboardFormats(WORD wFormat) {
    auto r = Task::get().call(wire::ClipboardFormats{});
    if (!r || !r->open) return 0;
    const std::vector<uint16_t> &f = r->formats;
    // With formats 1 and 7 on the clipboard, 0 gives 1, 1 gives 7 and 7 gives 0, so a loop that
    // feeds back the last result ends by itself.
    if (wFormat == 0) return f.empty() ? 0 : f.front();
    auto it = std::find(f.begin(), f.end(), wFormat);
    return it == f.end() || it + 1 == f.end() ? 0 : *(it + 1);
}

WORD FAR PASCAL RegisterClipboardFormat(LPCSTR name) {
    // The session gives out the number, so that programs registering the same name can agree on
    // one format.
    auto r = Task::get().call(wire::RegisterClipboardFormat{w16::text(name)});
    return r ? r->h : 0;
}

// The registered format's name, cut to fit nMaxCount bytes with its zero; the count of
// characters copied, 0 for a format that was not registered by name.
int FAR PASCAL GetClipboardFormatName(WORD wFormat, LPSTR lpFormatName, int nMaxCount) {
    if (wFormat < 0xC000 || !lpFormatName || nMaxCount <= 0) return 0;
    auto r = Task::get().call(wire::GetClipboardFormatName{wFormat});
    if (!r || r->name.empty()) return 0;
    return w16::copyText(r->name, lpFormatName, nMaxCount);
}
