// The COMBOBOX class: simple (the list always shown), drop-down (an edit field and a list that
// drops down) and drop-down list (no edit field: the text is the selected item's). The edit field
// and the list are kept here (EditText, ListModel), not as child windows; the session holds the
// field's text as the window's and the list as facts.
#include <windows.h>

#include <map>
#include <string>

#include "control_support.h"
#include "edit_text.h"
#include "far_pointer.h"
#include "list_model.h"

namespace w16 {

namespace {

// One combo box's state. For a drop-down list, edit still holds the selected item's text, so text
// queries need no special case; for a simple one, dropped stays false.
struct Combo {
    ListModel list;
    EditText edit;
    uint32_t style = 0;
    bool dropped = false;
};

// Entries are made at WM_CREATE and erased at WM_DESTROY. A std::map keeps its elements in place,
// so a Combo reference survives other combo boxes being added or removed.
std::map<HWND, Combo> &combos() {
    static std::map<HWND, Combo> m;
    return m;
}

uint32_t kind(const Combo &c) {
    return c.style & 0x03;
}
bool hasEdit(const Combo &c) {
    return kind(c) != CBS_DROPDOWNLIST;
}

// Every state change ends here, so the session's copy keeps up. Pass textChanged only when the
// field's text may differ; a moved caret or a changed list needs just the facts.
void publish(HWND h, Combo &c, bool textChanged) {
    if (textChanged) Task::get().call(wire::SetWindowText{h, c.edit.text()});
    wire::WindowFacts facts;
    listFacts(c.list, facts);
    if (hasEdit(c))
        facts.comboEditSelection.set(
            {static_cast<int32_t>(c.edit.start()), static_cast<int32_t>(c.edit.end())});
    if (kind(c) != CBS_SIMPLE)
        facts.dropped.set(c.dropped ? wire::DropState::Down : wire::DropState::Up);
    tellFacts(h, facts);
}

// The edit field takes the selected item's text, all of it selected, as Windows shows it.
void showSelected(HWND h, Combo &c) {
    int sel = c.list.current();
    c.edit.set(sel == ListModel::kErr ? "" : c.list.text(sel));
    c.edit.select(0, c.edit.text().size());
    publish(h, c, true);
}

// Asking for the state the list already has does nothing, so callers need not check first.
// CBN_DROPDOWN is sent before the list is published as down, which lets the parent fill it in its
// handler. Closing sends the parent nothing.
void drop(HWND h, Combo &c, bool down) {
    if (kind(c) == CBS_SIMPLE || c.dropped == down) return;
    if (down) notifyParent(h, CBN_DROPDOWN);
    c.dropped = down;
    publish(h, c, false);
}

// A selection made by the user. Callers pass cur - 1, cur + 1 or a search result unchecked and
// rely on the test here to refuse what is no item. The parent is told last, so its handler already
// finds the new item and text.
void select(HWND h, Combo &c, int to) {
    if (to == c.list.current() || !c.list.valid(to)) return;
    c.list.setCurrent(to);
    showSelected(h, c);
    notifyParent(h, CBN_SELCHANGE);
}

// Both notifications follow the publishing, so the parent reads the new text at either one.
void edited(HWND h, Combo &c) {
    publish(h, c, true);
    notifyParent(h, CBN_EDITUPDATE);
    notifyParent(h, CBN_EDITCHANGE);
}

void onKey(HWND h, Combo &c, WPARAM vk) {
    bool shift = shiftDown();
    int cur = c.list.current();
    switch (vk) {
        case VK_F4:
            return drop(h, c, !c.dropped);
        case VK_UP:
        case VK_DOWN:
            // Keys pressed with Alt arrive as WM_SYSKEYDOWN, which is why comboBoxProc sends that
            // message here too.
            if (vk == VK_DOWN && GetKeyState(VK_MENU) < 0) return drop(h, c, !c.dropped);
            // With item 2 selected, Up asks for 1 and Down for 3; with none selected, both ask for
            // item 0.
            return select(h, c, cur == ListModel::kErr ? 0 : cur + (vk == VK_UP ? -1 : 1));
        case VK_HOME:
        case VK_END:
            // In an empty list End asks for 0 - 1 = -1, which select refuses.
            if (!hasEdit(c)) return select(h, c, vk == VK_HOME ? 0 : c.list.count() - 1);
            vk == VK_HOME ? c.edit.home(shift) : c.edit.endOfLine(shift);
            return publish(h, c, false);
        case VK_LEFT:
        case VK_RIGHT:
            if (!hasEdit(c))
                return select(h, c, cur == ListModel::kErr ? 0 : cur + (vk == VK_LEFT ? -1 : 1));
            c.edit.moveChar(vk == VK_LEFT ? -1 : 1, shift);
            return publish(h, c, false);
        case VK_DELETE:
            if (hasEdit(c) && c.edit.erase(true)) edited(h, c);
            return;
    }
}

void onChar(HWND h, Combo &c, WPARAM ch) {
    // The arrow keys select at once, so Escape closes the list without bringing back the earlier
    // selection.
    if (ch == VK_RETURN || ch == VK_ESCAPE) return drop(h, c, false);
    if (!hasEdit(c)) {
        // Without an edit field, a typed character looks for an item, starting from the current
        // one; a failed search changes nothing.
        if (ch >= 0x20 && ch <= 0xFF)
            select(h, c, c.list.find(c.list.current(), std::string(1, static_cast<char>(ch))));
        return;
    }
    if (ch == VK_BACK) {
        if (c.edit.erase(false)) edited(h, c);
    } else if (ch >= 0x20 && ch <= 0xFF) {
        bool fitted = c.edit.replace(std::string(1, static_cast<char>(ch)));
        if (fitted) edited(h, c);
    }
}

LONG comboMessage(HWND h, Combo &c, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case CB_GETEDITSEL:
            return hasEdit(c) ? MAKELONG(c.edit.start(), c.edit.end()) : CB_ERR;
        case CB_SETEDITSEL:
            if (!hasEdit(c)) return CB_ERR;
            // An end of 0xFFFF means the end of the text: with "Hello", start 2 and end 0xFFFF
            // select from 2 to 5.
            c.edit.select(LOWORD(lParam),
                          HIWORD(lParam) == 0xFFFF ? c.edit.text().size() : HIWORD(lParam));
            publish(h, c, false);
            return TRUE;
        case CB_LIMITTEXT:
            if (!hasEdit(c)) return CB_ERR;
            // A limit of 0 asks for the largest one, 0xFFFF.
            c.edit.setLimit(wParam ? wParam : 0xFFFF);
            return TRUE;
        case CB_SHOWDROPDOWN:
            drop(h, c, wParam != 0);
            return TRUE;
        case CB_DIR:
            return CB_ERR;  // no file system listing here
    }
    // The rest are the list's, under the LB_ message of the same meaning.
    static const std::map<UINT, UINT> asList = {
        {CB_ADDSTRING, LB_ADDSTRING},       {CB_DELETESTRING, LB_DELETESTRING},
        {CB_GETCOUNT, LB_GETCOUNT},         {CB_GETCURSEL, LB_GETCURSEL},
        {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
        {CB_INSERTSTRING, LB_INSERTSTRING}, {CB_RESETCONTENT, LB_RESETCONTENT},
        {CB_FINDSTRING, LB_FINDSTRING},     {CB_SELECTSTRING, LB_SELECTSTRING},
        {CB_SETCURSEL, LB_SETCURSEL},       {CB_GETITEMDATA, LB_GETITEMDATA},
        {CB_SETITEMDATA, LB_SETITEMDATA}};
    auto lb = asList.find(msg);
    if (lb == asList.end()) return DefWindowProc(h, msg, wParam, lParam);
    bool handled = false;
    // An owner-drawn list without CBS_HASSTRINGS has no strings of its own, and listMessage must
    // be told so.
    bool strings =
        !(c.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (c.style & CBS_HASSTRINGS);
    LONG r = listMessage(c.list, lb->second, wParam, lParam, strings, &handled);
    // A selection made by the program updates the field as select does, but sends no
    // CBN_SELCHANGE.
    if (lb->second == LB_SETCURSEL || lb->second == LB_SELECTSTRING) {
        showSelected(h, c);
    } else if (lb->second == LB_RESETCONTENT) {
        c.edit.set("");
        publish(h, c, true);
    } else if (changesList(lb->second)) {
        publish(h, c, false);
    }
    return r;
}

}  // namespace

LONG comboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        const auto *i = controlInfo(h);
        uint32_t style = i ? i->style : 0;
        // Assigning the whole Combo replaces whatever an earlier window with the same handle may
        // have left.
        Combo &c = combos()[h] = Combo{ListModel((style & CBS_SORT) != 0), EditText(false), style};
        c.edit.set(i && hasEdit(c) ? i->title : "");
        // A drop-down list starts with no item selected and so with empty text. If it was created
        // with the title "Size", the session still holds that, and the difference makes publish
        // clear it.
        publish(h, c, i && i->title != c.edit.text());
        return 0;
    }
    auto it = combos().find(h);
    if (it == combos().end()) return DefWindowProc(h, msg, wParam, lParam);
    Combo &c = it->second;
    switch (msg) {
        case WM_DESTROY:
            // The erase ends the life of c, so nothing below may use it. Forgetting the cached
            // style and parent matters when the handle is used again.
            combos().erase(it);
            forgetControl(h);
            return 0;
        case WM_GETDLGCODE:
            // While the list is down, Enter and Escape close it rather than the dialog. (No
            // DLGC_HASSETSEL: EM_SETSEL is CB_LIMITTEXT's number; the field selects its text
            // itself when it gets the focus.)
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
        case WM_SETTEXT:
            if (!hasEdit(c)) {
                // A drop-down list can only show an item's text, so setting its text selects the
                // first match from the top. Without a match the selection stays as it was.
                int at = c.list.find(-1, text(farString(lParam)));
                if (at == ListModel::kErr) return CB_ERR;
                c.list.setCurrent(at);
                showSelected(h, c);
                return TRUE;
            }
            c.edit.set(text(farString(lParam)));
            publish(h, c, true);
            return TRUE;
        case WM_GETTEXT:
            return copyText(c.edit.text(), static_cast<LPSTR>(farPointer(lParam)), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LONG>(c.edit.text().size());
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            onKey(h, c, wParam);
            return 0;
        case WM_CHAR:
            onChar(h, c, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // Taking the focus first lets the control that loses it finish, a combo box there
            // closing its list, before this one drops.
            SetFocus(h);
            drop(h, c, !c.dropped);
            return 0;
        case WM_SETFOCUS:
            if (hasEdit(c)) {
                c.edit.select(0, c.edit.text().size());
                publish(h, c, false);
            }
            notifyParent(h, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // The list closes before the parent hears CBN_KILLFOCUS, so that handler finds it up.
            drop(h, c, false);
            notifyParent(h, CBN_KILLFOCUS);
            return 0;
    }
    // The CB_ numbers form one run, so two comparisons pick them out; one that comboMessage has no
    // entry for still reaches DefWindowProc there.
    if (msg >= CB_GETEDITSEL && msg <= CB_SETITEMDATA)
        return comboMessage(h, c, msg, wParam, lParam);
    return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace w16
