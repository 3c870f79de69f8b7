// The renderer on scenes made by hand: radio buttons' round marks, a window's own scroll bars,
// and a dialog's text in the font its template names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "draw.h"
#include "font.h"
#include "hand_scenes.h"
#include "palette.h"

namespace render {
namespace {

namespace fs = std::filesystem;
using test::control;
using test::FreeTypeFont;
using test::optionsDialog;

// Windows 3.0's radio button mark is round: in its 12-pixel square the corners keep the
// background while the outline touches the middle of each side, and the dot in the middle is
// there only when the button is checked.
TEST(Draw, ARadioButtonsMarkIsRoundWithADotWhenChecked) {
    Scene s;
    s.windows.push_back(optionsDialog());
    auto &kids = s.windows[0].children;
    kids.push_back(control(0x2024, 304, Kind::RadioButton, "&Low", {171, 50, 49, 12}));
    kids.push_back(control(0x2028, 305, Kind::RadioButton, "&High", {171, 64, 49, 12}));
    kids[kids.size() - 2].checked = true;
    Frame f = draw(s);
    struct Case {
        uint16_t handle;
        bool checked;
    };
    for (Case c : {Case{0x2024, true}, Case{0x2028, false}}) {
        SCOPED_TRACE(c.handle);
        auto r = f.rectOf(c.handle, Hit::Control);
        ASSERT_TRUE(r);
        const int box = std::min(12, r->h), top = r->y + (r->h - box) / 2;
        const Rect b{r->x, top, box, box};
        for (auto [x, y] : {std::pair{b.x, b.y},
                            {b.right() - 1, b.y},
                            {b.x, b.bottom() - 1},
                            {b.right() - 1, b.bottom() - 1},
                            {b.x + 1, b.y + 1}})
            EXPECT_EQ(f.canvas.at(x, y), sys::kWindow) << "corner " << x - b.x << "," << y - b.y;
        for (auto [x, y] : {std::pair{b.x + box / 2, b.y},
                            {b.x, b.y + box / 2},
                            {b.right() - 1, b.y + box / 2},
                            {b.x + box / 2, b.bottom() - 1}})
            EXPECT_EQ(f.canvas.at(x, y), kBlack) << "outline " << x - b.x << "," << y - b.y;
        const uint8_t centre = c.checked ? uint8_t{kBlack} : sys::kWindow;
        for (int d : {-1, 0})
            EXPECT_EQ(f.canvas.at(b.x + box / 2 + d, b.y + box / 2 + d), centre) << d;
        // Between the outline and the dot, white.
        EXPECT_EQ(f.canvas.at(b.x + 2, b.y + box / 2), sys::kWindow);
    }
}

// The first black pixel along a scroll bar's middle line between its arrows, from the bar's
// start: the thumb's leading edge; -1 when there is none.
int thumbAt(const Frame &f, const Rect &bar, bool vertical) {
    const int side = vertical ? bar.w : bar.h, length = vertical ? bar.h : bar.w;
    for (int i = side; i < length - side; ++i) {
        int x = vertical ? bar.x + bar.w / 2 : bar.x + i;
        int y = vertical ? bar.y + i : bar.y + bar.h / 2;
        if (f.canvas.at(x, y) == kBlack) return i;
    }
    return -1;
}

// A window with WS_VSCROLL and WS_HSCROLL has its bars inside its frame, along the right and
// the bottom of a client area made smaller by them, each thumb where its position lies in its
// range (0 to 100 until the program says), drawn over by none of the window's children.
TEST(Draw, AWindowsOwnScrollBarsLieInsideItsFrameWithTheirThumbsAtTheirPositions) {
    Element w;
    w.handle = 0x300;
    w.kind = Kind::Overlapped;
    w.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    w.title = "Scrolled";
    w.rect = {40, 30, 320, 240};
    w.active = true;
    Element cover = control(0x304, 5, Kind::Rectangle, "", {});
    cover.du.reset();
    cover.style = WS_CHILD | 0x4;  // SS_BLACKRECT, over the whole client area and beyond
    cover.rect = {0, 0, 1000, 1000};
    w.children.push_back(cover);
    Scene plain;
    plain.windows.push_back(w);
    const Rect inner = *draw(plain).rectOf(0x300, Hit::Client);
    struct Case {
        std::optional<ScrollPos> v, h;
        int vPercent, hPercent;  // where each thumb lies along its travel
    };
    const Case cases[] = {
        {ScrollPos{25, 0, 100}, ScrollPos{100, 0, 100}, 25, 100},
        {ScrollPos{-5, -10, 10}, ScrollPos{3, 3, 9}, 25, 0},
        {std::nullopt, ScrollPos{20, 0, 40}, 0, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vPercent * 1000 + c.hPercent);
        Scene s = plain;
        s.windows[0].style |= WS_VSCROLL | WS_HSCROLL;
        s.windows[0].vscroll = c.v;
        s.windows[0].hscroll = c.h;
        Frame f = draw(s);
        const Rect client = *f.rectOf(0x300, Hit::Client);
        EXPECT_EQ(client, (Rect{inner.x, inner.y, inner.w - 16, inner.h - 16}));
        // The bars' outer lines are the frame's and the caption's.
        const Rect v{client.right(), inner.y - 1, 17, client.h + 2};
        const Rect h{inner.x - 1, client.bottom(), client.w + 2, 17};
        for (int y = v.y; y < v.bottom(); ++y)
            ASSERT_EQ(f.canvas.at(v.x, y), kBlack) << "the vertical bar's left line at " << y;
        for (int x = h.x; x < h.right(); ++x)
            ASSERT_EQ(f.canvas.at(x, h.y), kBlack) << "the horizontal bar's top line at " << x;
        EXPECT_EQ(f.canvas.at(v.x + v.w / 2, v.y + 8), kBlack) << "the up arrow";
        EXPECT_EQ(f.canvas.at(v.x + v.w / 2, v.bottom() - v.w - 2), sys::kScrollBar) << "the shaft";
        EXPECT_EQ(thumbAt(f, v, true), v.w + c.vPercent * (v.h - 3 * v.w) / 100);
        EXPECT_EQ(thumbAt(f, h, false), h.h + c.hPercent * (h.w - 3 * h.h) / 100);
        EXPECT_EQ(f.canvas.at(client.right() + 8, client.bottom() + 8), sys::kButtonFace);
        EXPECT_EQ(f.canvas.at(client.right() - 1, client.bottom() - 1), kBlack);
    }
}

// A dialog whose template names another face or size has its text drawn in the installed bitmap
// font of that family nearest the size on a 96 dpi display (points * 4/3 pixels), its controls
// still where the library's base units put them; a face with no stand-in is drawn in 8-point Helv.
TEST(Draw, ADialogsTextIsDrawnInTheFontItsTemplateNames) {
    struct Case {
        std::string face;
        int points;
        std::string file;  // the X11 font drawn with
        BaseUnits base;    // the library's, for the face
    };
    const Case cases[] = {
        {"Courier", 10, "courR12", {8, 13}},  {"Tms Rmn", 12, "timR14", {7, 19}},
        {"helv", 14, "helvR18", {9, 23}},     {"Helv", 8, "helvR10", {6, 13}},
        {"Nonesuch", 10, "helvR10", {7, 16}},
    };
    const std::string text = "Wide and iii narrow";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face + " " + std::to_string(c.points));
        Element d = optionsDialog();
        d.fontFace = c.face;
        d.fontPoints = c.points;
        d.baseUnits = c.base;
        d.children = {control(0x3000, -1, Kind::Text, text, {4, 20, 184, 30})};
        Scene s;
        s.windows.push_back(d);
        Frame f = draw(s);
        auto client = f.rectOf(d.handle, Hit::Client);
        auto r = f.rectOf(0x3000, Hit::Control);
        ASSERT_TRUE(client && r);
        EXPECT_EQ(*r, (Rect{client->x + 4 * c.base.x / 4, client->y + 20 * c.base.y / 8,
                            184 * c.base.x / 4, 30 * c.base.y / 8}));
        const Font *named = Fonts::named(c.face, c.points);
        const std::string &path = named ? named->path() : Fonts::get().dialog->path();
        EXPECT_EQ(fs::path(path).filename().string().substr(0, c.file.size()), c.file) << path;
        FreeTypeFont ft(path);
        std::set<std::pair<int, int>> got;
        for (int y = r->y; y < r->bottom(); ++y)
            for (int x = r->x; x < r->right(); ++x)
                if (f.canvas.at(x, y) == sys::kWindowText) got.insert({x, y});
        EXPECT_EQ(got, ft.pixels(text, r->x, r->y));
    }
}

}  // namespace
}  // namespace render
