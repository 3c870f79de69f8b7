// The window table's system menus: each window's own copy, made on first use.
#include <algorithm>

#include "text_helpers.h"
#include "window_table.h"
#include "windows_constants.h"

namespace session {

namespace {
// Windows 3.0's system menu, as every window with one starts.
std::vector<MenuItem> standardSystemMenu() {
    return {{SC_RESTORE, 0, "&Restore"},   {SC_MOVE, 0, "&Move"},
            {SC_SIZE, 0, "&Size"},         {SC_MINIMIZE, 0, "Mi&nimize"},
            {SC_MAXIMIZE, 0, "Ma&ximize"}, {0, MF_SEPARATOR, ""},
            {SC_CLOSE, 0, "&Close"},       {0, MF_SEPARATOR, ""},
            {SC_TASKLIST, 0, "S&witch To..."}};
}

// Which of the items that change a window's state it can choose as it is: an icon cannot be
// sized or minimised, a maximised window cannot be moved, sized or maximised, a normal window
// cannot be restored; and only a window with a sizing frame can be sized, only one with a
// minimize or maximize box minimised or maximised.
bool grayedFor(const Window &w, uint16_t id) {
    switch (id) {
        case SC_RESTORE:
            return !w.iconic && !w.maximized;
        case SC_MOVE:
            return w.maximized;
        case SC_SIZE:
            return w.iconic || w.maximized || !(w.style & WS_THICKFRAME);
        case SC_MINIMIZE:
            return w.iconic || !(w.style & WS_MINIMIZEBOX);
        case SC_MAXIMIZE:
            return w.maximized || !(w.style & WS_MAXIMIZEBOX);
    }
    return false;
}

// A dialog box (message boxes are dialogs too) can only be moved and closed.
// A DOS machine's window can be restored, moved, minimised and closed (which WinOldAp refuses
// while the program runs); its Edit items mark, copy and paste text (`win menu` takes them as
// "Edit>Mark" too). Scroll is grey: the window always shows the whole screen.
std::vector<MenuItem> systemMenuOf(const Window &w) {
    if (w.className == "WinOldAp")
        return {{SC_RESTORE, 0, "&Restore"},   {SC_MOVE, 0, "&Move"},
                {SC_MINIMIZE, 0, "Mi&nimize"}, {0, MF_SEPARATOR, ""},
                {SC_CLOSE, 0, "&Close"},       {0, MF_SEPARATOR, ""},
                {kDosMark, 0, "Mar&k"},        {kDosCopy, 0, "Cop&y"},
                {kDosPaste, 0, "&Paste"},      {kDosScroll, MF_GRAYED, "&Scroll"}};
    if (common::upper(w.className) == "#32770") return {{SC_MOVE, 0, "&Move"}, {SC_CLOSE, 0, "&Close"}};
    return standardSystemMenu();
}
}  // namespace

uint16_t WindowTable::systemMenu(Window &w) {
    if (!(w.style & WS_SYSMENU)) return 0;
    if (!w.sysMenu) {
        w.sysMenu = nextMenu_;
        nextMenu_ = static_cast<uint16_t>(nextMenu_ + 4);
        menus_[w.sysMenu] = systemMenuOf(w);
        systemMenuFollows(w);
    }
    return w.sysMenu;
}

void WindowTable::revertSystemMenu(Window &w) {
    if (!w.sysMenu) return;
    menus_[w.sysMenu] = systemMenuOf(w);
    systemMenuFollows(w);
}

void WindowTable::systemMenuFollows(const Window &w) {
    auto it = menus_.find(w.sysMenu);
    if (it == menus_.end()) return;
    for (auto &m : it->second) {
        if (m.flags & MF_SEPARATOR) continue;
        if (grayedFor(w, m.id))
            m.flags |= MF_GRAYED;
        else if (m.id == SC_RESTORE || m.id == SC_MOVE || m.id == SC_SIZE ||
                 m.id == SC_MINIMIZE || m.id == SC_MAXIMIZE)
            m.flags &= static_cast<uint16_t>(~MF_GRAYED);
    }
}

const std::vector<MenuItem> *WindowTable::menu(uint16_t hmenu) const {
    auto it = menus_.find(hmenu);
    return it == menus_.end() ? nullptr : &it->second;
}

// nullopt means there is no such menu; Inserted{false, n} means the item to insert before was not
// found and the menu still has n items. In the standard menu of nine, an insert by position 5
// lands before the separator above Close, and position 20 is cut to 9, the end.
std::optional<WindowTable::Inserted> WindowTable::insertMenu(const wire::InsertMenu &r) {
    auto it = menus_.find(r.hmenu);
    if (it == menus_.end()) return std::nullopt;
    auto &items = it->second;
    // These two bits say only where the item goes, so they are not stored with it.
    MenuItem item{r.id, static_cast<uint16_t>(r.flags & ~(MF_APPEND | MF_BYPOSITION)), r.text};
    size_t at = items.size();
    if (!(r.flags & MF_APPEND)) {
        if (r.flags & MF_BYPOSITION) {
            at = std::min<size_t>(r.position, items.size());
        } else {
            auto pos = std::find_if(items.begin(), items.end(),
                                    [&](auto &m) { return m.id == r.position; });
            if (pos == items.end()) return Inserted{false, static_cast<uint16_t>(items.size())};
            at = static_cast<size_t>(pos - items.begin());
        }
    }
    items.insert(items.begin() + static_cast<long>(at), item);
    return Inserted{true, static_cast<uint16_t>(items.size())};
}

}  // namespace session
