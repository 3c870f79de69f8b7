// The 16 colours of a VGA display as Windows 3.0 numbers them, and the system colours of its
// default colour scheme, as palette indices.
#pragma once

#include <array>
#include <cstdint>

namespace render {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

// Palette indices, in the order of the VGA palette that Windows 3.0 sets up.
enum Colour : uint8_t {
    kBlack,
    kDarkRed,
    kDarkGreen,
    kDarkYellow,
    kDarkBlue,
    kDarkMagenta,
    kDarkCyan,
    kLightGrey,
    kDarkGrey,
    kRed,
    kGreen,
    kYellow,
    kBlue,
    kMagenta,
    kCyan,
    kWhite,
};

inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// The palette colour nearest to an RGB colour (squared distance; the first of equals).
uint8_t nearestColour(Rgb c);

// Windows 3.0's default colour scheme ([colors] of a fresh WIN.INI).
namespace sys {
inline constexpr uint8_t kDesktop = kLightGrey;
inline constexpr uint8_t kAppWorkspace = kWhite;
inline constexpr uint8_t kWindow = kWhite;
inline constexpr uint8_t kWindowText = kBlack;
inline constexpr uint8_t kMenu = kWhite;
inline constexpr uint8_t kMenuText = kBlack;
inline constexpr uint8_t kActiveCaption = kDarkBlue;
inline constexpr uint8_t kInactiveCaption = kWhite;
inline constexpr uint8_t kCaptionText = kWhite;
inline constexpr uint8_t kInactiveCaptionText = kBlack;
inline constexpr uint8_t kActiveBorder = kLightGrey;
inline constexpr uint8_t kInactiveBorder = kLightGrey;
inline constexpr uint8_t kWindowFrame = kBlack;
inline constexpr uint8_t kButtonFace = kLightGrey;
inline constexpr uint8_t kButtonShadow = kDarkGrey;
inline constexpr uint8_t kButtonHighlight = kWhite;
inline constexpr uint8_t kButtonText = kBlack;
inline constexpr uint8_t kGrayText = kDarkGrey;
inline constexpr uint8_t kHighlight = kDarkBlue;
inline constexpr uint8_t kHighlightText = kWhite;
inline constexpr uint8_t kScrollBar = kLightGrey;
}  // namespace sys

}  // namespace render
