// The library's own window classes (buttons, static texts) and the message box, and what every
// control class shares.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control_support.h"

using w16::Task;
using w16::tellFact;
using w16::tellFacts;

namespace {
std::map<HWND, int> &checks() {
    static std::map<HWND, int> m;
    return m;
}

// Results of open message boxes, by the box's window.
std::map<HWND, int> &boxResults() {
    static std::map<HWND, int> m;
    return m;
}

std::map<HWND, std::pair<int, int>> &boxKeys() {  // default button, cancel button
    static std::map<HWND, std::pair<int, int>> m;
    return m;
}
}  // namespace

namespace w16 {

// What a control is (its style, parent and id) does not change: asked of the session once.
namespace {
std::map<HWND, wire::WindowInfo::Reply> &infos() {
    static std::map<HWND, wire::WindowInfo::Reply> m;
    return m;
}
}  // namespace

const wire::WindowInfo::Reply *controlInfo(HWND hWnd) {
    auto it = infos().find(hWnd);
    if (it != infos().end()) return &it->second;
    auto i = Task::get().call(wire::WindowInfo{{hWnd}});
    if (!i || !i->exists) return nullptr;
    return &(infos()[hWnd] = *i);
}

void forgetControl(HWND hWnd) {
    infos().erase(hWnd);
}

void tellFacts(HWND h, const wire::WindowFacts &facts) {
    Task::get().call(wire::SetWindowFacts{h, facts});
}

void notifyParent(HWND hCtl, WORD code) {
    const auto *i = controlInfo(hCtl);
    if (i && i->parent) SendMessage(i->parent, WM_COMMAND, i->id, MAKELONG(hCtl, code));
}

BaseUnits controlFont(HWND hCtl) {
    const auto *i = controlInfo(hCtl);
    return dialogFont(i ? i->parent : 0);
}

bool shiftDown() {
    return GetKeyState(VK_SHIFT) < 0;
}
bool ctrlDown() {
    return GetKeyState(VK_CONTROL) < 0;
}

namespace {
bool hasCheck(uint32_t kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

void setCheck(HWND hWnd, int check) {
    if (checks()[hWnd] == check) return;
    checks()[hWnd] = check;
    tellFact(hWnd, &wire::WindowFacts::check, static_cast<int16_t>(check));
}

// A click, by the mouse or by Space: an automatic check box turns its mark over (a three-state
// one goes round its three), an automatic radio button is checked and the rest of its group
// cleared, and the parent hears of it.
void click(HWND hWnd, const wire::WindowInfo::Reply &i) {
    uint32_t kind = i.style & 0x0F;
    if (kind == BS_GROUPBOX) return;
    if (kind == BS_AUTOCHECKBOX) setCheck(hWnd, !checks()[hWnd]);
    if (kind == BS_AUTO3STATE) setCheck(hWnd, (checks()[hWnd] + 1) % 3);
    if (kind == BS_AUTORADIOBUTTON) {
        setCheck(hWnd, 1);
        checkRadioInGroup(hWnd);
    }
    if (i.parent) SendMessage(i.parent, WM_COMMAND, i.id, MAKELONG(hWnd, BN_CLICKED));
}

LONG buttonDlgCode(uint32_t kind) {
    switch (kind) {
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
    }
    return DLGC_BUTTON;
}
}  // namespace

// Push and default push buttons, check boxes, radio buttons and group boxes (the low four bits
// of the style).
LONG buttonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto *i = controlInfo(hWnd);
    uint32_t kind = i ? i->style & 0x0F : 0;
    switch (msg) {
        case WM_GETDLGCODE:
            return buttonDlgCode(kind);
        case WM_CREATE:
            if (hasCheck(kind)) tellFact(hWnd, &wire::WindowFacts::check, int16_t{0});
            return 0;
        case WM_LBUTTONDOWN:
            // A button takes the focus when it is pressed; a group box is only a frame.
            if (kind != BS_GROUPBOX) SetFocus(hWnd);
            return 0;
        case WM_LBUTTONUP:
            if (i) click(hWnd, *i);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && i) click(hWnd, *i);
            return 0;
        case BM_SETCHECK:
            if (!hasCheck(kind)) return 0;
            setCheck(hWnd, wParam);
            return 0;
        case BM_GETCHECK:
            return hasCheck(kind) ? checks()[hWnd] : 0;
        case WM_DESTROY:
            checks().erase(hWnd);
            forgetControl(hWnd);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Static texts (left, centred, right, simple), icons, and filled or framed rectangles. A static
// icon's text names the icon resource it shows (a name, or "#n" for an ordinal).
LONG staticProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    if (msg == WM_CREATE) {
        auto i = Task::get().call(wire::WindowInfo{{hWnd}});
        if (i && (i->style & 0x0F) == SS_ICON) {
            auto icon = Task::get().resources().groupIcon(ResName(i->title));
            if (!icon) {
                Task::get().logFault("static icon '" + i->title +
                                     "': the program has no icon resource of that name");
                tellFact(hWnd, &wire::WindowFacts::icon, std::string("none"));
                return 0;
            }
            tellFact(hWnd, &wire::WindowFacts::icon,
                     icon->name + " (" + std::to_string(icon->width) + "x" +
                         std::to_string(icon->height) + ", " + std::to_string(icon->colors) +
                         " colours)");
        }
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// The message box's window: a button ends it with the button's id; Enter chooses the default
// button, Escape the cancelling one. A dialog that DialogBox made has a procedure of its own.
LONG dialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (isDialogBox(hWnd)) return DefDlgProc(hWnd, msg, wParam, lParam);
    switch (msg) {
        case WM_COMMAND:
            if (boxResults().count(hWnd)) boxResults()[hWnd] = wParam;
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE && boxKeys().count(hWnd) && boxKeys()[hWnd].second) {
                boxResults()[hWnd] = boxKeys()[hWnd].second;
                return 0;
            }
            break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace w16

namespace {

struct BoxButton {
    int id;
    const char *text;
};

// The buttons a message box's type asks for, in order.
std::vector<BoxButton> boxButtons(WORD type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

// The icon a message box's type asks for, "none" without one.
const char *boxIcon(WORD type) {
    switch (type & 0xF0) {
        case MB_ICONHAND:
            return "hand";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONEXCLAMATION:
            return "exclamation";
        case MB_ICONASTERISK:
            return "asterisk";
    }
    return "none";
}

// Tells the session what the box shows: its text, icon, modality and buttons.
void tellBoxFacts(HWND box, LPCSTR text, WORD type, const std::vector<BoxButton> &buttons) {
    wire::WindowFacts facts;
    facts.kind.set(wire::WindowKind::MessageBox);
    facts.text.set(text ? text : "");
    facts.icon.set(boxIcon(type));
    facts.modal.set((type & MB_SYSTEMMODAL) ? wire::Modality::System
                    : (type & MB_TASKMODAL) ? wire::Modality::Task
                                            : wire::Modality::Application);
    std::vector<std::string> names;
    for (auto &b : buttons) names.emplace_back(b.text);
    facts.buttons.set(std::move(names));
    tellFacts(box, facts);
}

// The box's own message loop, until one of its buttons ends it (its result) or WM_QUIT comes
// (0, *quit set, msg holding the WM_QUIT). Enter and Escape choose the default and the cancel
// button.
int runBox(HWND box, MSG &msg, bool *quit) {
    int result = 0;
    while (!(result = boxResults()[box])) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            *quit = true;
            break;
        }
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_RETURN) {
                boxResults()[box] = boxKeys()[box].first;
                continue;
            }
            if (msg.wParam == VK_ESCAPE && boxKeys()[box].second) {
                boxResults()[box] = boxKeys()[box].second;
                continue;
            }
        }
        if (msg.message == WM_CHAR || msg.message == WM_KEYUP) continue;
        DispatchMessage(&msg);
    }
    return result;
}

}  // namespace

