// The parts of a window around its client area: the frame, the caption with its boxes, the
// system menu, and the icon of a minimized window.
#include <algorithm>

#include "painter.h"

namespace render::paint {

// A raised 3-D face: light grey, white above and left, dark grey below and right.
void raised(Canvas &c, const Rect &r, int shadow) {
    c.fill(r, sys::kButtonFace);
    c.hline(r.x, r.y, r.w - 1, sys::kButtonHighlight);
    c.vline(r.x, r.y, r.h - 1, sys::kButtonHighlight);
    // Each pass moves one pixel in from the bottom right corner and starts one pixel further
    // along, so a shadow of 2 meets the white lines at a slant, not in a square step.
    for (int i = 0; i < shadow; ++i) {
        c.hline(r.x + i, r.bottom() - 1 - i, r.w - i, sys::kButtonShadow);
        c.vline(r.right() - 1 - i, r.y + i, r.h - i, sys::kButtonShadow);
    }
}

// Triangles of the minimize and maximize boxes, pointing down or up, centred on (cx, cy).
void triangle(Canvas &c, int cx, int cy, bool up) {
    // Row i is 2 * i + 1 pixels wide, so the rows are 1, 3, 5 and 7 wide from the tip. Both
    // directions fill the same four rows, cy - 2 to cy + 1.
    for (int i = 0; i < 4; ++i) {
        int row = up ? cy - 2 + i : cy + 1 - i;
        c.hline(cx - i, row, 2 * i + 1, kBlack);
    }
}

// Goes through the items twice, first to measure the box and then to draw it, so the row heights
// in both loops must agree. highlight counts separators too, as it is an index into sysMenu;
// iconIndex matters only for a minimized window.
void Painter::menu(const Element &w, int highlight, int iconIndex) {
    const Font &f = *fonts().system;
    int width = 0, height = 2;
    for (auto &item : w.sysMenu) {
        if (item.flags & MF_SEPARATOR) {
            height += kMenuSeparator;
            continue;
        }
        width = std::max(width, mnemonicWidth(f, item.text));
        height += f.height() + 2 * kMenuItemPad;
    }
    // Beyond the widest text come the margin that holds the check mark, 24 pixels at the right and
    // one for the frame on either side.
    width += kMenuLeft + 24 + 2;
    Rect r;
    if (w.iconic) {
        Rect slot = iconSlot(iconIndex);
        // The menu of an icon opens upwards. The two pixels left above the slot are just taken up
        // by the menu's shadow.
        r = {slot.x, slot.y - height - 2, width, height};
    } else {
        WindowLayout l = layoutWindow(w);
        r = {l.sysBox.x, l.sysBox.bottom(), width, height};
    }
    // Two pixels stay free at the right and bottom edges of the screen, so that the shadow is not
    // cut off.
    r.x = std::clamp(r.x, 0, kScreenWidth - width - 2);
    r.y = std::clamp(r.y, 0, kScreenHeight - height - 2);
    // The shadow the menu casts, then the menu.
    c_.fill({r.x + 2, r.y + 2, r.w, r.h}, kDarkGrey);
    c_.fill(r, sys::kMenu);
    c_.frame(r, kBlack);
    int y = r.y + 1;
    for (size_t i = 0; i < w.sysMenu.size(); ++i) {
        const MenuItem &item = w.sysMenu[i];
        if (item.flags & MF_SEPARATOR) {
            c_.hline(r.x + 1, y + kMenuSeparator / 2, r.w - 2, kBlack);
            y += kMenuSeparator;
            continue;
        }
        Rect row{r.x + 1, y, r.w - 2, f.height() + 2 * kMenuItemPad};
        // Either flag greys an item here, whereas the popups of a menu bar grey only MF_GRAYED.
        bool grey = item.flags & (MF_GRAYED | MF_DISABLED);
        bool lit = static_cast<int>(i) == highlight;
        if (lit) c_.fill(row, sys::kHighlight);
        // The highlight wins over grey: a grey item that is lit takes the highlight's text colour.
        uint8_t ink = lit ? sys::kHighlightText : grey ? sys::kGrayText : sys::kMenuText;
        if (item.flags & MF_CHECKED) checkMark(row.x + 4, row.y + row.h / 2, ink);
        drawMnemonic(c_, f, row.x + kMenuLeft, row.y + kMenuItemPad, item.text, ink);
        // Grey rows are recorded as well, under their index in sysMenu; separators leave no hit.
        f_.hits.push_back({Hit::MenuItem, row, w.handle, 0, static_cast<int>(i)});
        y += row.h;
    }
}

// A stroke of three columns runs down to the right and one of five runs up from it, each column
// two pixels high. The mark covers x to x + 7 and rows cy - 3 to cy + 2.
void Painter::checkMark(int x, int cy, uint8_t ink) {
    for (int i = 0; i < 3; ++i) c_.fill({x + i, cy + i - 1, 1, 2}, ink);
    for (int i = 0; i < 5; ++i) c_.fill({x + 3 + i, cy + 1 - i, 1, 2}, ink);
}

// Works from the outside in. A border of 0 draws nothing and one of 1 a single line; a border of 4
// is a line, a coloured band two pixels thick and a second line.
void Painter::frame(const Element &w, const WindowLayout &l) {
    const Rect &o = l.outer;
    if (l.border == 0) return;
    c_.frame(o, sys::kWindowFrame);
    if (l.border == 1) return;
    Rect band = o.inset(1);
    if (w.kind == Kind::Dialog || w.kind == Kind::MessageBox) {
        c_.frame(band, w.active ? sys::kActiveCaption : sys::kInactiveBorder, l.border - 2);
    } else {
        c_.frame(band, w.active ? sys::kActiveBorder : sys::kInactiveBorder, l.border - 2);
        // The sizing frame's corners are marked off where a drag sizes both ways.
        const int k = kCaptionHeight + l.border;
        // Two marks at each corner cross the whole border. The inner line is drawn after them and
        // covers their last pixel.
        for (int t = 0; t < l.border; ++t) {
            c_.set(o.x + k, o.y + t, kBlack);
            c_.set(o.right() - 1 - k, o.y + t, kBlack);
            c_.set(o.x + k, o.bottom() - 1 - t, kBlack);
            c_.set(o.right() - 1 - k, o.bottom() - 1 - t, kBlack);
            c_.set(o.x + t, o.y + k, kBlack);
            c_.set(o.x + t, o.bottom() - 1 - k, kBlack);
            c_.set(o.right() - 1 - t, o.y + k, kBlack);
            c_.set(o.right() - 1 - t, o.bottom() - 1 - k, kBlack);
        }
    }
    c_.frame(o.inset(l.border - 1), sys::kWindowFrame);
}

void Painter::caption(const Element &w, const WindowLayout &l, bool menuOpen) {
    const Font &f = *fonts().system;
    const uint8_t bg = w.active ? sys::kActiveCaption : sys::kInactiveCaption;
    const uint8_t ink = w.active ? sys::kCaptionText : sys::kInactiveCaptionText;
    c_.fill(l.caption, bg);
    c_.hline(l.caption.x, l.caption.bottom(), l.caption.w, sys::kWindowFrame);
    // Pushed ahead of the boxes, so their hits come later in the list than the caption's.
    f_.hits.push_back({Hit::Caption, l.caption, w.handle});
    int left = l.caption.x, right = l.caption.right();
    if (!l.sysBox.empty()) {
        const Rect &b = l.sysBox;
        c_.fill(b, menuOpen ? sys::kHighlight : sys::kButtonFace);
        c_.vline(b.right(), b.y, b.h, sys::kWindowFrame);
        // The bar: long for a main window, short for a dialog box.
        const bool dialogBar = w.kind == Kind::Dialog || w.kind == Kind::MessageBox;
        int barW = dialogBar ? 9 : 13, barX = b.x + (b.w - barW) / 2, barY = b.y + b.h / 2 - 2;
        c_.fill({barX + 1, barY + 1, barW, 3}, sys::kButtonShadow);
        c_.fill({barX, barY, barW, 3}, kWhite);
        c_.frame({barX, barY, barW, 3}, kBlack);
        left = b.right() + 1;
        f_.hits.push_back({Hit::SysMenuBox, b, w.handle});
    }
    if (!l.maxBox.empty()) {
        captionButton(l.maxBox);
        // A maximized window gets both triangles, in rows 3 to 6 and 11 to 14 of the box, with
        // four rows between them.
        if (w.maximized) {
            triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + 5, true);
            triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + 13, false);
        } else {
            triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + l.maxBox.h / 2, true);
        }
        right = l.maxBox.x - 1;
        f_.hits.push_back({Hit::MaximizeBox, l.maxBox, w.handle});
    }
    if (!l.minBox.empty()) {
        captionButton(l.minBox);
        triangle(c_, l.minBox.x + l.minBox.w / 2, l.minBox.y + l.minBox.h / 2, false);
        // The column at minBox.x - 1 holds the button's dividing line, so the title has to end
        // before it. This replaces the limit set by the maximize box.
        right = l.minBox.x - 1;
        f_.hits.push_back({Hit::MinimizeBox, l.minBox, w.handle});
    }
    Rect text{left, l.caption.y, right - left, l.caption.h};
    Canvas::ClipGuard clip(c_, text);
    // The title is centred between the boxes: 80 pixels of text in 200 start 60 in. One too long
    // for the space starts 2 pixels in and loses its end to the clip.
    int tw = f.width(w.title);
    f.draw(c_, text.x + std::max(2, (text.w - tw) / 2), text.y + (text.h - f.height()) / 2 + 1,
           w.title, ink);
}

void Painter::captionButton(const Rect &b) {
    c_.vline(b.x - 1, b.y, b.h, sys::kWindowFrame);
    raised(c_, b, 2);
}

}  // namespace render::paint
