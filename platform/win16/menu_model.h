// The menus of a task, as the menu calls see them: each menu a row of items (strings with their
// '&' mnemonic and "\t" accelerator text, separators, popups that are menus of their own), each
// item with its MF_ state (checked, grayed, disabled, lit, breaks). Handles are 16-bit, never 0,
// and of their own residue (2 modulo 4) so that they are never the session's system menu
// handles. Pure, so that it is tested without a session.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace w16 {

struct MenuItem {
    uint16_t flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_HILITE,
                         // MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP
    uint16_t id = 0;     // the command; a popup's menu handle
    std::string text;
    bool popup() const;
    bool separator() const;
    // Can be chosen: neither grayed nor disabled, nor a separator.
    bool selectable() const;
};

struct Menu {
    bool popup = false;  // CreatePopupMenu's; a menu bar's otherwise
    std::vector<MenuItem> items;
};

// The character after the single '&' of a text ("&&" is an '&'), in lower case; 0 for none.
char mnemonicOf(const std::string &text);
// The text without its '&' markers and without the accelerator text after a tab: what a user
// names an item by ("&Open...\tCtrl+O" is "Open...").
std::string plainLabel(const std::string &text);

class MenuTable {
  public:
    static constexpr int kErr = -1;

    uint16_t create(bool popup);
    // Destroys the menu and, with it, every popup it holds.
    bool destroy(uint16_t hmenu);
    bool exists(uint16_t hmenu) const { return menus_.count(hmenu) != 0; }
    Menu *get(uint16_t hmenu);
    const Menu *get(uint16_t hmenu) const;

    // Where an item is: by position in the menu itself, or by command anywhere in it and in its
    // popups (the first found, depth first), as MF_BYPOSITION and MF_BYCOMMAND name it.
    struct Place {
        uint16_t hmenu;
        size_t index;
    };
    std::optional<Place> find(uint16_t hmenu, uint16_t position, uint16_t flags) const;

    // InsertMenu: before the item named by position and flags, or at the end for MF_BYPOSITION
    // and a position past the last (0xFFFF). An MF_POPUP item's id is a menu of this table,
    // which the item then owns.
    bool insert(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t id, std::string text);
    bool append(uint16_t hmenu, uint16_t flags, uint16_t id, std::string text);
    // ModifyMenu: the item replaced (a popup it held is destroyed, unless it stays the item's).
    bool modify(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t id, std::string text);
    // DeleteMenu destroys a popup the item holds; RemoveMenu leaves it to the caller.
    bool remove(uint16_t hmenu, uint16_t position, uint16_t flags, bool destroyPopup);

    int count(uint16_t hmenu) const;  // kErr for no such menu
    // GetMenuItemID: the command; -1 for a popup or no such item.
    int itemId(uint16_t hmenu, int position) const;
    uint16_t subMenu(uint16_t hmenu, int position) const;  // 0 unless a popup
    // GetMenuState: the item's state flags; for a popup, its item count in the high byte.
    int state(uint16_t hmenu, uint16_t position, uint16_t flags) const;
    std::optional<std::string> text(uint16_t hmenu, uint16_t position, uint16_t flags) const;
    // CheckMenuItem, EnableMenuItem: the state before (MF_CHECKED, or MF_GRAYED | MF_DISABLED
    // bits), kErr for no such item.
    int check(uint16_t hmenu, uint16_t position, uint16_t flags);
    int enable(uint16_t hmenu, uint16_t position, uint16_t flags);
    bool hilite(uint16_t hmenu, uint16_t position, uint16_t flags);

    // The item choosable by the mnemonic `ch` (any case) in the menu, from after `after`
    // onwards, wrapping; -1 for none.
    int mnemonicIndex(uint16_t hmenu, char ch, int after = -1) const;

  private:
    MenuItem *at(const Place &p);
    const MenuItem *at(const Place &p) const;
    bool takePopup(uint16_t owner, uint16_t flags, uint16_t id);
    // The item's state bits (of `bits`) set as in flags: the bits before, kErr for no such item.
    int setState(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t bits);

    std::map<uint16_t, Menu> menus_;
    uint16_t next_ = 0x4002;
};

}  // namespace w16
