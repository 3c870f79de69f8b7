// The renderer on scenes made by hand: where dialog controls go, what captions, check boxes and
// static texts look like, against Windows 3.0's rules and FreeType's own rendering of the font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "draw.h"
#include "font.h"
#include "font_units.h"
#include "palette.h"
#include "png_file.h"
#include "png_reader.h"
#include "temp_dir.h"

namespace render {
namespace {

namespace fs = std::filesystem;

// The dialog font as FreeType itself renders it, without the renderer's glyph cache.
class FreeTypeFont {
  public:
    explicit FreeTypeFont(const std::string &path) {
        EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
        EXPECT_EQ(FT_New_Face(lib_, path.c_str(), 0, &face_), 0) << path;
        FT_Select_Size(face_, 0);
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
        // Windows' height of a font: its bounding box, over every character it has.
        for (int c = 0x20; c < 0x100; ++c) {
            if (FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            ascent_ = std::max(ascent_, face_->glyph->bitmap_top);
            descent_ = std::max(
                descent_, static_cast<int>(face_->glyph->bitmap.rows) - face_->glyph->bitmap_top);
        }
    }
    ~FreeTypeFont() {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    int ascent() const { return ascent_; }
    int height() const { return ascent_ + descent_; }
    int advance(char c) {
        FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        return static_cast<int>(face_->glyph->advance.x >> 6);
    }
    // Windows' dialog base units: the average width of the 52 letters, and the height.
    BaseUnits baseUnits() {
        int sum = 0;
        for (char c = 'a'; c <= 'z'; ++c)
            sum += advance(c) + advance(static_cast<char>(c - 'a' + 'A'));
        return {(sum + 26) / 52, height()};
    }
    // The pixels a text sets with its cell's top-left corner at (x, y).
    std::set<std::pair<int, int>> pixels(const std::string &text, int x, int y) {
        std::set<std::pair<int, int>> out;
        for (char c : text) {
            FT_Load_Char(face_, static_cast<unsigned char>(c),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            const FT_Bitmap &b = face_->glyph->bitmap;
            for (unsigned r = 0; r < b.rows; ++r)
                for (unsigned col = 0; col < b.width; ++col)
                    if ((b.buffer[r * b.pitch + col / 8] >> (7 - col % 8)) & 1)
                        out.insert({x + face_->glyph->bitmap_left + static_cast<int>(col),
                                    y + ascent() - face_->glyph->bitmap_top + static_cast<int>(r)});
            x += static_cast<int>(face_->glyph->advance.x >> 6);
        }
        return out;
    }
    int width(const std::string &text) {
        int w = 0;
        for (char c : text) w += advance(c);
        return w;
    }

  private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0, descent_ = 0;
};

Element control(uint16_t handle, int id, Kind kind, const std::string &title, Rect du) {
    Element e;
    e.handle = handle;
    e.id = id;
    e.kind = kind;
    e.title = title;
    e.du = du;
    e.style = WS_CHILD;
    return e;
}

// RELAYHUB's Options dialog as its template lays it out.
Element optionsDialog() {
    Element d;
    d.handle = 0x2004;
    d.kind = Kind::Dialog;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.title = "RelayHub Options";
    d.rect = {145, 128, 0, 0};
    d.du = Rect{97, 79, 231, 95};
    d.fontFace = "Helv";
    d.fontPoints = 8;
    d.active = true;
    d.children = {
        control(0x2008, -1, Kind::GroupBox, "When Windows starts, ", {9, 5, 152, 30}),
        control(0x200C, -1, Kind::GroupBox, "When RelayHub starts, ", {9, 38, 152, 30}),
        control(0x2010, 301, Kind::CheckBox, "&Start RelayHub automatically", {15, 17, 131, 12}),
        control(0x2014, 302, Kind::CheckBox, "&Hide automatically", {15, 50, 93, 12}),
        control(0x2018, 303, Kind::PushButton, "&Install RelayHub in Program Manager",
                {9, 74, 152, 17}),
        control(0x201C, 1, Kind::DefPushButton, "&OK", {171, 9, 49, 17}),
        control(0x2020, 2, Kind::PushButton, "C&ancel", {171, 28, 49, 17}),
    };
    return d;
}

uint8_t dark(const Frame &f, int x, int y) {
    return f.canvas.at(x, y);
}

TEST(Draw, DialogControlsLieAtTheirTemplateRectanglesInTheFontsBaseUnits) {
    FreeTypeFont ft(Fonts::get().dialog->path());
    const BaseUnits base = ft.baseUnits();
    Scene s;
    s.windows.push_back(optionsDialog());
    Frame f = draw(s);
    auto client = f.rectOf(0x2004, Hit::Client);
    ASSERT_TRUE(client);
    // The client area is the template's size.
    EXPECT_EQ(client->w, 231 * base.x / 4);
    EXPECT_EQ(client->h, 95 * base.y / 8);
    for (const Element &c : s.windows[0].children) {
        SCOPED_TRACE(c.title);
        Rect want{client->x + c.du->x * base.x / 4, client->y + c.du->y * base.y / 8,
                  c.du->w * base.x / 4, c.du->h * base.y / 8};
        auto got = f.rectOf(c.handle, Hit::Control);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, want);
        // What is drawn there begins at the rectangle's edges: a button's outline (its corner
        // left out), a group box's left line, a check box's square.
        if (c.kind == Kind::PushButton || c.kind == Kind::DefPushButton) {
            for (int x = want.x + 1; x < want.right() - 1; ++x) {
                ASSERT_EQ(dark(f, x, want.y), kBlack) << "top edge at x " << x;
                ASSERT_EQ(dark(f, x, want.bottom() - 1), kBlack) << "bottom edge at x " << x;
            }
            EXPECT_EQ(dark(f, want.x, want.y), sys::kWindow) << "the corner is rounded off";
            EXPECT_EQ(dark(f, want.x + 3, want.y - 1), sys::kWindow);
            EXPECT_EQ(dark(f, want.x + 3, want.bottom()), sys::kWindow);
        } else if (c.kind == Kind::GroupBox) {
            EXPECT_EQ(dark(f, want.x, want.y + want.h / 2), kBlack);
            EXPECT_EQ(dark(f, want.x - 1, want.y + want.h / 2), sys::kWindow);
            EXPECT_EQ(dark(f, want.x + 4, want.bottom() - 1), kBlack);
        } else if (c.kind == Kind::CheckBox) {
            EXPECT_EQ(dark(f, want.x, want.y + want.h / 2), kBlack);
            EXPECT_EQ(dark(f, want.x - 1, want.y + want.h / 2), sys::kWindow);
        }
    }
}

// The program library lays dialogs out with base units from a table of its own; those of the two
// fonts the screen is drawn with must be what these fonts measure, or controls drawn in them
// would not fit where the library put them.
TEST(Draw, TheLibrarysBaseUnitsAreThoseOfTheFontsTheScreenIsDrawnWith) {
    FreeTypeFont helv(Fonts::get().dialog->path()), system(Fonts::get().system->path());
    BaseUnits h = helv.baseUnits(), s = system.baseUnits();
    // The system font's cell is the VGA one, 16 rows, with leading above a shorter box.
    ASSERT_LE(s.y, 16) << Fonts::get().system->path();
    s.y = 16;
    EXPECT_EQ(w16::fontBaseUnits("Helv", 8), (w16::BaseUnits{h.x, h.y}))
        << Fonts::get().dialog->path();
    EXPECT_EQ(w16::systemBaseUnits(), (w16::BaseUnits{s.x, s.y})) << Fonts::get().system->path();
    // And the renderer's own measure of them agrees.
    EXPECT_EQ(Fonts::get().dialog->baseUnits(), h);
    EXPECT_EQ(Fonts::get().system->baseUnits(), s);
}

// The pixels inside a check box's square (the square at the control's left, as tall as the
// control up to 12 pixels, its frame left out) that are black.
int marks(const Frame &f, const Rect &r) {
    int box = std::min(12, r.h), top = r.y + (r.h - box) / 2, n = 0;
    for (int y = top + 1; y < top + box - 1; ++y)
        for (int x = r.x + 1; x < r.x + box - 1; ++x) n += f.canvas.at(x, y) == kBlack;
    return n;
}

TEST(Draw, ACheckBoxShowsItsMarkOnlyWhenChecked) {
    Scene s;
    s.windows.push_back(optionsDialog());
    s.windows[0].children[2].checked = true;  // Start RelayHub automatically
    Frame f = draw(s);
    auto checked = f.rectOf(0x2010, Hit::Control), unchecked = f.rectOf(0x2014, Hit::Control);
    ASSERT_TRUE(checked && unchecked);
    EXPECT_EQ(marks(f, *unchecked), 0);
    // Windows 3.0's mark is a cross: both diagonals of the square's inside.
    int box = std::min(12, checked->h), top = checked->y + (checked->h - box) / 2;
    for (int i = 1; i < box - 1; ++i) {
        EXPECT_EQ(f.canvas.at(checked->x + i, top + i), kBlack) << i;
        EXPECT_EQ(f.canvas.at(checked->x + box - 1 - i, top + i), kBlack) << i;
    }
    s.windows[0].children[2].checked = false;
    EXPECT_EQ(marks(draw(s), *checked), 0);
}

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

TEST(Draw, ActiveAndInactiveCaptionsHaveWindows30sDefaultColours) {
    Scene s;
    for (int i = 0; i < 2; ++i) {
        Element w;
        w.handle = static_cast<uint16_t>(0x100 + i);
        w.kind = Kind::Overlapped;
        w.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        w.title = i == 0 ? "Active" : "Inactive";
        w.rect = {10 + 310 * i, 40, 300, 200};
        w.active = i == 0;
        s.windows.push_back(w);
    }
    Frame f = draw(s);
    // The colours a caption is drawn in, as RGB.
    auto colours = [&](uint16_t h) {
        std::set<std::tuple<int, int, int>> out;
        auto r = f.rectOf(h, Hit::Caption);
        EXPECT_TRUE(r);
        auto sys = f.rectOf(h, Hit::SysMenuBox), min = f.rectOf(h, Hit::MinimizeBox);
        for (int y = r->y; y < r->bottom(); ++y)
            for (int x = sys->right() + 1; x < min->x - 1; ++x) {
                Rgb c = kVgaPalette[f.canvas.at(x, y)];
                out.insert({c.r, c.g, c.b});
            }
        return out;
    };
    using C = std::set<std::tuple<int, int, int>>;
    // Active: white text on dark blue; inactive: black text on white.
    EXPECT_EQ(colours(0x100), (C{{0, 0, 128}, {255, 255, 255}}));
    EXPECT_EQ(colours(0x101), (C{{255, 255, 255}, {0, 0, 0}}));
}

TEST(Draw, AStaticTextsPixelsAreTheFontsRenderingOfIt) {
    FreeTypeFont ft(Fonts::get().dialog->path());
    Scene s;
    Element d = optionsDialog();
    d.children.clear();
    const std::string left = "All rights reserved.", centred = "Version 2.00";
    Element a = control(0x3000, -1, Kind::Text, left, {4, 20, 184, 9});
    Element b = control(0x3004, -1, Kind::Text, centred, {0, 40, 184, 9});
    b.align = Align::Centre;
    d.children = {a, b};
    s.windows.push_back(d);
    Frame f = draw(s);
    for (auto [handle, text, centre] :
         {std::tuple{0x3000, left, false}, std::tuple{0x3004, centred, true}}) {
        SCOPED_TRACE(text);
        auto r = f.rectOf(static_cast<uint16_t>(handle), Hit::Control);
        ASSERT_TRUE(r);
        int x = centre ? r->x + (r->w - ft.width(text)) / 2 : r->x;
        auto want = ft.pixels(text, x, r->y);
        ASSERT_FALSE(want.empty());
        std::set<std::pair<int, int>> got;
        for (int y = r->y; y < r->bottom(); ++y)
            for (int px = r->x; px < r->right(); ++px)
                if (f.canvas.at(px, y) == sys::kWindowText) got.insert({px, y});
        EXPECT_EQ(got, want);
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

TEST(Draw, MessageBoxSignsDifferAndItsButtonsCanBeFound) {
    std::set<std::vector<uint8_t>> signs;
    for (StockIcon sign :
         {StockIcon::Hand, StockIcon::Exclamation, StockIcon::Question, StockIcon::Asterisk}) {
        Element box;
        box.handle = 0x500;
        box.kind = Kind::MessageBox;
        box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        box.title = "RelayHub";
        box.text = "Cannot start NOTEPAD.EXE.";
        box.stock = sign;
        box.active = true;
        Element ok = control(0x504, 1, Kind::DefPushButton, "OK", {});
        Element cancel = control(0x508, 2, Kind::PushButton, "Cancel", {});
        ok.du = cancel.du = std::nullopt;
        box.children = {ok, cancel};
        Scene s;
        s.windows.push_back(box);
        Frame f = draw(s);
        auto client = f.rectOf(0x500, Hit::Client);
        auto a = f.rectOf(0x504, Hit::Control), b = f.rectOf(0x508, Hit::Control);
        ASSERT_TRUE(client && a && b);
        EXPECT_EQ(a->intersect(*b).w, 0) << "the buttons do not overlap";
        EXPECT_EQ(client->intersect(*a), *a);
        EXPECT_EQ(client->intersect(*b), *b);
        ASSERT_TRUE(f.at(a->x + 2, a->y + 2));
        EXPECT_EQ(f.at(a->x + 2, a->y + 2)->id, 1);
        EXPECT_EQ(f.at(b->x + 2, b->y + 2)->id, 2);
        std::vector<uint8_t> icon;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                icon.push_back(f.canvas.at(client->x + 16 + x, client->y + 16 + y));
        signs.insert(icon);
    }
    EXPECT_EQ(signs.size(), 4u);
}

// A window holding one multi-line edit control, as Notepad's.
Scene editScene(const std::string &text, int firstLine) {
    Element w;
    w.handle = 0x3000;
    w.kind = Kind::Overlapped;
    w.style = WS_OVERLAPPED | WS_CAPTION;
    w.title = "Editor";
    w.rect = {20, 20, 300, 200};
    Element e = control(0x3004, 1, Kind::Edit, "", {});
    e.du.reset();
    e.style = WS_CHILD | 0x0004;  // ES_MULTILINE
    e.rect = {10, 10, 120, 90};
    e.text = text;
    e.firstLine = firstLine;
    w.children.push_back(e);
    Scene s;
    s.windows.push_back(w);
    return s;
}

TEST(Draw, AMultiLineEditShowsItsLinesFromItsFirstVisibleLineClippedToItself) {
    const std::string longLine(200, 'W');
    Frame from1 = draw(editScene("zero\r\none\r\n" + longLine + "\r\nthree", 1));
    Frame alone = draw(editScene("one\r\n" + longLine + "\r\nthree", 0));
    auto r = from1.rectOf(0x3004, Hit::Control);
    ASSERT_TRUE(r);
    // Scrolled down by one line, it shows what the text without its first line shows.
    int ink = 0;
    for (int y = r->y; y < r->bottom(); ++y)
        for (int x = r->x; x < r->right(); ++x) {
            ASSERT_EQ(from1.canvas.at(x, y), alone.canvas.at(x, y)) << x << "," << y;
            ink += from1.canvas.at(x, y) == kBlack;
        }
    EXPECT_GT(ink, 50);
    // The long line stops at the control's edge; the window around it stays blank.
    for (int y = r->y; y < r->bottom(); ++y)
        for (int x = r->right(); x < r->right() + 20; ++x)
            ASSERT_EQ(from1.canvas.at(x, y), sys::kWindow) << x << "," << y;
    // Lines break at CR LF only, and each is one line: "one" is on the first row, alone.
    const Font &font = *Fonts::get().system;
    Rect firstRow{r->x, r->y, r->w, font.height()};
    int firstInk = 0, secondInk = 0;
    for (int x = firstRow.x; x < firstRow.right(); ++x)
        for (int y = firstRow.y; y < firstRow.bottom(); ++y) {
            firstInk += from1.canvas.at(x, y) == kBlack && x > r->x + font.width("one") + 2;
            secondInk += from1.canvas.at(x, y + font.height()) == kBlack;
        }
    EXPECT_EQ(firstInk, 0);
    EXPECT_GT(secondInk, font.width(longLine.substr(0, 10)));
    // Past its last line it shows nothing at all.
    Frame past = draw(editScene("zero\r\none", 5));
    for (int y = r->y; y < r->bottom(); ++y)
        for (int x = r->x; x < r->right(); ++x)
            ASSERT_EQ(past.canvas.at(x, y), sys::kWindow) << x << "," << y;
}

TEST(Draw, TextIsWrappedAtBlanksAndLineBreaks) {
    const Font &font = *Fonts::get().dialog;
    const int w = font.width("Hello world");
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Hello world", {"Hello world"}},
        {"Hello world again", {"Hello world", "again"}},
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {""}},
        {"a\tb", {"a       b"}},
    };
    for (const Case &c : cases) EXPECT_EQ(wrapText(font, c.text, w), c.lines) << c.text;
    // A word wider than the line is cut where it must be, and nothing of it is lost.
    auto lines = wrapText(font, "Hellohellohello", w / 2);
    std::string joined;
    for (auto &l : lines) {
        EXPECT_LE(font.width(l), w / 2) << l;
        joined += l;
    }
    EXPECT_EQ(joined, "Hellohellohello");
}

TEST(Png, ACanvasReadsBackAsItWasDrawn) {
    const testing_support::TempDir dir("render_test");
    Canvas c(17, 3);  // an odd width: the last byte of a row holds one pixel
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 17; ++x) c.set(x, y, static_cast<uint8_t>((x + 5 * y) % 16));
    const std::string path = dir.str() + "/c.png";
    writePng(c, path);
    std::string error;
    auto p = render_test::readPng(path, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 17);
    EXPECT_EQ(p->height, 3);
    EXPECT_EQ(p->pixels, c.pixels());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(Png, AFileThatCannotBeWrittenSaysWhich) {
    const testing_support::TempDir dir("render_test");
    const std::string path = dir.str() + "/no/such/dir/c.png";
    try {
        writePng(Canvas(4, 4), path);
        FAIL() << "written";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find(dir.str() + "/no/such/dir/c.png"), std::string::npos)
            << e.what();
    }
}

TEST(Fonts, TheSizeNearestThePixelHeightIsChosen) {
    const testing_support::TempDir dir("render_test");
    for (const char *name : {"helvR08.pcf.gz", "helvR10.pcf.gz", "helvR10-ISO8859-1.pcf.gz",
                             "helvR12.pcf.gz", "helvB12.pcf.gz", "courR10.pcf.gz"})
        std::ofstream(dir.str() + "/" + name) << "x";
    struct Case {
        std::string weight;
        int pixels;
        std::string file;
    };
    // 75 dpi: 8 points are 8 pixels, 10 are 10, 12 are 13.
    const Case cases[] = {
        {"R", 10, "helvR10.pcf.gz"}, {"R", 11, "helvR10.pcf.gz"}, {"R", 13, "helvR12.pcf.gz"},
        {"R", 1, "helvR08.pcf.gz"},  {"B", 10, "helvB12.pcf.gz"}, {"O", 10, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findBitmapFont({dir.str() + "/missing", dir.str()}, "helv", c.weight, c.pixels),
                  c.file.empty() ? "" : dir.str() + "/" + c.file)
            << c.weight << " " << c.pixels;
}

}  // namespace
}  // namespace render
