// The dialog manager: dialogs made from the program's templates, modal (DialogBox,
// DialogBoxParam) and modeless (CreateDialog, CreateDialogParam), DefDlgProc and EndDialog.
//
// Dialog units become pixels with the base units of the dialog's font (font_units.h): the
// system font's for a template without FONT. A horizontal unit is a quarter of the font's
// average character width, a vertical one an eighth of its height. The dialog's pixel position
// is on the screen, its size that of its client area. Both measures are kept: the pixels in the
// session's window, the dialog units as the note "du".
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "control_support.h"
#include "dialog_manager.h"
#include "dialog_template.h"

namespace w16 {

namespace {

// Dialog styles of later Windows versions: Windows 3.0 does not know them, and ignores them.
constexpr uint32_t kDsCenter = 0x0800, kLaterDialogStyles = 0x0004 | 0x0008 | 0x0010 | 0x0400 |
                                                            kDsCenter | 0x1000 | 0x2000;
constexpr uint16_t kResourceMenu = 4;

std::string hexText(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

void fault(const std::string &text) {
    Task::get().logFault(text);
}

// The template's name as the program gave it: a name, or an ordinal in MAKEINTRESOURCE.
ResName templateName(LPCSTR lpTemplateName) {
    auto v = reinterpret_cast<uintptr_t>(lpTemplateName);
    return v < 0x10000 ? ResName(static_cast<uint16_t>(v)) : ResName(lpTemplateName);
}

// What a later Windows' dialog style would have done is not done; the log says so.
void ignoreLaterStyles(const std::string &what, uint32_t style) {
    uint32_t later = style & kLaterDialogStyles;
    if (!later) return;
    std::string text =
        what + ": style bits " + hexText(later) + " are not Windows 3.0's and are ignored";
    if (later & kDsCenter) text += " (DS_CENTER: the dialog stays where its template puts it)";
    Task::get().call(wire::Log{"dialog", text});
}

// The pixel size of a control: an icon takes the size of its icon, as Windows makes it.
Size controlSize(const DialogItem &item, BaseUnits u) {
    Size s{pixelsX(item.cx, u), pixelsY(item.cy, u)};
    if (ResName(item.className) == ResName("STATIC") && (item.style & 0x0F) == SS_ICON)
        if (auto icon = Task::get().resources().groupIcon(ResName(item.title.text())))
            s = {icon->width, icon->height};
    return s;
}

// Makes the template's controls; false (and the fault logged) when one cannot be made.
bool makeControls(Dialog &d, HWND hDlg, const DialogTemplate &tpl, HANDLE hInstance,
                  const std::string &what) {
    bool defFound = false;
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        const DialogItem &item = tpl.items[i];
        uint32_t cstyle = (item.style | WS_CHILD) & ~static_cast<uint32_t>(WS_POPUP);
        Size s = controlSize(item, d.units);
        HWND c = CreateWindow(item.className.c_str(), item.title.text().c_str(), cstyle,
                              pixelsX(item.x, d.units), pixelsY(item.y, d.units), s.cx, s.cy, hDlg,
                              static_cast<HMENU>(item.id), hInstance, nullptr);
        if (!c) {
            fault(what + ": control " + std::to_string(i + 1) + " (id " +
                  std::to_string(static_cast<int16_t>(item.id)) + ", class '" + item.className +
                  "') cannot be made");
            return false;
        }
        tellFact(c, &wire::WindowFacts::du, wire::DialogRect{item.x, item.y, item.cx, item.cy});
        Control ctl{c, item.id, cstyle, ResName(item.className) == ResName("BUTTON")};
        if (ctl.button && (cstyle & 0x0F) == BS_DEFPUSHBUTTON && !defFound) {
            d.defId = item.id;
            defFound = true;
        }
        d.controls.push_back(ctl);
    }
    return true;
}

// The dialog's window: of the template's class, else the dialog class.
HWND makeWindow(const DialogTemplate &tpl, HWND parent, HANDLE hInstance, bool modal, BaseUnits u) {
    uint32_t style = tpl.style & ~static_cast<uint32_t>(WS_VISIBLE);
    // A modal dialog is a pop-up; a modeless one may be a child of its parent.
    if (modal || !(style & WS_CHILD)) style = (style & ~static_cast<uint32_t>(WS_CHILD)) | WS_POPUP;
    std::string cls = tpl.className.empty() ? "#32770" : tpl.className.text();
    return CreateWindow(cls.c_str(), tpl.caption.c_str(), style, pixelsX(tpl.x, u),
                        pixelsY(tpl.y, u), pixelsX(tpl.cx, u), pixelsY(tpl.cy, u), parent, 0,
                        hInstance, nullptr);
}

}  // namespace

int pixelsX(int du, BaseUnits u) {
    return du * u.cx / 4;
}
int pixelsY(int du, BaseUnits u) {
    return du * u.cy / 8;
}

std::map<HWND, Dialog> &dialogs() {
    static std::map<HWND, Dialog> m;
    return m;
}

Dialog *dialogOf(HWND h) {
    auto it = dialogs().find(h);
    return it == dialogs().end() ? nullptr : &it->second;
}

bool isDialogBox(HWND hWnd) {
    return dialogOf(hWnd) != nullptr;
}

BaseUnits dialogFont(HWND hDlg) {
    Dialog *d = dialogOf(hDlg);
    return d ? d->units : systemBaseUnits();
}

namespace {
// The program's template of that name, read; nullopt (and the fault logged) when it has none,
// it is no template this dialog manager reads, or it names a menu the program does not have.
std::optional<DialogTemplate> loadTemplate(const ResName &name, const std::string &what) {
    const Resources &res = Task::get().resources();
    auto bytes = res.raw(ResName(kResourceDialog), name);
    if (!bytes) {
        fault(what + ": the program has no dialog template of that name");
        return std::nullopt;
    }
    std::string error;
    auto tpl = parseTemplate(*bytes, &error);
    if (!tpl) {
        fault(what + ": " + error);
        return std::nullopt;
    }
    if (!tpl->menu.empty() && !res.raw(ResName(kResourceMenu), ResName(tpl->menu.text()))) {
        fault(what + ": the template's menu '" + tpl->menu.text() +
              "' is not among the program's resources");
        return std::nullopt;
    }
    return tpl;
}

void tellDialogFacts(HWND hDlg, const ResName &name, const DialogTemplate &tpl, BaseUnits units) {
    wire::WindowFacts facts;
    facts.kind.set(wire::WindowKind::Dialog);
    facts.templateName.set(name.text());
    facts.du.set({tpl.x, tpl.y, tpl.cx, tpl.cy});
    facts.baseUnits.set({static_cast<uint16_t>(units.cx), static_cast<uint16_t>(units.cy)});
    if (tpl.style & kDsSetFont) facts.font.set({tpl.pointSize, tpl.face});
    if (!tpl.menu.empty()) facts.menu.set(tpl.menu.text());
    tellFacts(hDlg, facts);
}

// WM_INITDIALOG, whose answer says whether the first tab stop is to get the focus. A dialog of
// the program's own class hears it through its window procedure.
BOOL initDialog(HWND hDlg, const Dialog &d, const DialogTemplate &tpl, LONG initParam) {
    if (!tpl.className.empty())
        return static_cast<BOOL>(SendMessage(hDlg, WM_INITDIALOG, d.firstTab, initParam));
    return d.proc ? d.proc(hDlg, WM_INITDIALOG, d.firstTab, initParam) : TRUE;
}
}  // namespace

HWND createDialog(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent, FARPROC lpDialogFunc,
                  LONG initParam, bool modal, const char *caller) {
    if (!lpTemplateName) {
        fault(std::string(caller) + " without a template name");
        return 0;
    }
    ResName name = templateName(lpTemplateName);
    std::string what = std::string(caller) + " of '" + name.text() + "'";
    auto tpl = loadTemplate(name, what);
    if (!tpl) return 0;
    ignoreLaterStyles(what, tpl->style);
    BaseUnits units =
        (tpl->style & kDsSetFont) ? fontBaseUnits(tpl->face, tpl->pointSize) : systemBaseUnits();
    HWND hDlg = makeWindow(*tpl, hWndParent, hInstance, modal, units);
    if (!hDlg) {
        fault(what + (tpl->className.empty() ? ": the dialog window cannot be made"
                                             : ": the dialog window of class '" +
                                                   tpl->className.text() + "' cannot be made"));
        return 0;
    }
    Dialog &d = dialogs()[hDlg];
    // A FARPROC stands for any procedure; this one is a dialog procedure (or none, for a dialog
    // of a class of the program's whose window procedure does the work).
    d.proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(lpDialogFunc));
    d.units = units;
    d.modal = modal;
    tellDialogFacts(hDlg, name, *tpl, units);
    if (!makeControls(d, hDlg, *tpl, hInstance, what)) {
        // The procedure has not met the dialog yet, and hears nothing of its end.
        dialogs().erase(hDlg);
        DestroyWindow(hDlg);
        return 0;
    }
    d.firstTab = GetNextDlgTabItem(hDlg, 0, FALSE);
    d.prevFocus = GetFocus();
    d.takeFirst = initDialog(hDlg, d, *tpl, initParam);
    d.visible = modal || (tpl->style & WS_VISIBLE);
    return hDlg;
}

