// Draws a scene as Windows 3.0 draws the screen on a 640x480 VGA display, and says where each
// part of it went, so that a point on the picture can be taken back to a window, a control, a
// caption box or a menu item.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas.h"
#include "display.h"
#include "font.h"
#include "scene.h"

namespace render {

using wire::kScreenHeight;
using wire::kScreenWidth;

// Where a part of a window was drawn.
struct Hit {
    enum Part {
        Window,  // a top-level window's whole rectangle
        Client,  // its client area
        Caption,
        SysMenuBox,
        MinimizeBox,
        MaximizeBox,
        Control,   // a child window: control holds its handle, id its id
        Icon,      // a minimized window's icon and its title
        MenuItem,  // an item of the open system menu: id is its index in sysMenu
        // An item of a window's menu bar or of a popup open from it: id is its index in the
        // window's menuBar; or of the popup TrackPopupMenu shows: kTrackedItem + its index in
        // the window's trackedMenu.
        BarItem,
        MenuBar,    // a window's menu bar, where no item is
        MenuPopup,  // a popup open from a window's menu bar, where no item is
    };
    static constexpr int kTrackedItem = 0x10000;
    Part part;
    Rect rect;             // on the screen
    uint16_t window = 0;   // the top-level window it belongs to
    uint16_t control = 0;  // the control, for Control
    int id = 0;
};

struct Frame {
    Canvas canvas{kScreenWidth, kScreenHeight};
    std::vector<Hit> hits;  // in drawing order: a later one lies over an earlier one

    // The topmost part at a point, nullptr where there is only the desktop.
    const Hit *at(int x, int y) const;
    // Where a window or a control (by handle) was drawn, or one of a window's parts.
    std::optional<Rect> rectOf(uint16_t handle, Hit::Part part = Hit::Window) const;
};

// The palette colour of a text attribute's colour number (0-15: blue is 1, red 4), as a colour
// text display shows it.
uint8_t textAttributeColour(int number);

// Where the cursor of a DOS window is drawn in the frame, for a page that makes it blink: the
// topmost DOS window's cursor, when it shows (on the screen, not under another window), with
// the colour of its cell's background, which hides it.
struct TextCursor {
    Rect rect;
    uint8_t background = 0;
};
std::optional<TextCursor> textCursor(const Scene &scene, const Frame &frame);

// Draws the screen.
Frame draw(const Scene &scene);
// Draws one top-level window alone, on a canvas of its own size (the window's rectangle as the
// screen would show it). nullopt when the scene has no visible window with that handle.
std::optional<Canvas> drawWindow(const Scene &scene, uint16_t handle);

// A template rectangle in dialog units, in pixels: x and widths by base.x/4, y and heights by
// base.y/8, as MapDialogRect converts them.
Rect dialogToPixels(const Rect &du, BaseUnits base);
// The place of the n-th minimized window's icon along the bottom of the screen.
Rect iconSlot(int n);

// The parts of a top-level window, on the screen.
struct WindowLayout {
    Rect outer, caption, sysBox, minBox, maxBox, client;
    // A top-level window's menu bar, under its caption, without the line under it.
    Rect menuBar;
    // The window's own scroll bars (WS_VSCROLL, WS_HSCROLL) along the right and the bottom of
    // its client area, their outer lines on the frame's, and the square between the two.
    Rect vbar, hbar, corner;
    int border = 0;  // width of the frame
};
WindowLayout layoutWindow(const Element &window);

// Draws text (with its '&' mnemonic underlined; "&&" is an '&') with its cell's top at y;
// returns its width.
int drawMnemonic(Canvas &canvas, const Font &font, int x, int y, std::string_view text,
                 uint8_t colour);
int mnemonicWidth(const Font &font, std::string_view text);
// Text broken into lines that fit `width` pixels, at blanks where it can be and at line breaks.
std::vector<std::string> wrapText(const Font &font, std::string_view text, int width);

}  // namespace render
