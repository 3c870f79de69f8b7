// MENU and ACCELERATORS resources as llvm-windres-14 compiles them from a .rc file.
//
// A menu template: a header of two WORDs (the version, 0, and the offset from the header's end
// to the first item), then the items of the bar, each a WORD of MF_ flags, for an item that is no
// popup a WORD id, and a NUL-terminated UTF-16 text. A POPUP's items follow it at once; MF_END on
// an item marks the last of its level. A separator is an item with flags 0, id 0 and no text.
// (Version 1 is the extended template of later Windows, which Windows 3.0 does not read.)
//
// An accelerator table: entries of four WORDs (flags, key, id, padding); flags FVIRTKEY,
// FNOINVERT, FSHIFT, FCONTROL, FALT, and 0x80 on the last entry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace w16 {

inline constexpr uint16_t kResourceMenu = 4;           // RT_MENU
inline constexpr uint16_t kResourceAccelerators = 9;  // RT_ACCELERATOR

struct MenuTemplateItem {
    uint16_t flags = 0;  // as the template has them, without MF_END
    uint16_t id = 0;     // 0 for a popup
    std::string text;
    std::vector<MenuTemplateItem> items;  // a popup's
};

// The bar's items, or nullopt and what is wrong in *error.
std::optional<std::vector<MenuTemplateItem>> parseMenuTemplate(std::span<const uint8_t> bytes,
                                                               std::string *error);

struct Accelerator {
    uint8_t flags = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    uint16_t key = 0;   // a virtual key with FVIRTKEY, else a character
    uint16_t id = 0;
};

std::optional<std::vector<Accelerator>> parseAccelerators(std::span<const uint8_t> bytes,
                                                          std::string *error);

}  // namespace w16