// Shows the dialog and gives the focus to the first tab stop, unless the procedure returned
// FALSE from WM_INITDIALOG having put the focus somewhere in the dialog itself.
void showDialog(HWND hDlg, Dialog &d) {
    HWND chosen = GetFocus();
    if (d.visible) ShowWindow(hDlg, SW_SHOWNORMAL);
    if (d.takeFirst && d.firstTab) {
        SetFocus(d.firstTab);
        // An edit field that gets the focus so has its text selected.
        if (SendMessage(d.firstTab, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessage(d.firstTab, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    } else if (chosen != d.prevFocus && isInside(hDlg, chosen))
        SetFocus(chosen);
}

int modalLoop(HWND hDlg, HWND hWndParent) {
    Dialog &d = dialogs()[hDlg];
    bool disabledOwner = hWndParent && IsWindowEnabled(hWndParent);
    if (disabledOwner) EnableWindow(hWndParent, FALSE);
    MSG msg{};
    bool quit = false;
    if (!d.ended) {
        showDialog(hDlg, d);
        // The loop also ends when the dialog's window is gone without EndDialog (a class
        // whose procedure is not DefDlgProc destroys it on Close), as Windows' does.
        while (!d.ended && IsWindow(hDlg)) {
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
    HWND prevFocus = d.prevFocus;
    if (disabledOwner) EnableWindow(hWndParent, TRUE);
    DestroyWindow(hDlg);
    dialogs().erase(hDlg);
    if (!prevFocus || IsWindow(prevFocus)) SetFocus(prevFocus);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

}  // namespace w16

using w16::Dialog;
using w16::dialogOf;

int FAR PASCAL DialogBoxParam(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                              FARPROC lpDialogFunc, LONG dwInitParam) {
    HWND hDlg = w16::createDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam,
                                  true, "DialogBox");
    return hDlg ? w16::modalLoop(hDlg, hWndParent) : -1;
}

int FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                         FARPROC lpDialogFunc) {
    return DialogBoxParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, 0);
}

HWND FAR PASCAL CreateDialogParam(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                  FARPROC lpDialogFunc, LONG dwInitParam) {
    HWND hDlg = w16::createDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam,
                                  false, "CreateDialog");
    if (hDlg) w16::showDialog(hDlg, w16::dialogs()[hDlg]);
    return hDlg;
}

HWND FAR PASCAL CreateDialog(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                             FARPROC lpDialogFunc) {
    return CreateDialogParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, 0);
}

