// The keys the `win` command can press, by name, as the session posts them: the virtual key, and
// the character it types (0 for none). A name may have "Shift+", "Ctrl+" and "Alt+" before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

struct KeyPress {
    uint16_t vk = 0;
    uint8_t ch = 0;
    std::vector<uint16_t> modifiers;  // virtual keys held down around it, in order
};

// The key a name stands for, compared without regard to case, or a printable character ("f",
// "Alt+F", "?"); nullopt for none.
std::optional<KeyPress> parseKey(std::string_view name);

// The names, for messages: "Enter, Escape, Tab, ...".
std::string keyNames();

}  // namespace wire
