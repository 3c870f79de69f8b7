// A window's menu bar and the popups open from it, drawn from a small scene made by hand: a bar
// with a grey item, a popup with a check mark, a separator, a grey item and accelerator texts.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "draw.h"
#include "font.h"
#include "palette.h"

namespace render {
namespace {

constexpr uint16_t kWindow = 0x400;
constexpr int kBarHeight = 18;  // with the line under it

enum Entry { kFile, kOpen, kSave, kSeparator, kExit, kMore, kDeeper, kGray, kHidden, kHelp };

// "Editor": File (open) holds Open... and Save (checked, selected), a separator, Exit (grey)
// and More, which opens a popup of its own; Gray is a grey popup; Help a command on the bar.
Element editor() {
    Element w;
    w.handle = kWindow;
    w.kind = Kind::Overlapped;
    w.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    w.title = "Editor";
    w.rect = {20, 20, 300, 200};
    w.active = true;
    w.menuBar = {
        {0, MF_POPUP | MF_HILITE, "&File", 0},
        {101, 0, "&Open...\tCtrl+O", 1},
        {102, MF_CHECKED | MF_HILITE, "&Save\tShift+F12", 1},
        {0, MF_SEPARATOR, "", 1},
        {103, MF_GRAYED, "E&xit", 1},
        {0, MF_POPUP, "&More", 1},
        {105, 0, "&Deeper", 2},
        {0, MF_POPUP | MF_GRAYED, "&Gray", 0},
        {150, 0, "&Hidden", 1},
        {200, 0, "&Help", 0},
    };
    w.menuOpen = 1;
    return w;
}

Frame drawn(const Element &w) {
    Scene s;
    s.windows.push_back(w);
    return draw(s);
}

// Where each menu item went, by its entry.
std::map<int, Rect> itemRects(const Frame &f) {
    std::map<int, Rect> out;
    for (const Hit &h : f.hits)
        if (h.part == Hit::BarItem && h.window == kWindow) out[h.id] = h.rect;
    return out;
}

std::set<uint8_t> coloursIn(const Frame &f, const Rect &r) {
    std::set<uint8_t> out;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) out.insert(f.canvas.at(x, y));
    return out;
}

// The columns of a rectangle that hold the colour.
std::pair<int, int> inkColumns(const Frame &f, const Rect &r, uint8_t ink) {
    int first = -1, last = -1;
    for (int x = r.x; x < r.right(); ++x)
        for (int y = r.y; y < r.bottom(); ++y)
            if (f.canvas.at(x, y) == ink) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

const Font &systemFont() {
    return *Fonts::get().system;
}

// The bar lies under the caption, across the window, with a line under it, and the client area
// begins below that line, as GetClientRect has it; its items run from its left in their order.
TEST(DrawMenus, TheBarLiesUnderTheCaptionAndTheClientAreaBelowIt) {
    Element plain = editor();
    plain.menuBar.clear();
    plain.menuOpen = 0;
    const Rect without = *drawn(plain).rectOf(kWindow, Hit::Client);
    Element w = editor();
    w.menuOpen = 0;
    const Frame f = drawn(w);
    const Rect client = *f.rectOf(kWindow, Hit::Client);
    EXPECT_EQ(client, (Rect{without.x, without.y + kBarHeight, without.w, without.h - kBarHeight}));
    const Rect bar = *f.rectOf(kWindow, Hit::MenuBar);
    EXPECT_EQ(bar, (Rect{without.x, without.y, without.w, kBarHeight - 1}));
    for (int x = bar.x; x < bar.right(); ++x)
        ASSERT_EQ(f.canvas.at(x, bar.bottom()), kBlack) << "the line under the bar at " << x;
    auto items = itemRects(f);
    ASSERT_EQ(items.size(), 3u) << "the bar's items alone: no popup is open";
    EXPECT_EQ(items[kFile].x, bar.x);
    EXPECT_EQ(items[kGray].x, items[kFile].right());
    EXPECT_EQ(items[kHelp].x, items[kGray].right());
    for (int e : {kFile, kGray, kHelp}) {
        EXPECT_EQ(items[e].y, bar.y);
        EXPECT_EQ(items[e].h, bar.h);
    }
    // Nothing of a popup below the bar.
    EXPECT_EQ(coloursIn(f, {client.x, client.y, 100, 60}), std::set<uint8_t>{sys::kWindow});
}

// The selected bar item is lit, a grey one grey, the others black on the menu's white; each
// with its mnemonic's letter underlined.
TEST(DrawMenus, BarItemsAreLitGreyOrPlainWithTheirMnemonicsUnderlined) {
    Element w = editor();
    w.menuOpen = 0;
    const Frame f = drawn(w);
    auto items = itemRects(f);
    struct Case {
        int entry;
        uint8_t background, ink;
        char letter;  // the mnemonic, the first letter of each
    };
    for (Case c : {Case{kFile, sys::kHighlight, sys::kHighlightText, 'F'},
                   Case{kGray, sys::kMenu, sys::kGrayText, 'G'},
                   Case{kHelp, sys::kMenu, sys::kMenuText, 'H'}}) {
        SCOPED_TRACE(c.entry);
        const Rect r = items[c.entry];
        EXPECT_EQ(coloursIn(f, r), (std::set<uint8_t>{c.background, c.ink}));
        // The underline: a line of ink as wide as the letter, under it.
        const Font &font = systemFont();
        const int x = r.x + 8, y = r.y + (r.h - font.height()) / 2 + font.ascent() + 1;
        for (int i = 0; i < font.advance(c.letter); ++i)
            EXPECT_EQ(f.canvas.at(x + i, y), c.ink) << "underline at " << i;
        EXPECT_NE(f.canvas.at(x + font.advance(c.letter) + 1, y), c.ink) << "past the letter";
    }
}

TEST(DrawMenus, AnMfHelpItemLiesAtTheRightEndOfTheBar) {
    Element w = editor();
    w.menuBar[kHelp].flags |= MF_HELP;
    const Frame f = drawn(w);
    auto items = itemRects(f);
    const Rect bar = *f.rectOf(kWindow, Hit::MenuBar);
    EXPECT_EQ(items[kHelp].right(), bar.right());
    EXPECT_EQ(items[kGray].x, items[kFile].right());
}

// The open popup hangs under its bar item, over the window, with its shadow: Save checked and
// lit, a separator line across, Exit grey, the accelerator texts ending at one right margin,
// More with its arrow; each item can be found, the separator is no item.
TEST(DrawMenus, AnOpenPopupShowsChecksSeparatorsGreyItemsAndAcceleratorsAtTheRight) {
    const Frame f = drawn(editor());
    auto items = itemRects(f);
    for (int e : {kOpen, kSave, kExit, kMore}) ASSERT_TRUE(items.count(e)) << e;
    EXPECT_FALSE(items.count(kSeparator));
    EXPECT_FALSE(items.count(kDeeper)) << "More's popup is not open";
    EXPECT_FALSE(items.count(kHidden));
    const Rect bar = *f.rectOf(kWindow, Hit::MenuBar);
    const Rect open = items[kOpen], save = items[kSave], exit = items[kExit], more = items[kMore];
    EXPECT_EQ(open.x, items[kFile].x + 1) << "inside the popup's frame, under File";
    EXPECT_EQ(open.y, bar.bottom() + 1);
    EXPECT_EQ(save.y, open.bottom());
    for (const Rect *r : {&save, &exit, &more}) EXPECT_EQ(r->w, open.w);
    // The popup's frame and its shadow.
    const Rect popup{open.x - 1, open.y - 1, open.w + 2, more.bottom() + 1 - (open.y - 1)};
    EXPECT_EQ(f.canvas.at(popup.x, popup.y + 5), kBlack);
    EXPECT_EQ(f.canvas.at(popup.right() - 1, popup.y + 5), kBlack);
    EXPECT_EQ(f.canvas.at(popup.x + 5, popup.bottom() - 1), kBlack);
    EXPECT_EQ(f.canvas.at(popup.right() + 1, popup.y + 5), kDarkGrey) << "the shadow at the right";
    EXPECT_EQ(f.canvas.at(popup.x + 5, popup.bottom() + 1), kDarkGrey) << "the shadow below";

    // Save is lit; Open plain; Exit grey, with nothing black.
    EXPECT_EQ(coloursIn(f, save), (std::set<uint8_t>{sys::kHighlight, sys::kHighlightText}));
    EXPECT_EQ(coloursIn(f, open), (std::set<uint8_t>{sys::kMenu, sys::kMenuText}));
    EXPECT_EQ(coloursIn(f, exit), (std::set<uint8_t>{sys::kMenu, sys::kGrayText}));
    // The check mark in the room left of Save's text, and none left of Open's.
    auto left = [&](const Rect &r) { return Rect{r.x, r.y, 16, r.h}; };
    EXPECT_NE(inkColumns(f, left(save), sys::kHighlightText).first, -1);
    EXPECT_EQ(inkColumns(f, left(open), sys::kMenuText).first, -1);
    // The separator: a black line across the popup between Save and Exit, nothing else there.
    const Rect gap{open.x, save.bottom(), open.w, exit.y - save.bottom()};
    ASSERT_GT(gap.h, 2);
    int lines = 0;
    for (int y = gap.y; y < gap.bottom(); ++y) {
        auto colours = coloursIn(f, {gap.x, y, gap.w, 1});
        if (colours == std::set<uint8_t>{kBlack}) ++lines;
        else EXPECT_EQ(colours, std::set<uint8_t>{sys::kMenu}) << "row " << y - gap.y;
    }
    EXPECT_EQ(lines, 1);
    // The accelerator texts end at the same margin from the right, each drawn where its width
    // puts it there.
    const Font &font = systemFont();
    struct Acc {
        Rect row;
        const char *text;
        uint8_t ink, background;
    };
    for (const Acc &a : {Acc{open, "Ctrl+O", sys::kMenuText, sys::kMenu},
                         Acc{save, "Shift+F12", sys::kHighlightText, sys::kHighlight}}) {
        SCOPED_TRACE(a.text);
        const int x = a.row.right() - 16 - font.width(a.text);
        Canvas alone(a.row.w, a.row.h, a.background);
        font.draw(alone, x - a.row.x, 3, a.text, a.ink);
        for (int y = 0; y < a.row.h; ++y)
            for (int dx = x - a.row.x; dx < a.row.w; ++dx)
                ASSERT_EQ(f.canvas.at(a.row.x + dx, a.row.y + y), alone.at(dx, y))
                    << "at " << dx << "," << y;
    }
    // More's arrow in the margin at its right.
    EXPECT_NE(inkColumns(f, {more.right() - 16, more.y, 16, more.h}, sys::kMenuText).first, -1);
    EXPECT_EQ(inkColumns(f, {open.right() - 16, open.y, 16, open.h}, sys::kMenuText).first, -1);

    // A click on the separator is on the popup, on no item.
    const Hit *h = f.at(open.x + 5, save.bottom() + 2);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->part, Hit::MenuPopup);
}

// With two popups open, the second hangs at the right of the first, level with its lit item;
// the popups lie over a window above the menu's own.
TEST(DrawMenus, ANestedPopupOpensBesideItsItemOverTheWindowsAbove) {
    Element w = editor();
    w.menuBar[kSave].flags &= static_cast<uint16_t>(~MF_HILITE);
    w.menuBar[kMore].flags |= MF_HILITE;
    w.menuOpen = 2;
    Element above;
    above.handle = 0x500;
    above.kind = Kind::Overlapped;
    above.style = WS_CAPTION | WS_SYSMENU;
    above.title = "Above";
    above.rect = {40, 60, 400, 300};
    Scene s;
    s.windows = {above, w};  // the topmost first
    const Frame f = draw(s);
    auto items = itemRects(f);
    ASSERT_TRUE(items.count(kDeeper));
    const Rect more = items[kMore], deeper = items[kDeeper];
    EXPECT_EQ(deeper.x, more.right() + 1) << "the frames of the two popups share their line";
    EXPECT_EQ(deeper.y, more.y);
    const Hit *h = f.at(deeper.x + 3, deeper.y + 3);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->part, Hit::BarItem);
    EXPECT_EQ(h->window, kWindow);
    EXPECT_EQ(h->id, kDeeper);
}