// The dialog procedure first; what it leaves (returns FALSE for) is handled as Windows' dialogs
// handle it. The dialog class's procedure, and that of a program's class for dialogs.
LONG FAR PASCAL DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog *d = dialogOf(hDlg);
    if (!d) return DefWindowProc(hDlg, msg, wParam, lParam);
    // A dialog destroyed while it is open (a procedure's mistake) ends its modal loop.
    if (msg == WM_NCDESTROY) d->ended = true;
    if (d->proc)
        if (BOOL done = d->proc(hDlg, msg, wParam, lParam)) return done;
    switch (msg) {
        case WM_INITDIALOG:
            return d->proc ? FALSE : TRUE;  // without a procedure, the first tab stop
        case WM_CLOSE:
            // Close in the system menu cancels the dialog, as its Cancel button would.
            w16::command(hDlg, IDCANCEL);
            return 0;
        case DM_GETDEFID:
            return MAKELONG(d->defId, 0x534B);  // DC_HASDEFID in the high word
        case DM_SETDEFID:
            d->defId = wParam;
            return TRUE;
    }
    return DefWindowProc(hDlg, msg, wParam, lParam);
}

void FAR PASCAL EndDialog(HWND hDlg, int nResult) {
    Dialog *d = dialogOf(hDlg);
    if (!d) {
        w16::fault("EndDialog of " + std::to_string(hDlg) + ", which is no open dialog box");
        return;
    }
    d->ended = true;
    d->result = nResult;
    // A modeless dialog is only hidden: the program destroys it.
    if (!d->modal) ShowWindow(hDlg, SW_HIDE);
}

void FAR PASCAL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    if (!lpRect) return;
    w16::BaseUnits u = w16::dialogFont(hDlg);
    lpRect->left = static_cast<int16_t>(w16::pixelsX(lpRect->left, u));
    lpRect->right = static_cast<int16_t>(w16::pixelsX(lpRect->right, u));
    lpRect->top = static_cast<int16_t>(w16::pixelsY(lpRect->top, u));
    lpRect->bottom = static_cast<int16_t>(w16::pixelsY(lpRect->bottom, u));
}

LONG FAR PASCAL GetDialogBaseUnits(void) {
    w16::BaseUnits u = w16::systemBaseUnits();
    return MAKELONG(u.cx, u.cy);
}
