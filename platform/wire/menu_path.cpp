/*
 * Finds a menu item by the labels leading to it, such as "File>Open", and packs its position at
 * each level into 32 bits. The top level takes the lowest byte, and 0xFF marks a level not used.
 * The menu is a flat list in which a popup's entries follow it at greater depth, so each step of
 * the search narrows a range of that list. packMenuPath and unpackMenuPath use the same layout.
 */
#include "menu_path.h"

#include <vector>

#include "text_helpers.h"
#include "windows_constants.h"

namespace wire {

namespace {
// The label a user reads: the text before its tab.
std::string label(const std::string &text) { return text.substr(0, text.find('\t')); }

std::string withoutAmpersand(const std::string &s) {
    std::string out;
    for (char ch : s)
        if (ch != '&') out += ch;
    return out;
}

// The label "&Open" is matched by "Open" and by "&Open"; ampersands in want are not removed.
bool names(const std::string &text, std::string_view want) {
    std::string l = label(text);
    return common::equalsIgnoreCase(l, want) || common::equalsIgnoreCase(withoutAmpersand(l), want);
}
}  // namespace

std::optional<uint32_t> menuPath(const MenuBarFact &bar, std::string_view path, std::string *error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<std::string_view> parts;
    // This yields at least one part, even for an empty path, so the search below runs at least
    // once and found is set when it ends.
    for (size_t start = 0;;) {
        size_t gt = path.find('>', start);
        parts.push_back(path.substr(start, gt == std::string_view::npos ? gt : gt - start));
        if (gt == std::string_view::npos) break;
        start = gt + 1;
    }
    if (parts.size() > static_cast<size_t>(kMenuPathLevels))
        return fail("'" + std::string(path) + "' is deeper than " +
                    std::to_string(kMenuPathLevels) + " menus");
    uint32_t packed = 0xFFFFFFFFu;
    size_t from = 0, end = bar.items.size();  // the entries of the menu being searched
    const MenuEntry *found = nullptr;
    for (size_t level = 0; level < parts.size(); ++level) {
        const uint8_t depth = static_cast<uint8_t>(level);
        found = nullptr;
        size_t at = 0;
        int position = 0;
        for (size_t i = from; i < end; ++i) {
            if (bar.items[i].depth != depth) continue;  // an item of a popup below
            if (!(bar.items[i].flags & MF_SEPARATOR) && names(bar.items[i].text, parts[level])) {
                found = &bar.items[i];
                at = i;
                break;
            }
            // Separators never match but are counted, so the position is the place among all
            // entries of this menu, from 0.
            ++position;
        }
        std::string name(parts[level]);
        if (!found)
            return fail(level == 0 ? "no item '" + name + "' on the menu bar"
                                   : "no item '" + name + "' in '" + std::string(parts[level - 1]) + "'");
        if (found->flags & (MF_GRAYED | MF_DISABLED))
            return fail("menu item '" + label(found->text) + "' is grayed");
        // 0xFF would read as an unused level, so 254 is the last position that can be packed.
        if (position >= 0xFF) return fail("menu item '" + name + "' lies too far down its menu");
        // Positions 1 and then 3 turn 0xFFFFFFFF into 0xFFFFFF01 and then 0xFFFF0301.
        packed = (packed & ~(0xFFu << (8 * level))) | static_cast<uint32_t>(position) << (8 * level);
        // Its popup's entries: those after it, deeper than it.
        from = at + 1;
        // For an item with nothing deeper after it the range stays empty, and a further part of
        // the path fails as not found.
        end = from;
        while (end < bar.items.size() && bar.items[end].depth > depth) ++end;
    }
    // Checked only after the last part, since the parts before it have to be popups.
    if (found->flags & MF_POPUP)
        return fail("menu item '" + label(found->text) + "' opens a popup: name one of its items, as \"" +
                    std::string(path) + ">...\"");
    return packed;
}

// Positions beyond kMenuPathLevels are dropped, and an empty list gives 0xFFFFFFFF.
uint32_t packMenuPath(const std::vector<uint8_t> &positions) {
    uint32_t packed = 0xFFFFFFFFu;
    for (size_t k = 0; k < positions.size() && k < static_cast<size_t>(kMenuPathLevels); ++k)
        packed = (packed & ~(0xFFu << (8 * k))) | static_cast<uint32_t>(positions[k]) << (8 * k);
    return packed;
}

// The first 0xFF byte ends the path: 0xFFFF0301 gives 1, 3.
std::vector<uint8_t> unpackMenuPath(uint32_t packed) {
    std::vector<uint8_t> out;
    for (int k = 0; k < kMenuPathLevels; ++k) {
        uint8_t p = static_cast<uint8_t>(packed >> (8 * k));
        if (p == 0xFF) break;
        out.push_back(p);
    }
    return out;
}

}  // namespace wire
