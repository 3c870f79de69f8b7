// The EDIT class: single- and multi-line edit controls. The text and the selection live here, in
// the program that owns the control (EditText); the session holds the text as the window's, so
// that GetWindowText and `win screen` see it, and the selection and the first line shown as facts.
// A multi-line control without ES_AUTOHSCROLL (or a horizontal scroll bar) wraps its words at its
// width; it tells the session where its lines begin, so that the screen breaks them there too.
// Cut, Copy and Paste go through the clipboard in CF_TEXT.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control_support.h"
#include "edit_text.h"
#include "far_pointer.h"
#include "font_units.h"

namespace w16 {

namespace {

struct Edit {
    EditText text;
    uint32_t style = 0;
    size_t firstLine = 0;  // of a multi-line control: the line at its top
    char passwordChar = 0;
    int scrollX = 0;        // pixels its text is scrolled to the left (ES_AUTOHSCROLL)
    bool dragging = false;  // the left button went down in the control and is held
    bool softBreaks = false;  // EM_FMTLINES: its text is read with CR CR LF at soft breaks
};

// A std::map, because editProc keeps a reference to its Edit across calls to the parent: adding or
// removing another control's entry does not move it.
std::map<HWND, Edit> &edits() {
    static std::map<HWND, Edit> m;
    return m;
}

bool multi(const Edit &e) {
    return (e.style & ES_MULTILINE) != 0;
}

bool bordered(HWND h) {
    return controlInfo(h) && (controlInfo(h)->style & WS_BORDER);
}

// Where the text lies in the control, as the screen draws it: inside the border, a pixel in, and
// a further pixel from the left; a vertical scroll bar of 17 takes the right.
constexpr int kScrollBarWidth = 17;
int textLeft(HWND h) {
    return (bordered(h) ? 1 : 0) + 2;
}
int textTop(HWND h) {
    return (bordered(h) ? 1 : 0) + 1;
}
int textWidth(HWND h, const Edit &e) {
    int w = windowSize(h).cx - 2 * (bordered(h) ? 1 : 0) - 3;
    if (multi(e) && (e.style & WS_VSCROLL)) w -= kScrollBarWidth;
    return std::max(1, w);
}

int averageAdvance(unsigned char ch) {
    return ch < 0x20 ? 0 : 6;
}

// The control's font measures its text: the system font by its own advances, a dialog's font by
// its average width (the library knows no other font's advances).
void layOut(HWND h, Edit &e) {
    BaseUnits f = controlFont(h);
    bool system = f == systemBaseUnits();
    bool wrap = multi(e) && !(e.style & (ES_AUTOHSCROLL | WS_HSCROLL));
    e.text.setWrap(wrap ? textWidth(h, e) : 0, system ? systemAdvance : averageAdvance,
                   8 * std::max(1, f.cx));
}

// Lines a multi-line control shows: its height in lines of its font, at least one.
size_t pageLines(HWND h) {
    // With a border two pixels come off: a height of 50 and a font height of 16 give 48 / 16 = 3
    // lines. The inner max keeps a font height of 0 from dividing by zero.
    int height =
        windowSize(h).cy - ((controlInfo(h) && (controlInfo(h)->style & WS_BORDER)) ? 2 : 0);
    return static_cast<size_t>(std::max(1, height / std::max(1, controlFont(h).cy)));
}

// Scrolls the control so that the caret is shown: a multi-line control to the caret's line,
// one with ES_AUTOHSCROLL sideways, by a third of its width past the caret.
void showCaret(HWND h, Edit &e) {
    if ((e.style & ES_AUTOHSCROLL) && !e.text.wraps()) {
        int x = e.text.xOf(e.text.caret()), w = textWidth(h, e);
        if (x < e.scrollX) e.scrollX = std::max(0, x - w / 3);
        if (x >= e.scrollX + w) e.scrollX = x - w + w / 3;
    }
    if (!multi(e)) return;
    size_t line = e.text.lineOf(e.text.caret()), page = pageLines(h);
    if (line < e.firstLine) e.firstLine = line;
    if (line >= e.firstLine + page) e.firstLine = line - page + 1;
}

// Takes a signed line, so that callers may pass one before the start or past the end: with 10
// lines, -3 becomes 0 and 10 becomes 9.
void scrollTo(HWND h, Edit &e, long first) {
    long last = static_cast<long>(e.text.lineCount()) - 1;
    e.firstLine = static_cast<size_t>(std::clamp<long>(first, 0, std::max(0L, last)));
}

// What `win screen` shows and GetWindowText reads.
void publish(HWND h, Edit &e, bool textChanged) {
    if (textChanged) Task::get().call(wire::SetWindowText{h, e.text.text()});
    wire::WindowFacts facts;
    if (e.text.wraps() && textChanged) {
        std::vector<int32_t> starts;
        for (size_t s : e.text.lineStarts()) starts.push_back(static_cast<int32_t>(s));
        facts.lineStarts.set(std::move(starts));
    }
    facts.editSelection.set(
        {static_cast<int32_t>(e.text.start()), static_cast<int32_t>(e.text.end())});
    if (e.style & ES_AUTOHSCROLL) facts.textScroll.set(e.scrollX);
    if (multi(e)) {
        facts.firstLine.set(static_cast<int32_t>(e.firstLine));
        facts.lines.set(static_cast<int32_t>(e.text.lineCount()));
    }
    tellFacts(h, facts);
    if (multi(e)) {
        if (e.style & WS_VSCROLL) {
            SetScrollRange(h, SB_VERT, 0, static_cast<int>(e.text.lineCount() - 1), FALSE);
            SetScrollPos(h, SB_VERT, static_cast<int>(e.firstLine), FALSE);
        }
    }
}

// After a change the user made: EN_UPDATE before it is shown, EN_CHANGE after.
void changed(HWND h, Edit &e) {
    // Before publish, which sends firstLine: the other way round the facts would show the old top
    // line.
    showCaret(h, e);
    publish(h, e, true);
    notifyParent(h, EN_UPDATE);
    notifyParent(h, EN_CHANGE);
}

void typeText(HWND h, Edit &e, std::string s, bool typing = false) {
    for (char &ch : s) {
        if (e.style & ES_UPPERCASE)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (e.style & ES_LOWERCASE)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    size_t before = e.text.text().size();
    bool fitted = e.text.replace(s, typing);
    if (e.text.text().size() != before || fitted) changed(h, e);
    if (!fitted) notifyParent(h, EN_MAXTEXT);
}

void onChar(HWND h, Edit &e, WPARAM ch) {
    // With Alt held a key types nothing (its character is the menu's, or Alt+Backspace's undo).
    if (GetKeyState(VK_MENU) < 0) return;
    switch (ch) {
        case VK_BACK:
            if (e.text.erase(false)) changed(h, e);
            return;
        case VK_RETURN:
            if (multi(e)) typeText(h, e, "\r\n", true);
            return;
        case VK_TAB:
            if (multi(e)) typeText(h, e, "\t", true);
            return;
    }
    if (ch >= 0x20 && ch < 0x100) typeText(h, e, std::string(1, static_cast<char>(ch)), true);
}

void onKey(HWND h, Edit &e, WPARAM vk) {
    bool shift = shiftDown(), ctrl = ctrlDown();
    auto page = static_cast<int>(pageLines(h));
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT: {
            int by = vk == VK_LEFT ? -1 : 1;
            ctrl ? e.text.moveWord(by, shift) : e.text.moveChar(by, shift);
            break;
        }
        case VK_UP:
        case VK_DOWN:
            if (multi(e))
                e.text.moveLine(vk == VK_UP ? -1 : 1, shift);
            else
                e.text.moveChar(vk == VK_UP ? -1 : 1, shift);
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (!multi(e)) return;
            // A page moves the text and the caret alike.
            scrollTo(h, e, static_cast<long>(e.firstLine) + (vk == VK_PRIOR ? -page : page));
            e.text.moveLine(vk == VK_PRIOR ? -page : page, shift);
            break;
        case VK_HOME:
            ctrl ? e.text.textStart(shift) : e.text.home(shift);
            break;
        case VK_END:
            ctrl ? e.text.textEnd(shift) : e.text.endOfLine(shift);
            break;
        case VK_DELETE:
            // Shift+Del cuts the selection.
            if (shift) {
                SendMessage(h, WM_CUT, 0, 0);
            } else if (e.text.erase(true)) {
                changed(h, e);
            }
            return;
        case VK_INSERT:
            // Ctrl+Ins copies, Shift+Ins pastes.
            if (ctrl) SendMessage(h, WM_COPY, 0, 0);
            if (shift) SendMessage(h, WM_PASTE, 0, 0);
            return;
        default:
            return;
    }
    showCaret(h, e);
    publish(h, e, false);
}

// EM_LINESCROLL, EM_SCROLL and the control's own scroll bar.
void scrollBy(HWND h, Edit &e, WPARAM code, int thumb) {
    long page = static_cast<long>(pageLines(h)), first = static_cast<long>(e.firstLine);
    switch (code) {
        case SB_LINEUP:
            first -= 1;
            break;
        case SB_LINEDOWN:
            first += 1;
            break;
        case SB_PAGEUP:
            first -= page;
            break;
        case SB_PAGEDOWN:
            first += page;
            break;
        case SB_TOP:
            first = 0;
            break;
        case SB_BOTTOM:
            first = static_cast<long>(e.text.lineCount());
            break;
        case SB_THUMBPOSITION:
            first = thumb;
            break;
        default:
            return;
    }
    scrollTo(h, e, first);
    publish(h, e, false);
}

// The selection onto the clipboard as CF_TEXT; false when nothing is selected or the clipboard
// cannot be had.
bool copySelection(HWND h, const Edit &e) {
    std::string s = e.text.selected();
    if (s.empty() || e.passwordChar) return false;
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(s.size() + 1));
    if (!block) return false;
    if (auto *p = static_cast<char *>(GlobalLock(block))) {
        std::copy(s.begin(), s.end(), p);
        p[s.size()] = '\0';
        GlobalUnlock(block);
    }
    if (!OpenClipboard(h)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return true;
}

// The clipboard's CF_TEXT, up to its terminator (or its block's end); nothing without it.
std::optional<std::string> clipboardText(HWND h) {
    if (!OpenClipboard(h)) return std::nullopt;
    std::optional<std::string> s;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const auto *p = static_cast<const char *>(GlobalLock(block))) {
            DWORD size = GlobalSize(block);
            s = std::string(p, std::find(p, p + size, '\0'));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return s;
}

// The character a point of the control (its client coordinates) falls on.
size_t positionAt(HWND h, const Edit &e, LPARAM lParam) {
    int x = static_cast<int16_t>(LOWORD(lParam)) - textLeft(h) + e.scrollX;
    int y = static_cast<int16_t>(HIWORD(lParam)) - textTop(h);
    size_t line = multi(e) ? e.firstLine : 0;
    if (multi(e) && y > 0) line += static_cast<size_t>(y / std::max(1, controlFont(h).cy));
    if (multi(e) && y < 0 && line > 0) line -= 1;
    return e.text.positionAt(std::min(line, e.text.lineCount() - 1), x);
}

LONG mouseMessage(HWND h, Edit &e, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(h);
            e.text.moveTo(positionAt(h, e, lParam), (wParam & MK_SHIFT) != 0);
            e.dragging = true;
            break;
        case WM_MOUSEMOVE:
            if (!e.dragging || !(wParam & MK_LBUTTON)) return 0;
            e.text.moveTo(positionAt(h, e, lParam), true);
            break;
        case WM_LBUTTONUP:
            e.dragging = false;
            return 0;
        case WM_LBUTTONDBLCLK:
            e.text.selectWord(positionAt(h, e, lParam));
            break;
    }
    showCaret(h, e);
    publish(h, e, false);
    return 0;
}

LONG clipboardMessage(HWND h, Edit &e, UINT msg) {
    switch (msg) {
        case WM_COPY:
            copySelection(h, e);
            return 0;
        case WM_CUT:
            if (copySelection(h, e) && e.text.erase(true)) changed(h, e);
            return 0;
        case WM_CLEAR:
            if (e.text.start() != e.text.end() && e.text.erase(true)) changed(h, e);
            return 0;
        case WM_PASTE:
            if (auto s = clipboardText(h)) typeText(h, e, *s);
            return 0;
        case WM_UNDO:
            if (!e.text.undo()) return FALSE;
            changed(h, e);
            return TRUE;
    }
    return 0;
}

LONG lineMessage(Edit &e, UINT msg, WPARAM wParam, LPARAM lParam) {
    // As a signed 16-bit value 0xFFFF is -1, which EM_LINEINDEX, EM_LINEFROMCHAR and EM_LINELENGTH
    // treat as the caret's line or the selection. Where n is cast back to WORD, an index such as
    // 40000 stays 40000.
    auto n = static_cast<int16_t>(wParam);
    size_t lines = e.text.lineCount();
    switch (msg) {
        case EM_GETLINECOUNT:
            return static_cast<LONG>(lines);
        case EM_LINEINDEX:
            if (n == -1) return static_cast<LONG>(e.text.lineStart(e.text.lineOf(e.text.caret())));
            return n < 0 || static_cast<size_t>(n) >= lines
                       ? -1
                       : static_cast<LONG>(e.text.lineStart(n));
        case EM_LINEFROMCHAR:
            return static_cast<LONG>(
                e.text.lineOf(n == -1 ? e.text.start() : static_cast<WORD>(n)));
        case EM_LINELENGTH:
            if (n == -1) {
                // The characters of the selection's lines that are not selected.
                size_t a = e.text.lineOf(e.text.start()), b = e.text.lineOf(e.text.end());
                // For one line of 6 characters starting at 0, with 2 to 4 selected: 2 - 0 in front
                // and 0 + 6 - 4 behind, so 4.
                return static_cast<LONG>(e.text.start() - e.text.lineStart(a) +
                                         e.text.lineStart(b) + e.text.lineLength(b) - e.text.end());
            }
            return static_cast<LONG>(e.text.lineLength(e.text.lineOf(static_cast<WORD>(n))));
        case EM_GETLINE: {
            // The buffer's first word is its size; the line is copied without a terminator.
            auto *buf = static_cast<char *>(farPointer(lParam));
            size_t line = multi(e) ? static_cast<WORD>(n) : 0;
            if (!buf || line >= lines) return 0;
            // Read low byte first, and before the copy, which overwrites these two bytes.
            WORD size =
                static_cast<WORD>(static_cast<uint8_t>(buf[0]) | static_cast<uint8_t>(buf[1]) << 8);
            std::string s = e.text.line(line).substr(0, size);
            std::copy(s.begin(), s.end(), buf);
            return static_cast<LONG>(s.size());
        }
    }
    return 0;
}

LONG editMessage(HWND h, Edit &e, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_GETSEL:
            return MAKELONG(e.text.start(), e.text.end());
        case EM_SETSEL: {
            WORD from = LOWORD(lParam), to = HIWORD(lParam);
            if (from == 0xFFFF)  // no selection: the caret stays where it is
                e.text.select(e.text.caret(), e.text.caret());
            else
                e.text.select(from, to == 0xFFFF ? e.text.text().size() : to);
            showCaret(h, e);
            publish(h, e, false);
            return TRUE;
        }
        case EM_REPLACESEL:
            typeText(h, e, text(farString(lParam)));
            return 0;
        case EM_LIMITTEXT:
            e.text.setLimit(wParam ? wParam : 0xFFFF);
            return 0;
        case EM_GETMODIFY:
            return e.text.modified();
        case EM_SETMODIFY:
            e.text.setModified(wParam != 0);
            return 0;
        case EM_CANUNDO:
            return e.text.canUndo();
        case EM_UNDO:
            if (!e.text.undo()) return FALSE;
            changed(h, e);
            return TRUE;
        case EM_EMPTYUNDOBUFFER:
            e.text.emptyUndo();
            return 0;
        case EM_FMTLINES:
            e.softBreaks = multi(e) && wParam != 0;
            return wParam != 0;
        case EM_SETPASSWORDCHAR:
            if (!multi(e)) {
                e.passwordChar = static_cast<char>(wParam);
                tellFact(h, &wire::WindowFacts::password, static_cast<char>(wParam));
            }
            return 0;
        case EM_LINESCROLL:
            // lParam's low word: lines to scroll down (up when negative).
            if (!multi(e)) return FALSE;
            scrollTo(h, e, static_cast<long>(e.firstLine) + static_cast<int16_t>(LOWORD(lParam)));
            publish(h, e, false);
            return TRUE;
        case EM_SCROLL:
            scrollBy(h, e, wParam, 0);
            return TRUE;
        case EM_GETRECT:
            if (auto *r = static_cast<RECT *>(farPointer(lParam))) {
                Size s = windowSize(h);
                *r = RECT{0, 0, static_cast<int16_t>(s.cx), static_cast<int16_t>(s.cy)};
            }
            return 0;
    }
    return lineMessage(e, msg, wParam, lParam);
}

}  // namespace

