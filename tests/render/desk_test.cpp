// The mouse and keys on the drawn screen: what opens the system menu, what goes to the session.
#include "desk.h"

#include <gtest/gtest.h>

namespace render {
namespace {

// The scene both tests work on: an active captioned window, 0x2010, holding one button, and an
// iconic window, 0x2000. It comes back by value and the tests keep it const, so whatever menu is
// open is held by the Desk and not by the scene.
Scene desktop() {
    Scene s;
    Element main;
    main.handle = 0x2010;
    main.kind = Kind::Overlapped;
    main.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    main.title = "Main";
    main.rect = {100, 50, 300, 200};
    main.active = true;
    // The order matters: a menu hit's id and the menu's highlight are indices into this list,
    // separator included, so Close is 4. The first number is what a chosen item sends, in decimal:
    // 0xF060 becomes "61536".
    main.sysMenu = {{0xF120, MF_GRAYED, "&Restore"},
                    {0xF020, 0, "Mi&nimize"},
                    {0xF030, 0, "Ma&ximize"},
                    {0, MF_SEPARATOR, ""},
                    {0xF060, 0, "&Close"}};
    Element button;
    button.handle = 0x2014;
    button.id = 7;
    button.kind = Kind::PushButton;
    button.title = "&Go";
    button.rect = {10, 10, 60, 24};
    main.children.push_back(button);
    Element icon;
    icon.handle = 0x2000;
    icon.kind = Kind::Overlapped;
    icon.style = main.style;
    icon.title = "Hub";
    icon.iconic = true;
    icon.sysMenu = {{0xF120, 0, "&Restore"}, {0x3EB, 0, "&Options..."}};
    s.windows = {main, icon};
    return s;
}

// A one-pixel rectangle at the middle, by integer division: {10, 10, 60, 24} gives {40, 22, 1, 1}.
Rect centreOf(const Rect &r) {
    return {r.x + r.w / 2, r.y + r.h / 2, 1, 1};
}

TEST(Desk, ClicksOpenMenusChooseItemsAndPressControls) {
    const Scene s = desktop();
    Desk desk;
    // Draws afresh before each click, since desk.show adds the menu that earlier clicks left open
    // and the hits must match it. The control handle counts only when part is Hit::Control.
    auto clickOn = [&](uint16_t window, Hit::Part part, bool dbl = false, uint16_t control = 0) {
        Frame f = draw(desk.show(s));
        auto r = part == Hit::Control ? f.rectOf(control, Hit::Control) : f.rectOf(window, part);
        EXPECT_TRUE(r) << "part " << part;
        Rect c = centreOf(*r);
        return desk.click(s, f, c.x, c.y, dbl);
    };
    using C = std::vector<Command>;
    // Opening a menu sends nothing to the session, hence the empty list.
    EXPECT_EQ(clickOn(0x2000, Hit::Icon), C{});
    ASSERT_TRUE(desk.menu());
    EXPECT_EQ(desk.menu()->window, 0x2000) << "a click on an icon opens its system menu";
    // Its second item, from the picture with the menu open.
    Frame open = draw(desk.show(s));
    // Points into open.hits, so that frame must not be redrawn before the click below.
    const Hit *options = nullptr;
    for (auto &h : open.hits)
        if (h.part == Hit::MenuItem && h.id == 1) options = &h;
    ASSERT_TRUE(options);
    // 1003 is 0x3EB, the icon's second item.
    EXPECT_EQ(desk.click(s, open, options->rect.x + 5, options->rect.y + 2, false),
              (C{{Command::Menu, "0x2000", "1003"}}));
    EXPECT_FALSE(desk.menu()) << "choosing an item closes the menu";

    EXPECT_EQ(clickOn(0x2000, Hit::Icon, true), (C{{Command::Menu, "0x2000", "61728"}}))
        << "a double-click restores the window";
    EXPECT_EQ(clickOn(0x2010, Hit::MinimizeBox), (C{{Command::Menu, "0x2010", "61472"}}));
    EXPECT_EQ(clickOn(0x2010, Hit::MaximizeBox), (C{{Command::Menu, "0x2010", "61488"}}));
    // A control is named by its window's handle and its own id, 7, not by its handle 0x2014.
    EXPECT_EQ(clickOn(0x2010, Hit::Control, false, 0x2014), (C{{Command::Click, "0x2010", "7"}}));
    EXPECT_EQ(clickOn(0x2010, Hit::SysMenuBox, true), (C{{Command::Menu, "0x2010", "61536"}}))
        << "a double-click on the system-menu box closes the window";

    // A greyed item does nothing and closes the menu; so does a click beside the menu.
    EXPECT_EQ(clickOn(0x2010, Hit::SysMenuBox), C{});
    open = draw(desk.show(s));
    // If no hit had id 0, nothing would be clicked and the menu would still be open at the check
    // after the loop.
    for (auto &h : open.hits)
        if (h.part == Hit::MenuItem && h.id == 0) {
            EXPECT_EQ(desk.click(s, open, h.rect.x + 5, h.rect.y + 2, false), C{});
        }
    EXPECT_FALSE(desk.menu());
    EXPECT_EQ(clickOn(0x2010, Hit::SysMenuBox), C{});
    EXPECT_TRUE(desk.menu());
    EXPECT_EQ(clickOn(0x2010, Hit::SysMenuBox), C{});
    EXPECT_FALSE(desk.menu()) << "a second click on the box closes its menu";
}

TEST(Desk, KeysGoToTheActiveWindowOrMoveInTheOpenMenu) {
    const Scene s = desktop();
    Desk desk;
    using C = std::vector<Command>;
    EXPECT_EQ(desk.key(s, "Enter"), (C{{Command::Key, "0x2010", "Enter"}}));
    EXPECT_EQ(desk.key(s, "Space"), (C{{Command::Key, "0x2010", "Space"}}));
    EXPECT_EQ(desk.key(s, "Down"), (C{{Command::Key, "0x2010", "Down"}}))
        << "no menu: the window's";

    Frame f = draw(desk.show(s));
    auto box = f.rectOf(0x2010, Hit::SysMenuBox);
    desk.click(s, f, box->x + 2, box->y + 2, false);
    ASSERT_TRUE(desk.menu());
    // Down past the separator, Up back, Enter chooses.
    for (const char *k : {"Down", "Down", "Down", "Down", "Up"}) EXPECT_EQ(desk.key(s, k), C{});
    // Index 2 is Maximize; 3, the separator, never holds the highlight here.
    EXPECT_EQ(desk.menu()->highlight, 2);
    EXPECT_EQ(desk.key(s, "Down"), C{});
    EXPECT_EQ(desk.menu()->highlight, 4) << "the separator is skipped";
    EXPECT_EQ(desk.key(s, "Enter"), (C{{Command::Menu, "0x2010", "61536"}}));
    // The frame from before the menu opened still fits, as Enter has closed the menu. Were it
    // still open, this click would close it and Escape would find no menu.
    desk.click(s, f, box->x + 2, box->y + 2, false);
    EXPECT_EQ(desk.key(s, "Escape"), C{});
    EXPECT_FALSE(desk.menu());
}

// A click on a window that is not active makes it so; on a DOS window that is marking, a drag
// marks the cells from the one pressed to the one released, in either direction; elsewhere, or
// on a DOS window that is not marking, a drag does nothing.
TEST(Desk, AClickActivatesAndADragMarksTextInADosWindow) {
    Scene s = desktop();
    Element dos;
    dos.handle = 0x2020;
    dos.kind = Kind::Overlapped;
    dos.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    dos.title = "COMMAND";
    dos.rect = {-1, 20, 642, 422};
    dos.textCells.assign(2 * 80 * 25, 0);
    s.windows.push_back(dos);
    Desk desk;
    using C = std::vector<Command>;
    Frame f = draw(desk.show(s));
    const Rect client = *f.rectOf(0x2020, Hit::Client);
    const int x = client.x + 8 * 70, y = client.y + 16 * 20;  // column 70, row 20: beside Main
    EXPECT_EQ(desk.click(s, f, x, y, false), (C{{Command::Activate, "0x2020", ""}}));
    EXPECT_EQ(desk.drag(s, f, x, y, x + 20, y + 40), C{}) << "not marking";
    s.windows.back().textMark = {0, 0, 80, 25};
    f = draw(desk.show(s));
    EXPECT_EQ(desk.drag(s, f, x + 20, y + 40, x, y), (C{{Command::Menu, "0x2020", "Mark 20 70 22 72"}}));
    EXPECT_EQ(desk.drag(s, f, x, y, x + 500, y + 500), (C{{Command::Menu, "0x2020", "Mark 20 70 24 79"}}))
        << "a drag past the screen's edge ends at it";
    EXPECT_EQ(desk.drag(s, f, 150, 100, 160, 120), C{}) << "a drag in another window";
}

// A window's menu bar is its program's: a click on a bar item or a popup's item goes to it by
// the item's positions; while the menu is worked, a click anywhere else only closes it.
TEST(Desk, ClicksOnAMenuBarGoToItsWindowAndAClickElsewhereOnlyClosesIt) {
    Scene s = desktop();
    Element &main = s.windows[0];
    main.menuBar = {{0, MF_POPUP, "&File", 0},
                    {101, 0, "&Open", 1},
                    {0, MF_SEPARATOR, "", 1},
                    {102, 0, "&Save", 1},
                    {200, 0, "&Help", 0}};
    main.children[0].rect = {200, 120, 60, 24};  // the button, clear of File's popup
    Desk desk;
    using C = std::vector<Command>;
    auto clickAt = [&](const Frame &f, const Rect &r) {
        return desk.click(s, f, r.x + r.w / 2, r.y + r.h / 2, false);
    };
    auto item = [](const Frame &f, int entry) {
        for (const Hit &h : f.hits)
            if (h.part == Hit::BarItem && h.id == entry) return h.rect;
        ADD_FAILURE() << "no item " << entry;
        return Rect{};
    };
    Frame closed = draw(desk.show(s));
    EXPECT_EQ(clickAt(closed, item(closed, 0)), (C{{Command::MenuClick, "0x2010", "0"}}));
    EXPECT_EQ(clickAt(closed, item(closed, 4)), (C{{Command::MenuClick, "0x2010", "1"}}));
    EXPECT_EQ(clickAt(closed, *closed.rectOf(0x2014, Hit::Control)),
              (C{{Command::Click, "0x2010", "7"}}))
        << "with no menu worked, the button is pressed";
    main.active = false;
    EXPECT_EQ(clickAt(closed, item(closed, 0)),
              (C{{Command::Activate, "0x2010", ""}, {Command::MenuClick, "0x2010", "0"}}))
        << "an inactive window's menu: the window becomes the active one first";
    main.active = true;

    // File open: its items by their positions, the separator counted; elsewhere closes it.
    main.menuBar[0].flags |= MF_HILITE;
    main.menuOpen = 1;
    Frame open = draw(desk.show(s));
    EXPECT_EQ(clickAt(open, item(open, 3)), (C{{Command::MenuClick, "0x2010", "0,2"}}));
    EXPECT_EQ(clickAt(open, *open.rectOf(0x2010, Hit::MenuPopup)), C{}) << "no item there";
    EXPECT_EQ(clickAt(open, *open.rectOf(0x2014, Hit::Control)),
              (C{{Command::MenuClick, "0x2010", ""}}))
        << "the button under the click is not pressed";
    EXPECT_EQ(desk.click(s, open, 630, 10, false), (C{{Command::MenuClick, "0x2010", ""}}));
    EXPECT_FALSE(desk.menu()) << "nor does the icon's system menu open";

    // TrackPopupMenu's popup: its items by their positions among its own (the separator
    // counted), marked.
    main.menuBar[0].flags = MF_POPUP;
    main.trackedMenu = {{301, 0, "&First", 0}, {0, MF_SEPARATOR, "", 0}, {302, 0, "&Second", 0}};
    main.trackX = 300;
    main.trackY = 300;
    Frame tracked = draw(desk.show(s));
    std::optional<Rect> second;
    for (const Hit &h : tracked.hits)
        if (h.part == Hit::BarItem && h.id == Hit::kTrackedItem + 2) second = h.rect;
    ASSERT_TRUE(second);
    EXPECT_EQ(clickAt(tracked, *second), (C{{Command::MenuClick, "0x2010", "T2"}}));
}

}  // namespace
}  // namespace render
