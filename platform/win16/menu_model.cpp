/*
 * Keeps menus in a map from handle to a row of items. A popup item's id is the handle of another
 * entry, so nesting is a link through the map. Calls that name an item by position and flags use
 * find to get a Place, then reach the item through at or get. A Place holds an index, so it is
 * good only until that row changes or its menu is destroyed. takePopup vets a popup before insert
 * or modify stores it, and destroy follows the links down.
 */
#include "menu_model.h"

#include <cctype>
#include <set>

#include "windows_constants.h"

namespace w16 {

namespace {
// The flags an item keeps; the others say how a call names its item or what it does.
constexpr uint16_t kKept = MF_POPUP | MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED |
                           MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
constexpr uint16_t kPastTheEnd = 0xFFFF;
}  // namespace

bool MenuItem::popup() const { return (flags & MF_POPUP) != 0; }
bool MenuItem::separator() const { return (flags & MF_SEPARATOR) != 0; }
bool MenuItem::selectable() const {
    return !separator() && !(flags & (MF_GRAYED | MF_DISABLED));
}

char mnemonicOf(const std::string &text) {
    // Stopping one short of the end means a trailing '&' names nothing and an empty text never
    // enters the loop. "E&xit" gives 'x'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // Steps over the second '&' so that it is not read as a marker: "A&&B" has no
            // mnemonic, not 'b'.
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

std::string plainLabel(const std::string &text) {
    std::string s;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                s += '&';
                ++i;
            }
            continue;
        }
        s += text[i];
    }
    return s;
}

uint16_t MenuTable::create(bool popup) {
    while (menus_.count(next_) || next_ == 0) next_ = static_cast<uint16_t>(next_ + 4);
    uint16_t h = next_;
    // Steps of 4 keep the residue even across the wrap from 0xFFFE to 0x0002, and a destroyed
    // menu's handle is not handed out again until the count comes round.
    next_ = static_cast<uint16_t>(next_ + 4);
    menus_[h].popup = popup;
    return h;
}

bool MenuTable::destroy(uint16_t hmenu) {
    auto it = menus_.find(hmenu);
    if (it == menus_.end()) return false;
    std::vector<uint16_t> popups;
    for (const MenuItem &m : it->second.items)
        if (m.popup()) popups.push_back(m.id);
    // The popup handles are copied first because this frees the items. Erasing before the
    // recursion makes a menu that is reached again unknown, so a popup held twice is destroyed
    // once and the recursion ends.
    menus_.erase(it);
    for (uint16_t p : popups) destroy(p);
    return true;
}

Menu *MenuTable::get(uint16_t hmenu) {
    auto it = menus_.find(hmenu);
    return it == menus_.end() ? nullptr : &it->second;
}
const Menu *MenuTable::get(uint16_t hmenu) const {
    auto it = menus_.find(hmenu);
    return it == menus_.end() ? nullptr : &it->second;
}

std::optional<MenuTable::Place> MenuTable::find(uint16_t hmenu, uint16_t position,
                                                 uint16_t flags) const {
    const Menu *m = get(hmenu);
    if (!m) return std::nullopt;
    if (flags & MF_BYPOSITION) {
        if (position >= m->items.size()) return std::nullopt;
        return Place{hmenu, position};
    }
    // By command: depth first, each menu once (a popup held twice is searched once).
    std::set<uint16_t> seen;
    auto search = [&](auto &self, uint16_t h) -> std::optional<Place> {
        const Menu *menu = get(h);
        if (!menu || !seen.insert(h).second) return std::nullopt;
        for (size_t i = 0; i < menu->items.size(); ++i) {
            const MenuItem &item = menu->items[i];
            if (item.popup()) {
                // A popup is searched but not matched itself, since its id is a handle and not a
                // command. With command 5 both inside the first popup and after it in the bar, the
                // one in the popup is found.
                if (auto p = self(self, item.id)) return p;
            } else if (!item.separator() && item.id == position) {
                return Place{h, i};
            }
        }
        return std::nullopt;
    };
    return search(search, hmenu);
}

// No check here: p has to come from find on a table not changed since.
MenuItem *MenuTable::at(const Place &p) { return &get(p.hmenu)->items[p.index]; }
const MenuItem *MenuTable::at(const Place &p) const { return &get(p.hmenu)->items[p.index]; }

// A popup can go into a menu when it exists and does not hold that menu (no menu within itself).
bool MenuTable::takePopup(uint16_t owner, uint16_t flags, uint16_t id) {
    if (!(flags & MF_POPUP)) return true;
    if (!exists(id) || id == owner) return false;
    std::set<uint16_t> seen;
    auto holds = [&](auto &self, uint16_t h) -> bool {
        // Reaching owner on the way down from id would close a loop: if B holds C, putting B into
        // C gets here with h equal to C and is refused.
        if (h == owner) return true;
        const Menu *m = get(h);
        if (!m || !seen.insert(h).second) return false;
        for (const MenuItem &item : m->items)
            if (item.popup() && self(self, item.id)) return true;
        return false;
    };
    return !holds(holds, id);
}