// TrackPopupMenu's popup lies with its corner where the program put it, its items found by
// their index among its own entries.
TEST(DrawMenus, ATrackedPopupLiesWhereTheProgramPutIt) {
    Element w = editor();
    for (auto &m : w.menuBar) m.flags &= static_cast<uint16_t>(~MF_HILITE);
    w.trackedMenu = {{301, MF_HILITE, "&First", 0}, {0, MF_SEPARATOR, "", 0}, {302, 0, "&Second", 0}};
    w.trackX = 100;
    w.trackY = 120;
    w.menuOpen = 1;
    const Frame f = drawn(w);
    std::map<int, Rect> rows;
    for (const Hit &h : f.hits)
        if (h.part == Hit::BarItem && h.id >= Hit::kTrackedItem) rows[h.id - Hit::kTrackedItem] = h.rect;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].x, 101);
    EXPECT_EQ(rows[0].y, 121);
    EXPECT_GT(rows[2].y, rows[0].bottom()) << "below the separator";
    EXPECT_EQ(coloursIn(f, rows[0]), (std::set<uint8_t>{sys::kHighlight, sys::kHighlightText}));
    EXPECT_EQ(itemRects(f).count(kOpen), 0u) << "no popup of the bar";
}

// A popup of a window near the right of the screen is moved onto it.
TEST(DrawMenus, APopupThatWouldLeaveTheScreenIsMovedOntoIt) {
    Element w = editor();
    w.rect = {600, 20, 300, 200};
    const Frame f = drawn(w);
    auto items = itemRects(f);
    EXPECT_LE(items[kOpen].right() + 1 + 2, kScreenWidth) << "the popup and its shadow";
}

}  // namespace
}  // namespace render
