// DLGTEST's "Controls" dialog as the screen shows it: every control where its template and the
// dialog's base units put it, and what edit fields, lists, combo boxes, scroll bars and static
// rectangles show of their state.
#include <gtest/gtest.h>

#include <filesystem>

// Before the renderer's headers: it names window styles that those define as macros.
// clang-format off
#include "dlgtest_session.h"
// clang-format on

#include "adapter.h"
#include "draw.h"
#include "palette.h"

namespace {

namespace fs = std::filesystem;
using render::Frame;
using render::Hit;
using render::Rect;
namespace sys = render::sys;

constexpr char kControls[] = "Controls";
constexpr int kDropList = 203, kSimple = 204, kDropDown = 205, kScroll = 206, kHScroll = 208;

class ControlsScreenTest : public dlgtest::DialogTest {
  protected:
    render::Scene scene() {
        render::IconSource icons;
        return render::sceneFromSnapshot(snapshot(), icons,
                                         fs::path(testing_session::bin("win")).parent_path());
    }
    Frame screen() { return render::draw(scene()); }
    Rect drawn(const Frame &f, int id) {
        auto r = f.rectOf(control(kControls, id).hwnd, Hit::Control);
        EXPECT_TRUE(r) << "control " << id << " was not drawn";
        return r.value_or(Rect{});
    }
    static int count(const Frame &f, const Rect &r, uint8_t colour) {
        int n = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) n += f.canvas.at(x, y) == colour;
        return n;
    }
    // The first black pixel of a scroll bar's middle line between its arrows: the thumb's
    // leading edge, as an offset from the bar's start; -1 when there is none.
    static int thumbAt(const Frame &f, const Rect &bar, bool vertical) {
        const int side = vertical ? bar.w : bar.h, length = vertical ? bar.h : bar.w;
        for (int i = side; i < length - side; ++i) {
            int x = vertical ? bar.x + bar.w / 2 : bar.x + i;
            int y = vertical ? bar.y + i : bar.y + bar.h / 2;
            if (f.canvas.at(x, y) == render::kBlack) return i;
        }
        return -1;
    }
};

TEST_F(ControlsScreenTest, EachControlIsDrawnWhereItsTemplateAndTheBaseUnitsPutIt) {
    auto d = open("Controls...", kControls);
    ASSERT_TRUE(d.facts.baseUnits);
    const int bx = d.facts.baseUnits->cx, by = d.facts.baseUnits->cy;
    Frame f = screen();
    auto client = f.rectOf(d.hwnd, Hit::Client);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->w, 220 * bx / 4);
    EXPECT_EQ(client->h, 160 * by / 8);
    int checked = 0;
    for (const wire::WindowSnap &c : children(d.hwnd)) {
        SCOPED_TRACE("control " + std::to_string(static_cast<int16_t>(c.id)) + " " + c.className);
        ASSERT_TRUE(c.facts.du);
        const wire::DialogRect &du = *c.facts.du;
        Rect want{client->x + du.x * bx / 4, client->y + du.y * by / 8, du.cx * bx / 4,
                  du.cy * by / 8};
        // Where the session has it, too: the library laid it out with the same units.
        EXPECT_EQ(want, (Rect{client->x + c.x, client->y + c.y, c.w, c.h}));
        auto got = f.rectOf(c.hwnd, Hit::Control);
        ASSERT_TRUE(got);
        const int id = static_cast<int16_t>(c.id);
        if (id == kDropList || id == kDropDown) {
            // A drop-down's list is up: its field alone is seen, at the template's top.
            EXPECT_EQ((Rect{got->x, got->y, got->w, 0}), (Rect{want.x, want.y, want.w, 0}));
            EXPECT_GT(got->h, 12);
            EXPECT_LT(got->h, want.h);
        } else {
            EXPECT_EQ(*got, want);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 23);
}