bool MenuTable::insert(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t id,
                       std::string text) {
    Menu *m = get(hmenu);
    if (!m || !takePopup(hmenu, flags, id)) return false;
    // The mask drops MF_BYPOSITION, which only names the place, and MF_HILITE, so a new item
    // starts unlit.
    MenuItem item{static_cast<uint16_t>(flags & kKept), id,
                  (flags & MF_SEPARATOR) ? std::string() : std::move(text)};
    if ((flags & MF_BYPOSITION) && (position >= m->items.size() || position == kPastTheEnd)) {
        m->items.push_back(std::move(item));
        return true;
    }
    // By command, the item found may sit in a popup; the new one then goes into that popup's row.
    auto place = find(hmenu, position, flags);
    if (!place) return false;
    auto &items = get(place->hmenu)->items;
    items.insert(items.begin() + static_cast<long>(place->index), std::move(item));
    return true;
}

bool MenuTable::append(uint16_t hmenu, uint16_t flags, uint16_t id, std::string text) {
    return insert(hmenu, kPastTheEnd, static_cast<uint16_t>(flags | MF_BYPOSITION), id,
                  std::move(text));
}

bool MenuTable::modify(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t id,
                       std::string text) {
    auto place = find(hmenu, position, flags);
    if (!place || !takePopup(place->hmenu, flags, id)) return false;
    MenuItem &item = *at(*place);
    // Taken before the assignment below overwrites it; 0 can stand for none because no handle is
    // 0.
    uint16_t oldPopup = item.popup() ? item.id : 0;
    item = {static_cast<uint16_t>(flags & kKept), id,
            (flags & MF_SEPARATOR) ? std::string() : std::move(text)};
    if (oldPopup && !(item.popup() && item.id == oldPopup)) destroy(oldPopup);
    return true;
}

bool MenuTable::remove(uint16_t hmenu, uint16_t position, uint16_t flags, bool destroyPopup) {
    auto place = find(hmenu, position, flags);
    if (!place) return false;
    auto &items = get(place->hmenu)->items;
    MenuItem gone = items[place->index];
    items.erase(items.begin() + static_cast<long>(place->index));
    if (destroyPopup && gone.popup()) destroy(gone.id);
    return true;
}

int MenuTable::count(uint16_t hmenu) const {
    const Menu *m = get(hmenu);
    return m ? static_cast<int>(m->items.size()) : kErr;
}

int MenuTable::itemId(uint16_t hmenu, int position) const {
    const Menu *m = get(hmenu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return kErr;
    const MenuItem &item = m->items[static_cast<size_t>(position)];
    return item.popup() ? kErr : item.id;
}

uint16_t MenuTable::subMenu(uint16_t hmenu, int position) const {
    const Menu *m = get(hmenu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
    const MenuItem &item = m->items[static_cast<size_t>(position)];
    return item.popup() ? item.id : 0;
}

int MenuTable::state(uint16_t hmenu, uint16_t position, uint16_t flags) const {
    auto place = find(hmenu, position, flags);
    if (!place) return kErr;
    const MenuItem &item = *at(*place);
    if (!item.popup()) return item.flags;
    // A grayed popup with 3 items has flags 0x11 and gives 0x0311. Masking the count to eight bits
    // keeps the result from being negative, so it cannot be taken for kErr.
    return (count(item.id) & 0xFF) << 8 | (item.flags & 0xFF);
}

std::optional<std::string> MenuTable::text(uint16_t hmenu, uint16_t position,
                                           uint16_t flags) const {
    auto place = find(hmenu, position, flags);
    if (!place) return std::nullopt;
    return at(*place)->text;
}

int MenuTable::check(uint16_t hmenu, uint16_t position, uint16_t flags) {
    return setState(hmenu, position, flags, MF_CHECKED);
}

int MenuTable::enable(uint16_t hmenu, uint16_t position, uint16_t flags) {
    return setState(hmenu, position, flags, MF_GRAYED | MF_DISABLED);
}

bool MenuTable::hilite(uint16_t hmenu, uint16_t position, uint16_t flags) {
    return setState(hmenu, position, flags, MF_HILITE) != kErr;
}

int MenuTable::setState(uint16_t hmenu, uint16_t position, uint16_t flags, uint16_t bits) {
    auto place = find(hmenu, position, flags);
    if (!place) return kErr;
    MenuItem &item = *at(*place);
    int before = item.flags & bits;
    // Only the bits in the mask change, so MF_BYPOSITION in flags is not stored. Enabling with
    // MF_GRAYED an item that is checked and disabled (0x0A) returns 0x02 and leaves 0x09.
    item.flags = static_cast<uint16_t>((item.flags & ~bits) | (flags & bits));
    return before;
}

int MenuTable::mnemonicIndex(uint16_t hmenu, char ch, int after) const {
    const Menu *m = get(hmenu);
    if (!m || m->items.empty()) return -1;
    char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int n = static_cast<int>(m->items.size());
    for (int k = 1; k <= n; ++k) {
        // Any negative after starts the search at item 0. With 3 items and after 2 the order is 0,
        // 1, 2, so the current item is tried last and still found when it is the only match.
        // Grayed items match too.
        int i = ((after < 0 ? -1 : after) + k) % n;
        const MenuItem &item = m->items[static_cast<size_t>(i)];
        if (!item.separator() && mnemonicOf(item.text) == want) return i;
    }
    return -1;
}

}  // namespace w16
