// The renderer on scenes made by hand: where dialog controls go, what captions, check boxes and
// static texts look like, against Windows 3.0's rules and FreeType's own rendering of the font.
#include "draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "font.h"
#include "font_units.h"
#include "hand_scenes.h"
#include "palette.h"
#include "png_file.h"
#include "png_reader.h"
#include "temp_dir.h"

namespace render {
namespace {

namespace fs = std::filesystem;

using test::control;
using test::FreeTypeFont;
using test::optionsDialog;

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

// An edit field lays its text out (where its words wrap, where a click falls) by the library's
// table of the system font's advances; the screen draws the text in the system font.
TEST(Draw, TheLibrarysSystemFontAdvancesAreThoseTheScreenDrawsWith) {
    const Font &system = *Fonts::get().system;
    for (int ch = 0x20; ch < 0x100; ++ch)
        EXPECT_EQ(w16::systemAdvance(static_cast<unsigned char>(ch)),
                  system.advance(static_cast<unsigned char>(ch)))
            << "character " << ch << " of " << system.path();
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

Element iconOf(uint16_t handle, const std::string &title, bool active = false) {
    Element e;
    e.handle = handle;
    e.kind = Kind::Overlapped;
    e.style = WS_CAPTION | WS_SYSMENU;
    e.title = title;
    e.iconic = true;
    e.active = active;
    return e;
}

// An icon in front of a window in the order still lies beneath it: the window covering the
// screen looks exactly as it does alone, and a click where the icon is reaches the window.
TEST(Draw, IconsLieBeneathEveryWindow) {
    Element notepad;
    notepad.handle = 0x2000;
    notepad.kind = Kind::Overlapped;
    notepad.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    notepad.title = "Notepad - README.TXT";
    notepad.rect = {0, 0, 640, 480};
    notepad.active = true;
    Element edit = control(0x2004, 1, Kind::Edit, "", {});
    edit.du.reset();
    edit.rect = {0, 0, 632, 452};
    edit.style = WS_CHILD | ES_MULTILINE;
    for (int i = 0; i < 40; ++i) edit.text += "text of the file, line " + std::to_string(i) + "\r\n";
    notepad.children = {edit};
    Scene alone, both;
    alone.windows = {notepad};
    both.windows = {iconOf(0x3000, "RelayHub"), notepad};  // the icon is the topmost
    Frame a = draw(alone), b = draw(both);
    int differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) differ += a.canvas.at(x, y) != b.canvas.at(x, y);
    EXPECT_EQ(differ, 0);
    auto icon = b.rectOf(0x3000, Hit::Icon);
    ASSERT_TRUE(icon);
    const Hit *hit = b.at(icon->x + icon->w / 2, icon->y + icon->h / 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window, 0x2000);
}

// An icon's title is drawn on a background of its own, the desktop's (the highlight's when it
// is active): where another icon's long title lies under it, only its own title shows.
TEST(Draw, AnIconsTitleIsDrawnOnItsOwnBackground) {
    const std::string longTitle = "A title much wider than the space of one icon";
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        // The same places in both: the other icon, behind, is untitled in the one.
        Scene alone, both;
        alone.windows = {iconOf(0x3004, "Second icon's long title here", active),
                         iconOf(0x3000, "")};
        both.windows = {alone.windows[0], iconOf(0x3000, longTitle)};
        Frame a = draw(alone), b = draw(both);
        auto r = b.rectOf(0x3004, Hit::Icon);
        ASSERT_TRUE(r);
        int titleTop = r->y + 32 + 3;  // below the image
        std::set<uint8_t> colours;
        int differ = 0;
        for (int y = titleTop; y < r->bottom(); ++y)
            for (int x = r->x; x < r->right(); ++x) {
                differ += a.canvas.at(x, y) != b.canvas.at(x, y);
                colours.insert(b.canvas.at(x, y));
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(colours, active ? (std::set<uint8_t>{sys::kHighlight, sys::kHighlightText})
                                  : (std::set<uint8_t>{sys::kDesktop, sys::kWindowText}));
    }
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