TEST_F(ControlsScreenTest, ListsLightTheirSelectedItemsOnly) {
    open("Controls...", kControls);
    Frame f = screen();
    const int rowH = render::Fonts::get().dialog->height();
    // "Pear" (the fourth item, from the top) is selected in the first list, "one" in the second.
    struct Case {
        int id;
        int selectedRow;
    };
    for (Case c : {Case{201, 3}, Case{202, 0}, Case{kSimple, 1}}) {
        SCOPED_TRACE("list " + std::to_string(c.id));
        Rect r = drawn(f, c.id);
        int top = r.y + 1;
        if (c.id == kSimple) {
            // A simple combo box's list lies under its field: its rows begin below the line
            // between them.
            int y = r.y + 1;
            while (y < r.bottom() && f.canvas.at(r.right() - 3, y) != render::kBlack) ++y;
            top = y + 1;
        }
        for (int row = 0; row < 4; ++row) {
            Rect band{r.x + 1, top + row * rowH, r.w / 2, rowH};
            if (band.bottom() > r.bottom() - 1) break;
            int lit = count(f, band, sys::kHighlight);
            if (row == c.selectedRow)
                EXPECT_GT(lit, band.w * band.h / 2) << "row " << row;
            else
                EXPECT_EQ(lit, 0) << "row " << row;
        }
    }
}

TEST_F(ControlsScreenTest, ScrollThumbsFollowTheirPositions) {
    open("Controls...", kControls);
    Frame f = screen();
    Rect bar = drawn(f, kScroll);
    int at3 = thumbAt(f, bar, true);
    ASSERT_GT(at3, 0) << "position 3 of 0..10 shows a thumb";
    // The horizontal bar at 25 of 0..100: its thumb a quarter of the way along.
    Rect hbar = drawn(f, kHScroll);
    int hat = thumbAt(f, hbar, false);
    const int hTravel = hbar.w - 3 * hbar.h;
    EXPECT_NEAR(hat, hbar.h + hTravel / 4, 1);

    clickOn(kControls, "206");  // the top arrow: a line up, to 2
    ASSERT_EQ(control(kControls, kScroll).facts.scroll->pos, 2);
    int at2 = thumbAt(screen(), bar, true);
    EXPECT_LT(at2, at3);
    press(kControls, "End");
    ASSERT_EQ(control(kControls, kScroll).facts.scroll->pos, 10);
    Frame end = screen();
    // At the end of the range the thumb lies against the bottom arrow.
    EXPECT_EQ(thumbAt(end, bar, true), bar.h - 2 * bar.w);
    EXPECT_GT(thumbAt(end, bar, true), at3);
}

TEST_F(ControlsScreenTest, ADropDownListHasItsArrowAtTheRightAndDropsItsList) {
    open("Controls...", kControls);
    Frame f = screen();
    Rect field = drawn(f, kDropList);
    // The arrow: black ink in the square button at the right edge, none in the field's middle
    // beyond the text.
    Rect button{field.right() - field.h, field.y + 2, field.h - 3, field.h - 4};
    EXPECT_GT(count(f, button, render::kBlack), 6);
    EXPECT_EQ(f.canvas.at(field.right() - 1, field.y + field.h / 2), render::kBlack);
    EXPECT_GT(count(f, button, sys::kButtonFace), 0);
    EXPECT_EQ(count(f, {field.x + field.w / 2, field.y + 3, 4, field.h - 6}, sys::kButtonFace), 0);

    clickOn(kControls, "203");
    ASSERT_EQ(control(kControls, kDropList).facts.dropped.get(), wire::DropState::Down);
    Frame down = screen();
    Rect all = drawn(down, kDropList);
    EXPECT_GT(all.h, field.h + 3 * render::Fonts::get().dialog->height());
    // The list under the field shows "Green", the selected item, lit: the second row.
    const int rowH = render::Fonts::get().dialog->height();
    Rect second{all.x + 1, field.bottom() + 1 + rowH, all.w / 2, rowH};
    Rect first{all.x + 1, field.bottom() + 1, all.w / 2, rowH};
    EXPECT_GT(count(down, second, sys::kHighlight), second.w * second.h / 2);
    EXPECT_EQ(count(down, first, sys::kHighlight), 0);
}

