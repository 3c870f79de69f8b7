/*
 * Translates between key names and the key presses they stand for. parseKey strips modifier
 * prefixes, looks the rest up in a fixed table and last tries it as a single printable character.
 * keyNames lists the same table for messages, so a key added there is both accepted and listed.
 */
#include "key_names.h"

#include <algorithm>
#include <cctype>

#include "text_helpers.h"
#include "windows_constants.h"

namespace wire {

namespace {
struct KeyName {
    const char *name;
    uint16_t vk;
    uint8_t ch;
};
// Enter and Escape each have a second spelling, which parseKey accepts and keyNames leaves out.
constexpr KeyName kKeys[] = {
    {"Enter", VK_RETURN, 0x0D}, {"Return", VK_RETURN, 0x0D}, {"Escape", VK_ESCAPE, 0x1B},
    {"Esc", VK_ESCAPE, 0x1B},   {"Tab", VK_TAB, 0x09},        {"Space", VK_SPACE, 0x20},
    {"Backspace", VK_BACK, 0x08}, {"Delete", VK_DELETE, 0},   {"Insert", VK_INSERT, 0},
    {"Home", VK_HOME, 0},       {"End", VK_END, 0},           {"PageUp", VK_PRIOR, 0},
    {"PageDown", VK_NEXT, 0},   {"Left", VK_LEFT, 0},         {"Right", VK_RIGHT, 0},
    {"Up", VK_UP, 0},           {"Down", VK_DOWN, 0},         {"F3", VK_F3, 0},
    {"F4", VK_F4, 0},           {"F5", VK_F5, 0},             {"F10", VK_F10, 0},
    {"Alt", VK_MENU, 0}};

struct Modifier {
    std::string_view prefix;
    uint16_t vk;
};
constexpr Modifier kModifiers[] = {{"Shift+", VK_SHIFT}, {"Ctrl+", VK_CONTROL}, {"Alt+", VK_MENU}};
}  // namespace

std::optional<KeyPress> parseKey(std::string_view name) {
    KeyPress k;
    // Passes repeat until one strips nothing, so prefixes may come in any order: "Ctrl+Shift+F4"
    // loses Ctrl+ in the first pass and Shift+ in the second, and modifiers keeps that order. A
    // prefix is taken only when something follows it, so "Ctrl++" is Ctrl with the plus character.
    for (bool more = true; more;) {
        more = false;
        for (const Modifier &m : kModifiers)
            if (name.size() > m.prefix.size() &&
                common::equalsIgnoreCase(name.substr(0, m.prefix.size()), m.prefix)) {
                k.modifiers.push_back(m.vk);
                name.remove_prefix(m.prefix.size());
                more = true;
            }
    }
    // A named key keeps its table character whatever modifiers are held.
    for (const KeyName &n : kKeys)
        if (common::equalsIgnoreCase(name, n.name)) {
            k.vk = n.vk;
            k.ch = n.ch;
            return k;
        }
    // A letter or a digit stands for its key (the letter's upper case) and types itself; with
    // Ctrl a letter types its control character, with Alt nothing (Alt makes it a system key).
    // Another printable character types itself, by a key without a name here.
    if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7F) {
        const char c = name[0];
        const bool letter = std::isalpha(static_cast<unsigned char>(c));
        k.vk = std::isalnum(static_cast<unsigned char>(c))
                   ? static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(c)))
                   : 0;
        auto held = [&](uint16_t vk) {
            return std::find(k.modifiers.begin(), k.modifiers.end(), vk) != k.modifiers.end();
        };
        // Alt is tested first, so it wins over Ctrl when both are held. Ctrl+c has vk 'C' (0x43),
        // and less '@' (0x40) that gives 3. Shift does not change the character: "Shift+a" types
        // 'a'.
        k.ch = held(VK_MENU)      ? 0
               : held(VK_CONTROL) ? (letter ? static_cast<uint8_t>(k.vk - '@') : 0)
                                  : static_cast<uint8_t>(c);
        return k;
    }
    return std::nullopt;
}

std::string keyNames() {
    std::string s;
    for (const KeyName &n : kKeys)
        if (n.vk != VK_RETURN || std::string_view(n.name) == "Enter")
            if (std::string_view(n.name) != "Esc") s += (s.empty() ? "" : ", ") + std::string(n.name);
    return s + ", a letter or a digit, each with Shift+, Ctrl+ or Alt+ before it as wanted";
}

}  // namespace wire
