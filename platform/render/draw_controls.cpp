// The standard controls as Windows 3.0 draws them: push buttons, check boxes and radio
// buttons, group boxes, static texts, icons and rectangles.
#include <algorithm>

#include "painter.h"

namespace render::paint {

namespace {
// Style bit of a scroll bar control that stands upright; without it the bar lies flat.
constexpr uint32_t kScrollVertical = 0x01;

// A radio button's mark, 12 pixels square: a round outline ('#'), white inside ('.'), the dot
// of a checked button ('o'); the corners (' ') keep the background.
// clang-format off
constexpr const char *kRadioMark[12] = {
    "    ####    ",
    "  ##....##  ",
    " #........# ",
    " #...oo...# ",
    "#...oooo...#",
    "#..oooooo..#",
    "#..oooooo..#",
    "#...oooo...#",
    " #...oo...# ",
    " #........# ",
    "  ##....##  ",
    "    ####    ",
};
// clang-format on
}  // namespace

void Painter::radioMark(const Rect &b, bool checked) {
    // Scaled down, not clipped, in a control too short for the whole mark.
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            // Each pixel takes the nearest earlier one of the pattern: in a mark 6 pixels high,
            // row 2 reads pattern row 4, and at 12 every row reads itself. With no height or width
            // the loops do not run, so nothing is divided by zero.
            char p = kRadioMark[y * 12 / b.h][x * 12 / b.w];
            // The dot of an unchecked button falls through to the next branch and is painted white
            // like the rest of the inside.
            if (p == '#' || (p == 'o' && checked))
                c_.set(b.x + x, b.y + y, sys::kWindowFrame);
            else if (p != ' ')
                c_.set(b.x + x, b.y + y, sys::kWindow);
        }
}

// SS_BLACKRECT to SS_WHITEFRAME: filled or framed in the window frame's colour, the desktop's
// or the window background's.
void Painter::rectangle(const Element &c, const Rect &r) {
    const uint32_t type = c.style & 0x0F;
    static constexpr uint8_t colours[] = {sys::kWindowFrame, sys::kDesktop, sys::kWindow};
    const bool frame = type >= SS_BLACKFRAME;
    // Filled and framed types follow one another in the same order of colours, so one table serves
    // both: SS_GRAYFRAME is one past SS_BLACKFRAME and takes entry 1, the desktop's colour.
    const uint8_t colour = colours[(type - (frame ? SS_BLACKFRAME : SS_BLACKRECT)) % 3];
    if (frame)
        c_.frame(r, colour);
    else
        c_.fill(r, colour);
}