LONG editProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = edits().find(h);
    if (msg == WM_CREATE) {
        const auto *i = controlInfo(h);
        Edit e{EditText((i ? i->style : 0) & ES_MULTILINE), i ? i->style : 0};
        e.text.set(i ? i->title : "");
        if (e.style & ES_PASSWORD && !multi(e)) {
            e.passwordChar = '*';
            tellFact(h, &wire::WindowFacts::password, '*');
        }
        // The session's text is what the control holds (one line, for a single-line control).
        bool cut = i && e.text.text() != i->title;
        Edit &kept = edits()[h] = std::move(e);
        layOut(h, kept);
        publish(h, kept, cut || kept.text.wraps());
        return 0;
    }
    if (it == edits().end()) return DefWindowProc(h, msg, wParam, lParam);
    Edit &e = it->second;
    switch (msg) {
        case WM_DESTROY:
            edits().erase(it);
            forgetControl(h);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT:
            e.text.set(text(farString(lParam)));
            e.firstLine = 0;
            e.scrollX = 0;
            publish(h, e, true);
            if (!multi(e)) notifyParent(h, EN_CHANGE);
            return TRUE;
        case WM_GETTEXT:
            return copyText(e.softBreaks ? e.text.withSoftBreaks() : e.text.text(),
                            static_cast<LPSTR>(farPointer(lParam)), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LONG>(e.softBreaks ? e.text.withSoftBreaks().size()
                                                  : e.text.text().size());
        case WM_CHAR:
            onChar(h, e, wParam);
            return 0;
        case WM_KEYDOWN:
            onKey(h, e, wParam);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+Backspace undoes; other keys with Alt are the menu's.
            if (wParam == VK_BACK) {
                SendMessage(h, WM_UNDO, 0, 0);
                return 0;
            }
            break;
        case WM_VSCROLL:
            // The control's own scroll bar: the parent hears of it first.
            if (wParam != SB_ENDSCROLL) notifyParent(h, EN_VSCROLL);
            scrollBy(h, e, wParam, static_cast<int16_t>(LOWORD(lParam)));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            return mouseMessage(h, e, msg, wParam, lParam);
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_CLEAR:
        case WM_UNDO:
            return clipboardMessage(h, e, msg);
        case WM_SETFOCUS:
            notifyParent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(h, EN_KILLFOCUS);
            return 0;
    }
    if (msg >= WM_USER && msg <= EM_EMPTYUNDOBUFFER) return editMessage(h, e, msg, wParam, lParam);
    return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace w16
