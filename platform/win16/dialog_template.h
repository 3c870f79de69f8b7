// Dialog templates as llvm-windres-14 compiles a DIALOG statement: style, extended style
// (DWORDs), item count, x, y, cx, cy (WORDs), then menu, class and caption, each a NUL-terminated
// UTF-16 string or 0xFFFF and an ordinal (0x0000 alone: none); with DS_SETFONT the point size
// (WORD) and the face name follow. Then each item, DWORD-aligned: style, extended style, x, y,
// cx, cy, id (WORD), class (a name, or 0xFFFF and an atom: 0x80 button, 0x81 edit, 0x82
// static...), title, and the size of its creation data (WORD) with the data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace w16 {

// A name or an ordinal, as templates write menus, classes and titles.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string name;
    bool empty() const { return !isOrdinal && name.empty(); }
    // The text a window gets for it: the name, or "#n" for an ordinal (as FindResource reads it).
    std::string text() const { return isOrdinal ? "#" + std::to_string(ordinal) : name; }
};

struct DialogItem {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    std::string className;
    NameOrOrdinal title;
};

struct DialogTemplate {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, className;
    std::string caption;
    uint16_t pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

inline constexpr uint32_t kDsSetFont = 0x40;

// The template, or nullopt and what is wrong in *error.
std::optional<DialogTemplate> parseTemplate(std::span<const uint8_t> bytes, std::string *error);

}  // namespace w16
