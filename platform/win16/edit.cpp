// The EDIT class: single- and multi-line edit controls. The text and the selection live here, in
// the program that owns the control (EditText); the session holds the text as the window's, so
// that GetWindowText and `win screen` see it, and the selection and the first line shown as facts.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "control_support.h"
#include "edit_text.h"
#include "far_pointer.h"

namespace w16 {

namespace {

struct Edit {
    EditText text;
    // Copied from the control at WM_CREATE; the code here does not refresh it later.
    uint32_t style = 0;
    size_t firstLine = 0;  // of a multi-line control: the line at its top
    char passwordChar = 0;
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

// Lines a multi-line control shows: its height in lines of its font, at least one.
size_t pageLines(HWND h) {
    // With a border two pixels come off: a height of 50 and a font height of 16 give 48 / 16 = 3
    // lines. The inner max keeps a font height of 0 from dividing by zero.
    int height =
        windowSize(h).cy - ((controlInfo(h) && (controlInfo(h)->style & WS_BORDER)) ? 2 : 0);
    return static_cast<size_t>(std::max(1, height / std::max(1, controlFont(h).cy)));
}

// Scrolls a multi-line control so that the caret's line is shown.
void showCaret(HWND h, Edit &e) {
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
    // Skipped when the caret moves or the view scrolls, where only the facts change.
    if (textChanged) Task::get().call(wire::SetWindowText{h, e.text.text()});
    wire::WindowFacts facts;
    facts.editSelection.set(
        {static_cast<int32_t>(e.text.start()), static_cast<int32_t>(e.text.end())});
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

// Typed characters and EM_REPLACESEL both come through here, so the case styles and the limit hold
// for both. s is taken by value because the folding writes into it.
void typeText(HWND h, Edit &e, std::string s) {
    for (char &ch : s) {
        if (e.style & ES_UPPERCASE)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (e.style & ES_LOWERCASE)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    size_t before = e.text.text().size();
    bool fitted = e.text.replace(s);
    // Text that did not all fit may still have gone in partly, which shows in the size; the parent
    // then gets EN_UPDATE and EN_CHANGE before EN_MAXTEXT.
    if (e.text.text().size() != before || fitted) changed(h, e);
    if (!fitted) notifyParent(h, EN_MAXTEXT);
}

// Backspace, Enter and Tab arrive as the characters 8, 13 and 9, which equal their key codes. A
// single-line control ignores Enter and Tab; other characters below 0x20 or above 0xFF are
// dropped.
void onChar(HWND h, Edit &e, WPARAM ch) {
    switch (ch) {
        case VK_BACK:
            if (e.text.erase(false)) changed(h, e);
            return;
        case VK_RETURN:
            if (multi(e)) typeText(h, e, "\r\n");
            return;
        case VK_TAB:
            if (multi(e)) typeText(h, e, "\t");
            return;
    }
    if (ch >= 0x20 && ch < 0x100) typeText(h, e, std::string(1, static_cast<char>(ch)));
}

// Keys that only move the caret end at the bottom, where it is scrolled into view and published
// without the text. Delete returns early, since changed does both itself and also tells the
// parent.
void onKey(HWND h, Edit &e, WPARAM vk) {
    bool shift = shiftDown(), ctrl = ctrlDown();
    auto page = static_cast<int>(pageLines(h));
    switch (vk) {
        case VK_LEFT:
            e.text.moveChar(-1, shift);
            break;
        case VK_RIGHT:
            e.text.moveChar(1, shift);
            break;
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
            if (e.text.erase(true)) changed(h, e);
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
            // Both ends are 16-bit; 0xFFFF as the end means the end of the text, so 0 and 0xFFFF
            // select everything.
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
            // A limit of 0 asks for the largest one, 0xFFFF.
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
        case EM_SETPASSWORDCHAR:
            if (!multi(e)) {
                e.passwordChar = static_cast<char>(wParam);
                tellFact(h, &wire::WindowFacts::password, static_cast<char>(wParam));
            }
            return 0;
        case EM_LINESCROLL:
            // lParam's low word: lines to scroll down (up when negative).
            if (!multi(e)) return FALSE;
            // The cast keeps the sign: a low word of 0xFFFF is -1, one line up.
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

// The entry in edits() lasts from WM_CREATE to WM_DESTROY; a message outside that time goes to
// DefWindowProc.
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
        // kept refers to the entry in the map; e is moved from here and must not be used
        // afterwards. With cut, publish sends the text back only when EditText holds something
        // other than the title.
        Edit &kept = edits()[h] = std::move(e);
        publish(h, kept, cut);
        return 0;
    }
    if (it == edits().end()) return DefWindowProc(h, msg, wParam, lParam);
    Edit &e = it->second;
    switch (msg) {
        case WM_DESTROY:
            // Ends the life of both it and e, so nothing after this line may touch them.
            edits().erase(it);
            forgetControl(h);
            return 0;
        case WM_GETDLGCODE:
            // For IsDialogMessage: arrows and characters stay with the control instead of moving
            // the focus or acting as mnemonics, and DLGC_HASSETSEL gets the text selected when the
            // keyboard brings the focus. Without DLGC_WANTALLKEYS or DLGC_WANTTAB, the dialog
            // keeps Enter, Escape and Tab.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT:
            e.text.set(text(farString(lParam)));
            // The old top line may not exist in the new text.
            e.firstLine = 0;
            publish(h, e, true);
            if (!multi(e)) notifyParent(h, EN_CHANGE);
            return TRUE;
        case WM_GETTEXT:
            return copyText(e.text.text(), static_cast<LPSTR>(farPointer(lParam)), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LONG>(e.text.text().size());
        case WM_CHAR:
            onChar(h, e, wParam);
            return 0;
        case WM_KEYDOWN:
            onKey(h, e, wParam);
            return 0;
        case WM_VSCROLL:
            // The control's own scroll bar: the parent hears of it first.
            if (wParam != SB_ENDSCROLL) notifyParent(h, EN_VSCROLL);
            scrollBy(h, e, wParam, static_cast<int16_t>(LOWORD(lParam)));
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(h);
            return 0;
        case WM_SETFOCUS:
            notifyParent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(h, EN_KILLFOCUS);
            return 0;
    }
    // Within this range editMessage has the last word: a message it does not know returns 0
    // without reaching DefWindowProc.
    if (msg >= WM_USER && msg <= EM_EMPTYUNDOBUFFER) return editMessage(h, e, msg, wParam, lParam);
    return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace w16
