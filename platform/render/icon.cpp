/*
 * Fills 32 by 32 icons, palette indices beside a map of the pixels that show, and copies them to a
 * canvas. The pixels come either from the bytes of an icon image, checked for size and format
 * before its bitmaps are read, or from shapes computed here, some with a letter of the sign font
 * laid over them. Computed icons are drawn on first request and kept in a table under a mutex.
 */
#include "icon.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "font.h"
#include "palette.h"

namespace render {

namespace {

// Little-endian on any host. The top byte is widened before its shift, as 0x80 or more shifted by
// 24 would not fit an int. Callers check the length first.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

void Icon::draw(Canvas &canvas, int x, int y) const {
    for (int iy = 0; iy < kSize; ++iy)
        for (int ix = 0; ix < kSize; ++ix)
            if (opaque[iy * kSize + ix]) canvas.set(x + ix, y + iy, pixels[iy * kSize + ix]);
}

std::optional<Icon> decodeIcon(std::span<const uint8_t> image, std::string *error) {
    auto fail = [&](const std::string &why) -> std::optional<Icon> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The parts lie back to back: 40 + 64 + 512 + 128 = 744 bytes.
    constexpr size_t kHeader = 40, kPalette = 16 * 4, kColour = 32 * 32 / 2, kMask = 32 * 32 / 8;
    if (image.size() < kHeader)
        return fail("the icon image has " + std::to_string(image.size()) +
                    " bytes, less than its header");
    uint32_t headerSize = le32(image, 0);
    int32_t width = static_cast<int32_t>(le32(image, 4)),
            height = static_cast<int32_t>(le32(image, 8));
    uint16_t bits = le16(image, 14);
    if (headerSize != kHeader)
        return fail("the icon image's header has " + std::to_string(headerSize) + " bytes, not 40");
    // The header's height counts the colour bitmap and the mask together, so the message halves
    // it. A negative height is refused here too.
    if (width != 32 || height != 64 || bits != 4)
        return fail("the icon image is " + std::to_string(width) + "x" +
                    std::to_string(height / 2) + " in " + std::to_string(bits) +
                    " bits a pixel, not 32x32 in 4");
    if (image.size() < kHeader + kPalette + kColour + kMask)
        return fail("the icon image has " + std::to_string(image.size()) + " bytes, not the " +
                    std::to_string(kHeader + kPalette + kColour + kMask) +
                    " of 32x32 in 16 colours");
    uint8_t map[16];
    for (int i = 0; i < 16; ++i) {
        size_t at = kHeader + 4 * i;  // RGBQUAD: blue, green, red, reserved
        map[i] = nearestColour({image[at + 2], image[at + 1], image[at]});
    }
    Icon icon;
    const size_t colour = kHeader + kPalette, mask = colour + kColour;
    for (int row = 0; row < 32; ++row) {
        int y = 31 - row;  // bottom row first
        for (int x = 0; x < 32; ++x) {
            uint8_t byte = image[colour + row * 16 + x / 2];
            // The left pixel of a pair is in the high half of its byte; the mask runs from the top
            // bit down. For x = 5 that is the low half of colour byte 2 and bit 2 of mask byte 0.
            uint8_t index = (x % 2) ? (byte & 0x0F) : (byte >> 4);
            bool transparent = (image[mask + row * 4 + x / 8] >> (7 - x % 8)) & 1;
            icon.pixels[y * 32 + x] = map[index];
            icon.opaque[y * 32 + x] = !transparent;
        }
    }
    return icon;
}

namespace {

// Pixels of a round sign: inside a circle of radius r about the icon's centre.
bool inCircle(int x, int y, double r) {
    // The centre lies between pixels 15 and 16, which keeps the shape symmetric. With r = 15.5,
    // (1, 15) gives 210.5 against 240.25 and is inside; (0, 15) gives 240.5 and is outside.
    double dx = x - 15.5, dy = y - 15.5;
    return dx * dx + dy * dy <= r * r;
}

// A sign's letter drawn in the large bold font, centred on (cx, cy).
void letter(Icon &icon, char c, uint8_t colour, int cx, int cy) {
    const Font &f = Fonts::signs();
    const Font::Glyph &g = f.glyph(static_cast<unsigned char>(c));
    // Centres the glyph's bitmap, leaving its left and top offsets aside: one 7 wide about 16
    // starts at 13.
    int x0 = cx - g.width / 2, y0 = cy - g.rows / 2;
    for (int gy = 0; gy < g.rows; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
            int x = x0 + gx, y = y0 + gy;
            // Clear glyph pixels are skipped so the sign underneath stays; those beyond the icon
            // are cut off to keep the indexes in range.
            if (x < 0 || y < 0 || x >= 32 || y >= 32 || !g.bits[gy * g.width + gx]) continue;
            icon.pixels[y * 32 + x] = colour;
            icon.opaque[y * 32 + x] = 1;
        }
}

Icon drawStock(StockIcon which) {
    Icon icon;
    auto put = [&](int x, int y, uint8_t c) {
        icon.pixels[y * 32 + x] = c;
        icon.opaque[y * 32 + x] = 1;
    };
    switch (which) {
        case StockIcon::None:
            break;
        case StockIcon::Application:
            // A window: black frame, dark blue caption, white client area.
            for (int y = 3; y < 29; ++y)
                for (int x = 1; x < 31; ++x) {
                    bool edge = x == 1 || x == 30 || y == 3 || y == 28 || y == 8;
                    put(x, y, edge ? kBlack : y < 8 ? kDarkBlue : kWhite);
                }
            break;
        case StockIcon::Hand:
            // A red stop sign with a white bar and a black rim.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (inCircle(x, y, 15.5)) put(x, y, inCircle(x, y, 14.2) ? kRed : kBlack);
            for (int y = 13; y < 19; ++y)
                for (int x = 6; x < 26; ++x) put(x, y, kWhite);
            break;
        case StockIcon::Exclamation:
            // A yellow triangle with a black rim and a black exclamation mark.
            for (int y = 1; y < 31; ++y) {
                // Half the width grows from 0 at row 1 to 15 at row 30, so the tip is columns 15
                // and 16 and the base all 32. Yellow first shows at row 5, where half is about
                // 2.07.
                double half = (y - 1) * 15.0 / 29.0;
                for (int x = 0; x < 32; ++x) {
                    double d = std::abs(x - 15.5);
                    if (d > half + 0.5) continue;
                    put(x, y, (d > half - 1.5 || y >= 29) ? kBlack : kYellow);
                }
            }
            letter(icon, '!', kBlack, 16, 19);
            break;
        case StockIcon::Question:
            // A white balloon with a black rim and a dark blue question mark.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (inCircle(x, y, 15.5)) put(x, y, inCircle(x, y, 14.2) ? kWhite : kBlack);
            letter(icon, '?', kDarkBlue, 16, 16);
            break;
        case StockIcon::Asterisk:
            // A dark blue disc with a white "i": information.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (inCircle(x, y, 15.5)) put(x, y, inCircle(x, y, 14.2) ? kDarkBlue : kBlack);
            letter(icon, 'i', kWhite, 16, 16);
            break;
    }
    return icon;
}

}  // namespace

const Icon &stockIcon(StockIcon which) {
    static std::mutex m;
    static std::map<StockIcon, Icon> icons;
    // Held while drawing too, so two threads cannot draw the same icon at once. Returned
    // references stay valid because map entries do not move and none is erased.
    std::lock_guard lock(m);
    auto it = icons.find(which);
    if (it == icons.end()) it = icons.emplace(which, drawStock(which)).first;
    return it->second;
}

}  // namespace render