int FAR PASCAL MessageBox(HWND owner, LPCSTR text, LPCSTR caption, WORD type) {
    std::vector<BoxButton> buttons = boxButtons(type);
    size_t def = ((type >> 8) & 0x0F) < buttons.size() ? ((type >> 8) & 0x0F) : 0;
    int cancel = 0;
    for (auto &b : buttons)
        if (b.id == IDCANCEL) cancel = IDCANCEL;
    if (buttons.size() == 1) cancel = buttons[0].id;

    // Without a caption of its own, a message box is titled as Windows titles it.
    HWND box = CreateWindow("#32770", caption ? caption : "Error",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 120, 120, 400, 120,
                            owner, 0, Task::get().hello().hInstance, nullptr);
    if (!box) return 0;
    tellBoxFacts(box, text, type, buttons);
    CreateWindow("STATIC", text ? text : "", WS_CHILD | WS_VISIBLE | SS_LEFT, 16, 16, 360, 40, box,
                 static_cast<HMENU>(0xFFFF), 0, nullptr);
    HWND defButton = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        HWND b = CreateWindow(
            "BUTTON", buttons[i].text,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
            static_cast<int>(16 + 90 * i), 70, 80, 24, box, static_cast<HMENU>(buttons[i].id), 0,
            nullptr);
        if (i == def) defButton = b;
    }
    boxResults()[box] = 0;
    boxKeys()[box] = {buttons[def].id, cancel};
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    HWND prevFocus = SetFocus(defButton);
    ShowWindow(box, SW_SHOWNORMAL);
    SetFocus(defButton);

    MSG msg;
    bool quit = false;
    int result = runBox(box, msg, &quit);
    boxResults().erase(box);
    boxKeys().erase(box);
    if (disabled) EnableWindow(owner, TRUE);
    DestroyWindow(box);
    SetFocus(prevFocus);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}
