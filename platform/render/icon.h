// Icons as the screen draws them: 32 by 32 pixels of the VGA palette and a mask of the pixels
// that show (the AND mask's clear bits). Decoded from a program's RT_ICON image, or drawn here
// for the system's own icons (LoadIcon with no instance).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "canvas.h"

namespace render {

struct Icon {
    static constexpr int kSize = 32;
    std::array<uint8_t, kSize * kSize> pixels{};  // palette indices, top row first
    std::array<uint8_t, kSize * kSize> opaque{};  // 1 where the icon shows

    void draw(Canvas &canvas, int x, int y) const;
};

// Decodes an RT_ICON image of 32 by 32 pixels in 16 colours (BITMAPINFOHEADER with a height of
// 64, a palette of 16, the 4-bit colour bitmap and the 1-bit AND mask, both bottom row first).
// Palette colours are mapped to the nearest VGA colour. nullopt, with the reason in *error, for
// an image of another kind or one that is cut short.
std::optional<Icon> decodeIcon(std::span<const uint8_t> image, std::string *error);

// The system's icons, as LoadIcon(0, IDI_...) gives them.
enum class StockIcon { None, Application, Hand, Question, Exclamation, Asterisk };
const Icon &stockIcon(StockIcon which);

}  // namespace render
