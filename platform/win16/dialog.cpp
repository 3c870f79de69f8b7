// The dialog manager: DialogBox from the program's dialog templates, the dialog's keyboard
// (IsDialogMessage), EndDialog and the calls on a dialog's controls.
//
// A template is what llvm-windres-14 makes of a DIALOG statement: style, extended style (DWORDs),
// item count, x, y, cx, cy (WORDs), then menu, class and caption, each a NUL-terminated UTF-16
// string or 0xFFFF and an ordinal (0x0000 alone: none); with DS_SETFONT the point size (WORD) and
// the face name follow. Then each item, DWORD-aligned: style, extended style, x, y, cx, cy, id
// (WORD), class (a name, or 0xFFFF and an atom: 0x80 button, 0x81 edit, 0x82 static...), title,
// and the size of its creation data (WORD) with the data.
//
// Dialog units become pixels with a fixed base: 8-point Helv's character cell is taken as 6 by 13
// pixels, a horizontal dialog unit as a quarter of its width, a vertical one as an eighth of its
// height. The dialog's pixel position is on the screen, its size that of its client area. Both
// measures are kept: the pixels in the session's window, the dialog units as the note "du".
#include <windows.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "task.h"

using w16::Task;

namespace {

constexpr uint32_t DS_SETFONT = 0x40;
constexpr int kCharWidth = 6, kCharHeight = 13;

int pixelsX(int du) {
    return du * kCharWidth / 4;
}
int pixelsY(int du) {
    return du * kCharHeight / 8;
}

// ---- The template ----

// A name or an ordinal, as templates write menus, classes and titles.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string name;
    bool empty() const { return !isOrdinal && name.empty(); }
    // The text a window gets for it: the name, or "#n" for an ordinal (as FindResource reads it).
    std::string text() const { return isOrdinal ? "#" + std::to_string(ordinal) : name; }
};

struct DialogItem {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    std::string className;
    NameOrOrdinal title;
};

struct DialogTemplate {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, className;
    std::string caption;
    uint16_t pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

class TemplateReader {
  public:
    explicit TemplateReader(std::span<const uint8_t> bytes) : b_(bytes) {}