TEST_F(ControlsScreenTest, StaticRectanglesAndFramesAndARightAlignedText) {
    open("Controls...", kControls);
    Frame f = screen();
    struct Case {
        int id;  // -1: the first static of the style, found by its template place
        int x, y;
        bool filled;
        uint8_t colour;
    };
    const Case cases[] = {
        {213, 5, 126, true, render::kBlack},      // SS_BLACKRECT
        {214, 20, 126, true, sys::kWindow},       // SS_WHITERECT
        {215, 35, 126, false, sys::kDesktop},     // SS_GRAYFRAME
        {216, 50, 126, false, sys::kWindow},      // SS_WHITEFRAME
        {-1, 70, 110, false, sys::kWindowFrame},  // SS_BLACKFRAME
        {-1, 95, 110, true, sys::kDesktop},       // SS_GRAYRECT
    };
    auto d = window(kControls);
    ASSERT_TRUE(d);
    for (const Case &c : cases) {
        SCOPED_TRACE("static at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const wire::WindowSnap *s = nullptr;
        auto kids = children(d->hwnd);
        for (auto &k : kids)
            if (k.facts.du && k.facts.du->x == c.x && k.facts.du->y == c.y) s = &k;
        ASSERT_TRUE(s);
        if (c.id != -1) {
            EXPECT_EQ(static_cast<int16_t>(s->id), c.id);
        }
        auto r = f.rectOf(s->hwnd, Hit::Control);
        ASSERT_TRUE(r);
        EXPECT_EQ(f.canvas.at(r->x, r->y), c.colour);
        EXPECT_EQ(f.canvas.at(r->right() - 1, r->bottom() - 1), c.colour);
        EXPECT_EQ(f.canvas.at(r->x + r->w / 2, r->y + r->h / 2),
                  c.filled ? c.colour : sys::kWindow);
    }
    // "Number:" lies against the right of its rectangle.
    Rect right = drawn(f, 207);
    int rightmost = -1, leftmost = right.right();
    for (int y = right.y; y < right.bottom(); ++y)
        for (int x = right.x; x < right.right(); ++x)
            if (f.canvas.at(x, y) == render::kBlack) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    EXPECT_GE(rightmost, right.right() - 3);
    EXPECT_GT(leftmost, right.x + 3);
}

// What the focus adds to a control: the pixels of its drawn rectangle that differ between two
// screens, and the rectangle round them.
struct Changed {
    std::vector<std::pair<int, int>> pixels;
    Rect box;
};
Changed changed(const Frame &a, const Frame &b, const Rect &r) {
    Changed c;
    int l = r.right(), t = r.bottom(), rt = r.x - 1, bt = r.y - 1;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            if (a.canvas.at(x, y) != b.canvas.at(x, y)) {
                c.pixels.push_back({x, y});
                l = std::min(l, x), t = std::min(t, y), rt = std::max(rt, x), bt = std::max(bt, y);
            }
    c.box = {l, t, rt - l + 1, bt - t + 1};
    return c;
}

render::Element *find(std::vector<render::Element> &in, uint16_t handle) {
    for (render::Element &e : in) {
        if (e.handle == handle) return &e;
        if (render::Element *c = find(e.children, handle)) return c;
    }
    return nullptr;
}

// Tab takes the focus round the dialog; each control that gets it shows the dotted focus
// rectangle (what the screen gains over the same screen drawn with the control's focus left
// out), and loses it with the focus: a button and a radio button round their text, a list round
// its caret item, the item a multiple-selection list's caret names and a single-selection list's
// selected one.
TEST_F(ControlsScreenTest, TheControlWithTheFocusShowsTheDottedFocusRectangle) {
    open("Controls...", kControls);
    const int rowH = render::Fonts::get().dialog->height();
    for (int id : {201, 202, 210, 1}) {
        SCOPED_TRACE("control " + std::to_string(id));
        for (int i = 0; i < 30 && focusedId(kControls) != id; ++i) press(kControls, "Tab");
        ASSERT_EQ(focusedId(kControls), id);
        if (id == 202) {
            // The caret leaves the selected item: the rectangle goes with it.
            press(kControls, "Down");
            auto facts = control(kControls, id).facts;
            ASSERT_TRUE(facts.caret && facts.listSelection);
            ASSERT_EQ(std::count(facts.listSelection->begin(), facts.listSelection->end(),
                                 *facts.caret),
                      0);
        }
        render::Scene s = scene();
        Frame focused = render::draw(s);
        render::Element *e = find(s.windows, control(kControls, id).hwnd);
        ASSERT_TRUE(e && e->focus);
        e->focus = false;
        Rect r = drawn(focused, id);
        Frame unfocused = render::draw(s);
        Changed c = changed(unfocused, focused, r);
        ASSERT_FALSE(c.pixels.empty());
        // Every changed pixel is on the outline of the rectangle round them, every other one.
        const Rect &b = c.box;
        for (auto [x, y] : c.pixels) {
            EXPECT_TRUE(x == b.x || x == b.right() - 1 || y == b.y || y == b.bottom() - 1)
                << x - b.x << "," << y - b.y << " inside " << b.w << "x" << b.h;
            EXPECT_EQ((x - b.x + y - b.y) % 2, 0) << x - b.x << "," << y - b.y;
        }
        EXPECT_GT(static_cast<int>(c.pixels.size()), b.w) << "dots along both long sides";
        if (id == 201 || id == 202) {
            auto facts = control(kControls, id).facts;
            ASSERT_TRUE(facts.listSelection);
            int caret = id == 202
                            ? facts.caret.get().value_or(-1)
                            : (facts.listSelection->empty() ? -1 : facts.listSelection->front());
            ASSERT_GE(caret, 0);
            int top = facts.top.get().value_or(0);
            EXPECT_EQ((Rect{b.x, b.y, 0, b.h}),
                      (Rect{r.x + 1, r.y + 1 + (caret - top) * rowH, 0, rowH}));
            EXPECT_GT(b.w, r.w / 2);
            // On a selected item the dots are the highlight inverted, on another black.
            bool selected =
                std::count(facts.listSelection->begin(), facts.listSelection->end(), caret) > 0;
            EXPECT_EQ(focused.canvas.at(b.x, b.y), selected ? render::kYellow : render::kBlack);
        } else {
            EXPECT_LT(b.h, r.h + 1);
            EXPECT_GT(b.x, r.x + 8) << "round the text, beside a radio button's mark";
        }
        // Leaving, the focus takes its rectangle along. (The OK button's is left out: leaving
        // it for Cancel, it gives up being the default button too.)
        press(kControls, "Tab");
        ASSERT_NE(focusedId(kControls), id);
        if (id != 1) {
            EXPECT_TRUE(changed(unfocused, screen(), r).pixels.empty())
                << "the focus rectangle stays";
        }
    }
}

TEST_F(ControlsScreenTest, AFocusedEditFieldShowsItsSelection) {
    open("Controls...", kControls);
    Frame f = screen();
    // "Hello", all of it selected, in the field that has the focus; the other field, without
    // the focus, shows no selection.
    Rect edit = drawn(f, 200);
    EXPECT_GT(count(f, edit.inset(1), sys::kHighlight), 5 * 13);
    EXPECT_GT(count(f, edit.inset(1), sys::kHighlightText), 10);
    EXPECT_EQ(count(f, drawn(f, 220).inset(1), sys::kHighlight), 0);
    EXPECT_GT(count(f, drawn(f, 220).inset(1), render::kBlack), 5);
}

}  // namespace
