// The painter the drawing is split over: the parts of a window (its frame, caption and menu), the
// controls, and the rest of a window's client area. Internal to the renderer.
#pragma once

#include <string_view>

#include "display.h"
#include "draw.h"
#include "palette.h"

namespace render::paint {

inline constexpr int kCaptionHeight = wire::kCaptionHeight;  // with the line under it
inline constexpr int kSizingFrame = 4;     // black, two of the border colour, black
inline constexpr int kDialogFrame = 5;     // black, three of the caption colour, black
inline constexpr int kIconSpacing = 76;
inline constexpr int kMenuItemPad = 3;
inline constexpr int kMenuSeparator = 9;
inline constexpr int kMenuLeft = 16;  // room for a check mark
inline constexpr int kMenuRight = 16;  // room for the arrow of an item that opens a popup
inline constexpr int kAcceleratorGap = 16;  // between an item's text and its accelerator text
inline constexpr int kBarItemPad = 8;       // each side of a menu bar item's text
inline constexpr int kMenuBarHeight = wire::kMenuBarHeight;  // with the line under it
inline constexpr int kScrollBarSize = 17;  // a vertical bar's width, a horizontal one's height

// A combo box's field, with its font: as tall as an edit field of the same font.
int comboFieldHeight(const Font &font);
// Whether a control is a drop-down combo box whose list is down.
bool listDropped(const Element &c);

inline const Fonts &fonts() {
    return Fonts::get();
}

inline bool hasCaption(const Element &w) {
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

// A raised 3-D face: light grey, white above and left, dark grey below and right.
void raised(Canvas &c, const Rect &r, int shadow);
// A solid triangle of the caption boxes and scroll arrows, pointing down or up, centred on
// (cx, cy).
void triangle(Canvas &c, int cx, int cy, bool up);

class Painter {
  public:
    explicit Painter(Frame &f) : f_(f), c_(f.canvas) {}

    void window(const Element &w, int iconIndex, bool menuOpen);
    void menu(const Element &w, int highlight, int iconIndex);
    // A window's menu bar (draw_menus.cpp), and the popups open from it.
    void menuBar(const Element &w, const WindowLayout &l);
    void menuPopups(const Element &w);

  private:
    static bool isGroup(const Element &w);
    // The window's parts (draw_frame.cpp).
    void checkMark(int x, int cy, uint8_t ink);
    void frame(const Element &w, const WindowLayout &l);
    void caption(const Element &w, const WindowLayout &l, bool menuOpen);
    void captionButton(const Rect &b);
    // One popup of a window's menu bar with its top-left corner at (x, y), moved onto the
    // screen where it would not fit: its items are the entries of these indices, in order; lit
    // entries are drawn selected. Where it went, and each item's row (by entry index).
    struct PopupPlace {
        Rect rect;
        std::vector<std::pair<size_t, Rect>> rows;
    };
    PopupPlace popup(const Element &w, const std::vector<size_t> &items, int x, int y);
    // The same of any entries (a menu bar's, a tracked popup's), the hits' ids from `idBase`.
    PopupPlace popup(uint16_t window, const std::vector<MenuItem> &entries,
                     const std::vector<size_t> &items, int x, int y, int idBase);
    // The popups open along the lit items from `opener` (an entry of `entries` whose popup is
    // at x, y), as many as `levels`.
    void popupChain(uint16_t window, const std::vector<MenuItem> &entries, size_t opener, int x,
                    int y, int levels, int idBase);
    // The window's own scroll bars, drawn as scroll bar controls are (draw.cpp).
    void windowBars(const Element &w, const WindowLayout &l);
    // A minimized window: its icon and its title under it, at its place along the bottom.
    void icon(const Element &w, int n);
    // A control of a window: `client` is its parent's client area on the screen.
    void child(const Element &top, const Element &c, const Rect &client, const Font &font,
               bool dialog);
    // The controls (draw_controls.cpp).
    void control(const Element &c, const Rect &r, const Font &font);
    void pushButton(const Element &c, const Rect &r, const Font &font);
    // A radio button's round mark in its square `b`, the dot inside when checked.
    void radioMark(const Rect &b, bool checked);
    // Edit fields, lists, combo boxes and scroll bars (draw_lists.cpp).
    // Where a control is seen: a drop-down combo box whose list is up, its field alone.
    static Rect visibleRect(const Element &c, const Rect &r, const Font &font);
    void scrollBar(const Rect &r, const ScrollPos &s, bool vertical, bool enabled);
    void editText(const Element &c, const Rect &field, const Font &font, bool multi);
    void edit(const Element &c, const Rect &r, const Font &font);
    void listRows(const Element &c, const Rect &area, const Font &font);
    void list(const Element &c, const Rect &r, const Font &font, bool framed);
    void comboBox(const Element &c, const Rect &r, const Font &font);
    // A drop-down combo box's list, drawn over the controls after it.
    void droppedList(const Element &c, const Rect &r, const Font &font);
    void rectangle(const Element &c, const Rect &r);
    // A message box's text, sign and buttons, laid out from them.
    void textScreen(const Element &w, const Rect &client);
    void messageBox(const Element &w, const Rect &client);
    // A Program Manager group: its items' icons in rows, each with its title under it.
    void programItems(const Element &w, const Rect &client);

    Frame &f_;
    Canvas &c_;
    // Drop-down lists that are down, to be drawn after the other controls: where, and which.
    std::vector<std::pair<Rect, const Element *>> dropped_;
};

}  // namespace render::paint
