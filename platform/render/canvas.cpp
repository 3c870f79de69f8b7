/*
 * Paints rectangles, outlines and focus dots into a byte-per-pixel buffer, and matches RGB values
 * to palette indices. Solid shapes come down to fill, which cuts the rectangle to clip_ once and
 * then writes row spans; dotted outlines go pixel by pixel through dots. Both rely on clip_ lying
 * inside the canvas, which holds because it starts as the whole canvas and a ClipGuard can only
 * shrink it.
 */
#include "canvas.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "palette.h"

namespace render {

// Compares squared RGB distances; on a tie the lower index wins.
uint8_t nearestColour(Rgb c) {
    uint8_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < kVgaPalette.size(); ++i) {
        int dr = c.r - kVgaPalette[i].r, dg = c.g - kVgaPalette[i].g, db = c.b - kVgaPalette[i].b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

Rect Rect::intersect(const Rect &o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

Canvas::Canvas(int width, int height, uint8_t colour)
    : width_(width), height_(height), clip_{0, 0, width, height} {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw std::invalid_argument("a canvas of " + std::to_string(width) + "x" +
                                    std::to_string(height) + " pixels cannot be made");
    pixels_.assign(static_cast<size_t>(width) * height, colour);
}

void Canvas::fill(const Rect &r, uint8_t colour) {
    Rect c = r.intersect(clip_);
    for (int y = c.y; y < c.bottom(); ++y)
        std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + c.x, c.w, colour);
}

void Canvas::frame(const Rect &r, uint8_t colour, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        Rect f = r.inset(i);
        // Rings stop once the inset uses up the rectangle: a 5x5 frame has rings of 5, 3 and 1
        // pixels, however large the thickness.
        if (f.empty()) return;
        hline(f.x, f.y, f.w, colour);
        hline(f.x, f.bottom() - 1, f.w, colour);
        vline(f.x, f.y, f.h, colour);
        vline(f.right() - 1, f.y, f.h, colour);
    }
}

void Canvas::dottedFrame(const Rect &r, uint8_t colour) {
    dots(r, [colour](uint8_t) { return colour; });
}

void Canvas::invertedDottedFrame(const Rect &r) {
    // Flips the four index bits, so 15 becomes 0 and 1 becomes 14; drawing the same dots again
    // restores the old colours.
    dots(r, [](uint8_t old) { return static_cast<uint8_t>(old ^ 0x0F); });
}

template <class F>
void Canvas::dots(const Rect &r, F colourOf) {
    if (r.empty()) return;
    // A pixel of the outline is drawn when the sum of its offsets is even: a checkerboard.
    // Each pixel once, corners included, so that inverting dots does not undo itself.
    auto dot = [&](int x, int y) {
        // The clip test must come before at, which reads the buffer without a bounds check.
        if ((x - r.x + y - r.y) % 2 == 0 && clip_.contains(x, y)) set(x, y, colourOf(at(x, y)));
    };
    for (int x = r.x; x < r.right(); ++x) {
        dot(x, r.y);
        if (r.h > 1) dot(x, r.bottom() - 1);
    }
    for (int y = r.y + 1; y < r.bottom() - 1; ++y) {
        dot(r.x, y);
        if (r.w > 1) dot(r.right() - 1, y);
    }
}

}  // namespace render
