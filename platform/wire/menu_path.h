// An item of a window's menu bar named as a user reads it: its labels from the bar down,
// joined by '>' ("File>Open..."), each with or without its '&' and without the accelerator text
// after its tab, in any case. The session turns it into the choice it posts to the window
// (kChooseMenuItemMessage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_facts.h"

namespace wire {

// The lParam of kChooseMenuItemMessage for the item, or nullopt and why in *error: no such
// item, an item on the way is grayed or disabled, the path ends at a popup, or it is deeper than
// kMenuPathLevels.
std::optional<uint32_t> menuPath(const MenuBarFact &bar, std::string_view path, std::string *error);

// The items of a menu bar's entry's popup (kBarItems: the bar's own items), as indices of the
// entries, in order: of any list of entries with a depth, depth first, as MenuBarFact has them.
inline constexpr size_t kBarItems = static_cast<size_t>(-1);
template <class Entry>
std::vector<size_t> menuItemsOf(const std::vector<Entry> &entries, size_t parent) {
    std::vector<size_t> out;
    if (parent != kBarItems && parent >= entries.size()) return out;
    const int depth = parent == kBarItems ? 0 : entries[parent].depth + 1;
    for (size_t i = parent == kBarItems ? 0 : parent + 1;
         i < entries.size() && entries[i].depth >= depth; ++i)
        if (entries[i].depth == depth) out.push_back(i);
    return out;
}

// The positions of an entry from the bar down: its bar item's, then its place in each popup on
// the way (kChooseMenuItemMessage's and kMenuClickMessage's path).
template <class Entry>
std::vector<uint8_t> menuPositions(const std::vector<Entry> &entries, size_t entry) {
    std::vector<uint8_t> out;
    if (entry >= entries.size()) return out;
    for (size_t e = entry;;) {
        const int depth = entries[e].depth;
        size_t parent = kBarItems;
        for (size_t j = e; j-- > 0;)
            if (entries[j].depth < depth) {
                parent = j;
                break;
            }
        std::vector<size_t> siblings = menuItemsOf(entries, depth == 0 ? kBarItems : parent);
        auto at = std::find(siblings.begin(), siblings.end(), e);
        out.insert(out.begin(), static_cast<uint8_t>(at - siblings.begin()));
        if (depth == 0 || parent == kBarItems) break;
        e = parent;
    }
    return out;
}

// The lParam of kChooseMenuItemMessage and kMenuClickMessage for positions, and back.
uint32_t packMenuPath(const std::vector<uint8_t> &positions);
std::vector<uint8_t> unpackMenuPath(uint32_t packed);

}  // namespace wire