// Paints one control and cuts off whatever leaves its rectangle, focus frames and long texts
// included. Nested controls are not painted here; Painter::child goes on to them afterwards.
void Painter::control(const Element &c, const Rect &r, const Font &font) {
    Canvas::ClipGuard clip(c_, r);
    const uint8_t ink = c.enabled ? sys::kWindowText : sys::kGrayText;
    switch (c.kind) {
        case Kind::PushButton:
        case Kind::DefPushButton:
            pushButton(c, r, font);
            break;
        case Kind::CheckBox:
        case Kind::RadioButton: {
            // The mark shrinks with a control lower than 12 pixels and is centred in a higher one:
            // at a height of 20 it starts 4 pixels down.
            const int box = std::min(12, r.h);
            Rect b{r.x, r.y + (r.h - box) / 2, box, box};
            if (c.kind == Kind::RadioButton) {
                radioMark(b, c.checked);
            } else {
                c_.fill(b, sys::kWindow);
                c_.frame(b, sys::kWindowFrame);
                if (c.checked)
                    for (int i = 1; i < box - 1; ++i) {
                        // Both diagonals are drawn in one pass, from 1 to box - 2, so they stay
                        // inside the outline.
                        c_.set(b.x + i, b.y + i, sys::kWindowFrame);
                        c_.set(b.right() - 1 - i, b.y + i, sys::kWindowFrame);
                    }
            }
            int tx = b.right() + 4, ty = r.y + (r.h - font.height()) / 2;
            int tw = drawMnemonic(c_, font, tx, ty, c.title, ink);
            if (c.focus)
                c_.dottedFrame({tx - 1, ty - 1, tw + 2, font.height() + 2}, sys::kWindowFrame);
            break;
        }
        case Kind::GroupBox: {
            int lineY = r.y + font.height() / 2;
            // The top line runs through the middle of the title, and the height is shortened by as
            // much, so the bottom stays on the control's edge. Only the outline is drawn, which
            // leaves controls already painted inside it visible.
            c_.frame({r.x, lineY, r.w, r.h - (lineY - r.y)}, sys::kWindowFrame);
            int tw = mnemonicWidth(font, c.title);
            if (tw > 0) {
                // Clears the line behind the title, with 2 pixels to spare on either side; an
                // empty title leaves the line whole.
                c_.fill({r.x + 8, r.y, tw + 4, font.height()}, sys::kWindow);
                drawMnemonic(c_, font, r.x + 10, r.y, c.title, ink);
            }
            break;
        }
        case Kind::Text: {
            int y = r.y;
            for (const std::string &line : wrapText(font, c.title, r.w)) {
                // Each line is aligned by itself, by its width as drawMnemonic draws it, so that a
                // '&' marking a mnemonic does not shift it.
                int w = mnemonicWidth(font, line);
                int x = c.align == Align::Centre  ? r.x + (r.w - w) / 2
                        : c.align == Align::Right ? r.right() - w
                                                  : r.x;
                drawMnemonic(c_, font, x, y, line, ink);
                y += font.height();
            }
            break;
        }
        case Kind::StaticIcon:
            if (c.icon) c.icon->draw(c_, r.x, r.y);
            break;
        case Kind::Edit:
            edit(c, r, font);
            break;
        case Kind::ListBox:
            list(c, r, font, c.style & WS_BORDER);
            break;
        case Kind::ComboBox:
            comboBox(c, r, font);
            break;
        case Kind::ScrollBar:
            scrollBar(r, c.scroll.value_or(ScrollPos{}), c.style & kScrollVertical, c.enabled);
            break;
        case Kind::Rectangle:
            rectangle(c, r);
            break;
        // These kinds paint nothing as controls; program items are drawn by programItems.
        case Kind::ProgramItem:
        case Kind::Overlapped:
        case Kind::Dialog:
        case Kind::MessageBox:
        case Kind::Other:
            break;
    }
}

// Relies on the caller's clip: control and messageBox both set it to the button's rectangle, so a
// title too wide is cut at both ends.
void Painter::pushButton(const Element &c, const Rect &r, const Font &font) {
    const bool def = c.kind == Kind::DefPushButton;
    const int edge = def ? 2 : 1;
    // The black outline, its corners left out: Windows 3.0's rounded button.
    for (int i = 0; i < edge; ++i) {
        // Lines start one pixel in and end one short, so the four corner pixels keep the
        // background. A default button repeats this one pixel further in for its thicker outline.
        c_.hline(r.x + 1, r.y + i, r.w - 2, sys::kWindowFrame);
        c_.hline(r.x + 1, r.bottom() - 1 - i, r.w - 2, sys::kWindowFrame);
        c_.vline(r.x + i, r.y + 1, r.h - 2, sys::kWindowFrame);
        c_.vline(r.right() - 1 - i, r.y + 1, r.h - 2, sys::kWindowFrame);
    }
    // The face fills what the outline leaves: a default button of 64 by 26 has a face of 60 by 22,
    // a plain one 62 by 24.
    raised(c_, r.inset(edge), 2);
    int tw = mnemonicWidth(font, c.title);
    int tx = r.x + (r.w - tw) / 2, ty = r.y + (r.h - font.height()) / 2;
    drawMnemonic(c_, font, tx, ty, c.title, c.enabled ? sys::kButtonText : sys::kGrayText);
    if (c.focus) c_.dottedFrame({tx - 2, ty - 1, tw + 4, font.height() + 2}, sys::kWindowFrame);
}

}  // namespace render::paint