    bool word(uint16_t &v, const std::string &what) {
        if (b_.size() - pos_ < 2) return cutShort(what);
        v = static_cast<uint16_t>(b_[pos_] | b_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool word(int16_t &v, const std::string &what) {
        uint16_t u = 0;
        if (!word(u, what)) return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool dword(uint32_t &v, const std::string &what) {
        uint16_t lo = 0, hi = 0;
        if (!word(lo, what) || !word(hi, what)) return false;
        v = static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
        return true;
    }
    // A NUL-terminated UTF-16 string; a code point below 256 is that byte, any other '?'.
    bool string(std::string &s, const std::string &what) {
        s.clear();
        for (uint16_t ch = 0;;) {
            if (!word(ch, what)) return false;
            if (ch == 0) return true;
            s += ch < 256 ? static_cast<char>(ch) : '?';
        }
    }
    bool nameOrOrdinal(NameOrOrdinal &v, const std::string &what) {
        uint16_t first = 0;
        if (!word(first, what)) return false;
        if (first == 0xFFFF) {
            v.isOrdinal = true;
            return word(v.ordinal, what);
        }
        if (first == 0) return true;
        pos_ -= 2;
        return string(v.name, what);
    }
    bool skip(size_t n, const std::string &what) {
        if (b_.size() - pos_ < n) return cutShort(what);
        pos_ += n;
        return true;
    }
    void alignDword() { pos_ = std::min(b_.size(), (pos_ + 3) & ~size_t{3}); }
    const std::string &error() const { return error_; }

  private:
    bool cutShort(const std::string &what) {
        error_ = "the template ends at byte " + std::to_string(b_.size()) + ", inside " + what;
        return false;
    }

    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    std::string error_;
};

std::string atomClass(uint16_t atom) {
    switch (atom) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x83:
            return "LISTBOX";
        case 0x84:
            return "SCROLLBAR";
        case 0x85:
            return "COMBOBOX";
    }
    return "#" + std::to_string(atom);
}

std::optional<DialogTemplate> parseTemplate(std::span<const uint8_t> bytes, std::string *error) {
    TemplateReader r(bytes);
    DialogTemplate t;
    uint16_t count = 0;
    if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF &&
        bytes[3] == 0xFF) {
        *error = "it is an extended (DIALOGEX) template, which this dialog manager does not read";
        return std::nullopt;
    }
    bool ok = r.dword(t.style, "the dialog's style") && r.dword(t.exStyle, "the dialog's style") &&
              r.word(count, "the item count") && r.word(t.x, "the dialog's position") &&
              r.word(t.y, "the dialog's position") && r.word(t.cx, "the dialog's size") &&
              r.word(t.cy, "the dialog's size") && r.nameOrOrdinal(t.menu, "the menu name") &&
              r.nameOrOrdinal(t.className, "the class name") && r.string(t.caption, "the caption");
    if (ok && (t.style & DS_SETFONT))
        ok = r.word(t.pointSize, "the font") && r.string(t.face, "the font's face name");
    for (uint16_t i = 0; ok && i < count; ++i) {
        std::string what = "item " + std::to_string(i + 1) + " of " + std::to_string(count);
        DialogItem item;
        NameOrOrdinal cls;
        uint16_t extra = 0;
        r.alignDword();
        ok = r.dword(item.style, what) && r.dword(item.exStyle, what) && r.word(item.x, what) &&
             r.word(item.y, what) && r.word(item.cx, what) && r.word(item.cy, what) &&
             r.word(item.id, what) && r.nameOrOrdinal(cls, what) &&
             r.nameOrOrdinal(item.title, what) && r.word(extra, what) && r.skip(extra, what);
        if (!ok) break;
        if (cls.empty()) {
            *error = what + " names no window class";
            return std::nullopt;
        }
        item.className = cls.isOrdinal ? atomClass(cls.ordinal) : cls.name;
        t.items.push_back(std::move(item));
    }
    if (!ok) {
        *error = r.error();
        return std::nullopt;
    }
    return t;
}

// ---- Open dialogs ----

struct Control {
    HWND hwnd = 0;
    uint16_t id = 0;
    uint32_t style = 0;
    bool button = false;  // of the BUTTON class
};

struct Dialog {
    DLGPROC proc = nullptr;
    std::vector<Control> controls;  // in template order, which is the tab order
    uint16_t defId = IDOK;          // Enter's command when the focus is on no push button
    bool ended = false;
    int result = 0;
};

// By the dialog's window; a std::map, so that a reference stays good while dialogs nest.
std::map<HWND, Dialog> &dialogs() {
    static std::map<HWND, Dialog> m;
    return m;
}

Dialog *dialogOf(HWND h) {
    auto it = dialogs().find(h);
    return it == dialogs().end() ? nullptr : &it->second;
}

void note(HWND h, const std::string &key, const std::string &value) {
    Task::get().call(wire::Annotate{h, key, value});
}

std::string duText(int x, int y, int cx, int cy) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
           std::to_string(cy);
}

bool isPushButton(const Control &c) {
    uint32_t kind = c.style & 0x0F;
    return c.button && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

// Whether a control can take the focus now: visible and enabled.
bool canFocus(HWND h) {
    auto i = Task::get().call(wire::WindowInfo{{h}});
    return i && i->exists && i->visible && i->enabled;
}

// Whether h is hDlg or lies inside it.
bool isInside(HWND hDlg, HWND h) {
    if (h == hDlg) return true;
    if (Dialog *d = dialogOf(hDlg)) {
        for (auto &c : d->controls)
            if (c.hwnd == h) return true;
        return false;
    }
    for (int depth = 0; h && depth < 16; ++depth) {
        h = GetParent(h);
        if (h == hDlg) return true;
    }
    return false;
}

// A command as a button's click gives it: WM_COMMAND with the id, and in lParam the control and
// BN_CLICKED.
void command(HWND hDlg, uint16_t id) {
    SendMessage(hDlg, WM_COMMAND, id, MAKELONG(GetDlgItem(hDlg, id), BN_CLICKED));
}

void enterKey(HWND hDlg) {
    uint16_t id = IDOK;
    if (Dialog *d = dialogOf(hDlg)) {
        id = d->defId;
        HWND focus = GetFocus();
        for (auto &c : d->controls)
            if (c.hwnd == focus && isPushButton(c)) id = c.id;
    }
    command(hDlg, id);
}

// Tab: the focus goes to the next control with WS_TABSTOP that can take it, after the last to
// the first.
void tabKey(HWND hDlg) {
    Dialog *d = dialogOf(hDlg);
    if (!d || d->controls.empty()) return;
    HWND focus = GetFocus();
    size_t n = d->controls.size(), at = n - 1;
    for (size_t i = 0; i < n; ++i)
        if (d->controls[i].hwnd == focus) at = i;
    for (size_t step = 1; step <= n; ++step) {
        const Control &c = d->controls[(at + step) % n];
        if ((c.style & WS_TABSTOP) && canFocus(c.hwnd)) {
            SetFocus(c.hwnd);
            return;
        }
    }
}

void fault(const std::string &text) {
    Task::get().logFault(text);
}

}  // namespace

namespace w16 {

bool isDialogBox(HWND hWnd) {
    return dialogOf(hWnd) != nullptr;
}

// The window procedure of a dialog that DialogBox made: the dialog procedure first; what it
// leaves (returns FALSE for) is handled as Windows' dialogs handle it.
LONG dialogBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog &d = *dialogOf(hWnd);
    // A dialog destroyed while it is open (a procedure's mistake) ends its modal loop.
    if (msg == WM_NCDESTROY) d.ended = true;
    if (BOOL done = d.proc(hWnd, msg, wParam, lParam)) return done;
    switch (msg) {
        case WM_CLOSE:
            // Close in the system menu cancels the dialog, as its Cancel button would.
            command(hWnd, IDCANCEL);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace w16

int FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                         FARPROC lpDialogFunc) {
    Task &t = Task::get();
    auto v = reinterpret_cast<uintptr_t>(lpTemplateName);
    if (!lpTemplateName) {
        fault("DialogBox without a template name");
        return -1;
    }
    w16::ResName name =
        v < 0x10000 ? w16::ResName(static_cast<uint16_t>(v)) : w16::ResName(lpTemplateName);
    std::string what = "DialogBox of '" + name.text() + "'";
    if (!lpDialogFunc) {
        fault(what + ": no dialog procedure");
        return -1;
    }
    auto bytes = t.resources().raw(w16::ResName(w16::kResourceDialog), name);
    if (!bytes) {
        fault(what + ": the program has no dialog template of that name");
        return -1;
    }
    std::string error;
    auto tpl = parseTemplate(*bytes, &error);
    if (!tpl) {
        fault(what + ": " + error);
        return -1;
    }
    if (!tpl->menu.empty() || !tpl->className.empty()) {
        fault(what + ": the template names a " + (tpl->menu.empty() ? "window class" : "menu") +
              " of its own, which this dialog manager does not make");
        return -1;
    }

    // Made hidden, shown once the dialog procedure has set it up.
    uint32_t style = (tpl->style & ~static_cast<uint32_t>(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND hDlg =
        CreateWindow("#32770", tpl->caption.c_str(), style, pixelsX(tpl->x), pixelsY(tpl->y),
                     pixelsX(tpl->cx), pixelsY(tpl->cy), hWndParent, 0, hInstance, nullptr);
    if (!hDlg) {
        fault(what + ": the dialog window cannot be made");
        return -1;
    }
    Dialog &d = dialogs()[hDlg];
    // A FARPROC stands for any procedure; this one is a dialog procedure.
    d.proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(lpDialogFunc));
    note(hDlg, "kind", "dialog");
    note(hDlg, "template", name.text());
    note(hDlg, "du", duText(tpl->x, tpl->y, tpl->cx, tpl->cy));
    if (tpl->style & DS_SETFONT)
        note(hDlg, "font", std::to_string(tpl->pointSize) + " " + tpl->face);

    bool defFound = false;
    for (size_t i = 0; i < tpl->items.size(); ++i) {
        const DialogItem &item = tpl->items[i];
        uint32_t cstyle = (item.style | WS_CHILD) & ~static_cast<uint32_t>(WS_POPUP);
        HWND c = CreateWindow(item.className.c_str(), item.title.text().c_str(), cstyle,
                              pixelsX(item.x), pixelsY(item.y), pixelsX(item.cx), pixelsY(item.cy),
                              hDlg, static_cast<HMENU>(item.id), hInstance, nullptr);
        if (!c) {
            fault(what + ": control " + std::to_string(i + 1) + " (id " +
                  std::to_string(static_cast<int16_t>(item.id)) + ", class '" + item.className +
                  "') cannot be made");
            // The procedure has not met the dialog yet, and hears nothing of its end.
            dialogs().erase(hDlg);
            DestroyWindow(hDlg);
            return -1;
        }
        note(c, "du", duText(item.x, item.y, item.cx, item.cy));
        Control ctl{c, item.id, cstyle, w16::ResName(item.className) == w16::ResName("BUTTON")};
        if (ctl.button && (cstyle & 0x0F) == BS_DEFPUSHBUTTON && !defFound) {
            d.defId = item.id;
            defFound = true;
        }
        d.controls.push_back(ctl);
    }

    HWND firstTab = 0;
    for (auto &c : d.controls)
        if ((c.style & WS_TABSTOP) && !(c.style & WS_DISABLED) && (c.style & WS_VISIBLE)) {
            firstTab = c.hwnd;
            break;
        }
    HWND prevFocus = GetFocus();
    BOOL takeFirst = d.proc(hDlg, WM_INITDIALOG, firstTab, 0);
    HWND chosen = GetFocus();  // where the procedure put the focus, if it did

    bool disabledOwner = hWndParent && IsWindowEnabled(hWndParent);
    if (disabledOwner) EnableWindow(hWndParent, FALSE);
    MSG msg{};
    bool quit = false;
    if (!d.ended) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        if (takeFirst && firstTab)
            SetFocus(firstTab);
        else if (chosen != prevFocus && isInside(hDlg, chosen))
            SetFocus(chosen);
        while (!d.ended) {
            if (!GetMessage(&msg, 0, 0, 0)) {
                quit = true;
                break;
            }
            if (!IsDialogMessage(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    int result = d.result;
    if (disabledOwner) EnableWindow(hWndParent, TRUE);
    DestroyWindow(hDlg);
    dialogs().erase(hDlg);
    if (!prevFocus || IsWindow(prevFocus)) SetFocus(prevFocus);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

void FAR PASCAL EndDialog(HWND hDlg, int nResult) {
    if (Dialog *d = dialogOf(hDlg)) {
        d->ended = true;
        d->result = nResult;
    } else {
        fault("EndDialog of " + std::to_string(hDlg) + ", which is no open dialog box");
    }
}

HWND FAR PASCAL GetDlgItem(HWND hDlg, int nIDDlgItem) {
    auto id = static_cast<uint16_t>(nIDDlgItem);
    if (Dialog *d = dialogOf(hDlg)) {
        for (auto &c : d->controls)
            if (c.id == id) return c.hwnd;
        return 0;
    }
    // Another window of this task with children (a message box, for instance).
    for (HWND h : Task::get().windows()) {
        auto i = Task::get().call(wire::WindowInfo{{h}});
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

// The dialog's keyboard: Enter gives the command of the focused push button, else of the
// default one (IDOK without one); Escape gives IDCANCEL; Tab moves the focus to the next tab
// stop. Every other message of the dialog and its controls is dispatched here, so Space reaches
// the focused button, which clicks on its release.
BOOL FAR PASCAL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !hDlg || !isInside(hDlg, lpMsg->hwnd)) return FALSE;
    bool dialogKey =
        lpMsg->wParam == VK_RETURN || lpMsg->wParam == VK_ESCAPE || lpMsg->wParam == VK_TAB;
    switch (lpMsg->message) {
        case WM_KEYDOWN:
            if (lpMsg->wParam == VK_RETURN) {
                enterKey(hDlg);
                return TRUE;
            }
            if (lpMsg->wParam == VK_ESCAPE) {
                command(hDlg, IDCANCEL);
                return TRUE;
            }
            if (lpMsg->wParam == VK_TAB) {
                tabKey(hDlg);
                return TRUE;
            }
            break;
        case WM_CHAR:
        case WM_KEYUP:
            if (dialogKey) return TRUE;
            break;
    }
    DispatchMessage(lpMsg);
    return TRUE;
}
