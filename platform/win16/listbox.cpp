// The LISTBOX class: sorted and unsorted lists, single and multiple selection, the keyboard and
// the mouse, LBN_ notifications (with LBS_NOTIFY). The items live here, in the program that owns
// the list (ListModel); the session holds them as facts for `win screen`.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "control_support.h"
#include "far_pointer.h"
#include "list_model.h"

namespace w16 {

namespace {

// A list's items together with the window style as it was at WM_CREATE, which the later messages
// go by.
struct ListBox {
    ListModel list;
    uint32_t style = 0;
};

// The lists by window: listBoxProc adds an entry at WM_CREATE and erases it at WM_DESTROY. A
// std::map keeps references to its entries valid while other lists are added or removed, and the
// handlers hold such a reference across calls that can send messages.
std::map<HWND, ListBox> &lists() {
    static std::map<HWND, ListBox> m;
    return m;
}

// Without strings, an item is just the 32-bit value that the program gave; this decides how
// LB_ADDSTRING and LB_GETTEXT read lParam.
bool hasStrings(uint32_t style) {
    return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
}

int itemHeight(HWND h) {
    // At least 1, because pageItems and onClick divide by it.
    return std::max(1, controlFont(h).cy);
}

int pageItems(HWND h, uint32_t style) {
    // The border takes one pixel at the top and one at the bottom. A bordered window 102 high with
    // items of 16 shows 100 / 16 = 6 whole items.
    int height = windowSize(h).cy - ((style & WS_BORDER) ? 2 : 0);
    return std::max(1, height / itemHeight(h));
}

void selChange(HWND h, const ListBox &b) {
    if (b.style & LBS_NOTIFY) notifyParent(h, LBN_SELCHANGE);
}

// The arrows, the page keys, Home and End: a single-selection list selects the item they reach,
// a multiple-selection one moves its caret there.
void onKey(HWND h, ListBox &b, WPARAM vk) {
    ListModel &l = b.list;
    if (!l.count()) return;
    // In a single-selection list with nothing selected, from is kErr here, and the moves below are
    // then replaced by a fresh start.
    int page = pageItems(h, b.style), from = l.multiple() ? l.caret() : l.current();
    int to = from;
    switch (vk) {
        case VK_UP:
            to = from - 1;
            break;
        case VK_DOWN:
            to = from + 1;
            break;
        case VK_PRIOR:
            // One less than a page, so that one item of the old page stays in view: with a page of
            // 5, item 10 leads to 6.
            to = from - (page - 1);
            break;
        case VK_NEXT:
            to = from + (page - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = l.count() - 1;
            break;
        default:
            return;
    }
    // With nothing selected, the first key selects the caret item.
    if (from == ListModel::kErr) to = vk == VK_END ? l.count() - 1 : vk == VK_HOME ? 0 : l.caret();
    // The moves above may run off either end: VK_UP from item 0 gives -1, which comes back to 0.
    to = std::clamp(to, 0, l.count() - 1);
    if (l.multiple()) {
        l.setCaret(to);
    } else {
        // A key that leads nowhere new, as VK_DOWN on the last item, neither scrolls nor notifies
        // the parent.
        if (to == from) return;
        l.setCurrent(to);
    }
    l.show(to, page);
    tellList(h, l);
    // In a multiple-selection list the key moved only the caret, so the selection is the same and
    // LBN_SELCHANGE would be untrue.
    if (!l.multiple()) selChange(h, b);
}

// A character: Space turns the caret item of a multiple-selection list over; any other goes to
// the next item that begins with it.
void onChar(HWND h, ListBox &b, WPARAM ch) {
    ListModel &l = b.list;
    // Leaves out control characters such as Tab, Enter and Backspace, and values that do not fit
    // the one byte searched for.
    if (ch < 0x20 || ch > 0xFF || !l.count()) return;
    if (ch == ' ' && l.multiple()) {
        l.setSelected(l.caret(), !l.selected(l.caret()));
    } else {
        int from = l.multiple() ? l.caret() : l.current();
        // The search starts after the present item, so typing the same letter again steps through
        // the items that begin with it. With nothing selected, from is -1 and the search starts at
        // item 0.
        int to = l.find(from, std::string(1, static_cast<char>(ch)));
        if (to == ListModel::kErr || to == from) return;
        // The cast gives both branches the type void, as setCaret returns nothing and setCurrent
        // an index.
        l.multiple() ? l.setCaret(to) : void(l.setCurrent(to));
        l.show(to, pageItems(h, b.style));
    }
    tellList(h, l);
    selChange(h, b);
}

void onClick(HWND h, ListBox &b, LPARAM lParam) {
    // The focus is taken before the selection changes, so the parent hears of the two in that
    // order.
    SetFocus(h);
    ListModel &l = b.list;
    // The high word is the y position. With items 16 high and top 4, a click at y = 35 is on 4 +
    // 35 / 16 = item 6. A click below the last item gives an invalid index and changes nothing.
    int index = l.top() + static_cast<int16_t>(HIWORD(lParam)) / itemHeight(h);
    if (!l.valid(index)) return;
    if (l.multiple()) {
        l.setCaret(index);
        l.setSelected(index, !l.selected(index));
    } else {
        l.setCurrent(index);
    }
    tellList(h, l);
    selChange(h, b);
}

// The LB_ messages on the selection and the top item.
LONG selectionMessage(ListModel &l, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled) {
    // Sign-extended from 16 bits, so that 0xFFFF arrives in the model as -1, which means none.
    auto index = static_cast<int16_t>(wParam);
    switch (msg) {
        case LB_SETCURSEL:
            return l.setCurrent(index);
        case LB_GETCURSEL:
            return l.current();
        case LB_SETSEL:
            // This message carries the index in lParam and the on or off flag in wParam, the other
            // way round from most here.
            return l.setSelected(static_cast<int16_t>(LOWORD(lParam)), wParam != 0);
        case LB_GETSEL:
            return l.valid(index) ? (l.selected(index) ? 1 : 0) : LB_ERR;
        case LB_SELITEMRANGE:
            return l.selectRange(static_cast<int16_t>(LOWORD(lParam)),
                                 static_cast<int16_t>(HIWORD(lParam)), wParam != 0);
        case LB_GETSELCOUNT:
            return l.multiple() ? static_cast<LONG>(l.selection().size()) : LB_ERR;
        case LB_GETSELITEMS: {
            if (!l.multiple()) return LB_ERR;
            auto *out = static_cast<int *>(farPointer(lParam));
            auto sel = l.selection();
            // wParam is the room in the program's array, so a longer selection is cut to it; with
            // a null array n is 0 and nothing is written.
            size_t n = out ? std::min<size_t>(sel.size(), wParam) : 0;
            std::copy_n(sel.begin(), n, out);
            return static_cast<LONG>(n);
        }
        case LB_GETTOPINDEX:
            return l.top();
        case LB_SETTOPINDEX:
            return l.setTop(index);
    }
    *handled = false;
    return 0;
}

}  // namespace

// The messages after which the session's copy of the list is out of date. LB_SETITEMDATA is left
// out because listFacts does not report item data. A new message that changes texts, selection or
// top must be added here.
bool changesList(UINT msg) {
    switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        case LB_DELETESTRING:
        case LB_RESETCONTENT:
        case LB_SETCURSEL:
        case LB_SELECTSTRING:
        case LB_SETSEL:
        case LB_SELITEMRANGE:
        case LB_SETTOPINDEX:
            return true;
    }
    return false;
}

// Works on the model alone and knows no window, so scrolling to a selection and telling the
// session are left to the caller. *handled ends false only for a message that neither this nor
// selectionMessage knows.
LONG listMessage(ListModel &l, UINT msg, WPARAM wParam, LPARAM lParam, bool strings,
                 bool *handled) {
    *handled = true;
    auto index = static_cast<int16_t>(wParam);
    // An owner-drawn list without strings keeps lParam itself as the item's data.
    auto itemText = [&] { return strings ? text(farString(lParam)) : std::string(); };
    // An error from add or insert passes through unchanged, with no data stored.
    auto withData = [&](int at) {
        if (at >= 0 && !strings) l.setData(at, lParam);
        return at;
    };
    switch (msg) {
        case LB_ADDSTRING:
            // Without strings the text is empty, and equal texts keep their order of arrival, so a
            // sorted list then puts new items at the end.
            return withData(l.add(itemText()));
        case LB_INSERTSTRING:
            return withData(l.insert(index, itemText()));
        case LB_DELETESTRING:
            return l.remove(index);
        case LB_RESETCONTENT:
            l.clear();
            return 0;
        case LB_GETCOUNT:
            return l.count();
        case LB_GETTEXT: {
            auto *buf = static_cast<char *>(farPointer(lParam));
            if (!l.valid(index) || !buf) return LB_ERR;
            if (!strings) {
                int32_t d = l.data(index);
                // memcpy, since the program's buffer need not be aligned for a 32-bit value. The
                // answer is the 4 bytes written.
                std::memcpy(buf, &d, sizeof d);
                return sizeof d;
            }
            // The terminating NUL is copied but not counted: "abc" writes 4 bytes and answers 3.
            // The buffer's size is not known here, so the program must make it large enough, as by
            // asking LB_GETTEXTLEN first.
            std::memcpy(buf, l.text(index).c_str(), l.text(index).size() + 1);
            return static_cast<LONG>(l.text(index).size());
        }
        case LB_GETTEXTLEN:
            return l.valid(index) ? static_cast<LONG>(l.text(index).size()) : LB_ERR;
        case LB_FINDSTRING:
            return l.find(index, text(farString(lParam)));
        case LB_SELECTSTRING: {
            if (l.multiple()) return LB_ERR;
            int at = l.find(index, text(farString(lParam)));
            return at == LB_ERR ? LB_ERR : l.setCurrent(at);
        }
        case LB_GETITEMDATA:
            return l.data(index);
        case LB_SETITEMDATA:
            return l.setData(index, lParam) ? 0 : LB_ERR;
    }
    return selectionMessage(l, msg, wParam, lParam, handled);
}

// Builds the full state afresh, with every text, rather than a difference from the last report.
// The caret is given only for a multiple-selection list, as in a single one it follows the
// selection.
void listFacts(const ListModel &l, wire::WindowFacts &facts) {
    wire::ListItems items;
    for (int i = 0; i < l.count(); ++i) items.texts.push_back(l.text(i));
    std::vector<int32_t> selection;
    for (int i : l.selection()) selection.push_back(i);
    facts.items.set(std::move(items));
    facts.listSelection.set(std::move(selection));
    facts.top.set(l.top());
    if (l.multiple()) facts.caret.set(l.caret());
}

void tellList(HWND h, const ListModel &l) {
    wire::WindowFacts facts;
    listFacts(l, facts);
    tellFacts(h, facts);
}

LONG listBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        const auto *i = controlInfo(h);
        uint32_t style = i ? i->style : 0;
        // Assigning replaces an entry left under the same handle, so a new window starts with an
        // empty list.
        auto &b = lists()[h] = ListBox{
            ListModel((style & LBS_SORT) != 0, (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0),
            style};
        tellList(h, b.list);
        return 0;
    }
    auto it = lists().find(h);
    // Messages that come before WM_CREATE or after WM_DESTROY find no list and get the default
    // treatment.
    if (it == lists().end()) return DefWindowProc(h, msg, wParam, lParam);
    ListBox &b = it->second;
    switch (msg) {
        case WM_DESTROY:
            // b refers into this entry, so it must not be used after this.
            lists().erase(it);
            forgetControl(h);
            return 0;
        case WM_GETDLGCODE:
            // Without these, a dialog would use the arrow keys to move between controls, and they
            // would not reach onKey.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            onKey(h, b, wParam);
            return 0;
        case WM_CHAR:
            onChar(h, b, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            onClick(h, b, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (b.style & LBS_NOTIFY) notifyParent(h, LBN_DBLCLK);
            return 0;
        case WM_SETFOCUS:
            if (b.style & LBS_NOTIFY) notifyParent(h, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (b.style & LBS_NOTIFY) notifyParent(h, LBN_KILLFOCUS);
            return 0;
        case LB_GETITEMRECT:
            if (auto *r = static_cast<RECT *>(farPointer(lParam))) {
                // Measured from the top item: index 5 with top 3 and items 16 high gives 32 to 48.
                // An item scrolled off above gets negative positions.
                int top = (static_cast<int16_t>(wParam) - b.list.top()) * itemHeight(h);
                *r = RECT{0, static_cast<int16_t>(top), static_cast<int16_t>(windowSize(h).cx),
                          static_cast<int16_t>(top + itemHeight(h))};
            }
            return b.list.valid(static_cast<int16_t>(wParam)) ? 0 : LB_ERR;
        case LB_DIR:
            return LB_ERR;  // no file system listing here
        case LB_SETTABSTOPS:
            return TRUE;
        case LB_SETHORIZONTALEXTENT:
        case LB_SETCOLUMNWIDTH:
        case LB_GETHORIZONTALEXTENT:
            return 0;
    }
    bool handled = false;
    LONG r = listMessage(b.list, msg, wParam, lParam, hasStrings(b.style), &handled);
    if (!handled) return DefWindowProc(h, msg, wParam, lParam);
    // Scrolls before tellList, so that the facts sent carry the new top.
    if ((msg == LB_SETCURSEL || msg == LB_SELECTSTRING) && r != LB_ERR)
        b.list.show(r, pageItems(h, b.style));
    // The parent is not notified here: LBN_SELCHANGE is for the user's keys and clicks, not for
    // changes that the program asked for itself.
    if (changesList(msg)) tellList(h, b.list);
    return r;
}

}  // namespace w16
