// A picture in the 16 colours of the VGA palette, one byte a pixel, and the few drawing
// operations the screen needs. Everything drawn is clipped to the canvas and to the clip
// rectangle in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }   // one past the last column
    int bottom() const { return y + h; }  // one past the last row
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < right() && py < bottom();
    }
    bool empty() const { return w <= 0 || h <= 0; }
    Rect inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    Rect intersect(const Rect &o) const;
    bool operator==(const Rect &) const = default;
};

class Canvas {
  public:
    Canvas(int width, int height, uint8_t colour = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t> &pixels() const { return pixels_; }
    uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    void set(int x, int y, uint8_t colour) {
        if (clip_.contains(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
    }
    void fill(const Rect &r, uint8_t colour);
    void hline(int x, int y, int w, uint8_t colour) { fill({x, y, w, 1}, colour); }
    void vline(int x, int y, int h, uint8_t colour) { fill({x, y, 1, h}, colour); }
    // A rectangle's outline, `thickness` pixels inward.
    void frame(const Rect &r, uint8_t colour, int thickness = 1);
    // The dotted rectangle of the keyboard focus: every other pixel of the outline.
    void dottedFrame(const Rect &r, uint8_t colour);
    // The same dots inverted, colour by colour, as the focus rectangle of a list's item is
    // drawn: black on white, yellow on the dark blue of a selected item.
    void invertedDottedFrame(const Rect &r);

    // Drawing is confined to r (within the canvas) until the guard ends.
    class ClipGuard {
      public:
        ClipGuard(Canvas &c, const Rect &r) : canvas_(c), saved_(c.clip_) {
            c.clip_ = c.clip_.intersect(r);
        }
        ~ClipGuard() { canvas_.clip_ = saved_; }
        ClipGuard(const ClipGuard &) = delete;
        ClipGuard &operator=(const ClipGuard &) = delete;

      private:
        Canvas &canvas_;
        Rect saved_;
    };

  private:
    // Sets every other pixel of r's outline to colourOf(its colour), each pixel once.
    template <class F>
    void dots(const Rect &r, F colourOf);

    int width_, height_;
    Rect clip_;
    std::vector<uint8_t> pixels_;
};

}  // namespace render
