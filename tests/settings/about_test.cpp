// The About box in a session: its texts and icon, the ways to close it, and the program going on
// serving requests while it is open.
#include <string>
#include <vector>

#include "settings_fixture.h"

namespace {

using namespace settings_test;

// What the box shows once it is open, from top to bottom.
const std::vector<std::pair<int, std::string>> kTexts = {
    {100, "RelayHub"},
    {101, "Run Windows Apps from DOS"},
    {102, "Version 2.00"},
    {103, "Copyright (c) 2026 RelayHub Developers"},
};

// Each test starts with the program running and no box open, opens the box itself, and closes it
// again before it ends. Texts are compared with kTexts by control id, while controls that share
// the id -1 have to be found by walking the children.
class About : public SettingsTest {
  protected:
    void SetUp() override { startHub(); }

    // A failed ASSERT leaves only this helper: the remaining texts are skipped, but the calling
    // test goes on.
    void expectTexts() {
        for (auto &[id, text] : kTexts) {
            auto c = control(kAbout, id);
            ASSERT_TRUE(c) << "control " << id;
            EXPECT_EQ(c->title, text) << "control " << id;
        }
    }
};

TEST_F(About, ShowsTheTextsAndTheIcon) {
    openAbout();
    expectTexts();
    auto d = window(kAbout);
    ASSERT_TRUE(d);
    bool secondLine = false, icon = false;
    for (auto &c : children(d->hwnd)) {
        if (c.title == "All rights reserved.") secondLine = true;
        // The low four bits of a STATIC control's style hold its type, so they are masked out
        // before the comparison. An icon control's title is the name of its icon resource.
        if (c.className == "STATIC" && (c.style & 0x0F) == kIcon && c.title == "APP_ICON")
            icon = true;
    }
    EXPECT_TRUE(secondLine);
    EXPECT_TRUE(icon);
    // The focus is on OK, the only tab stop.
    auto ok = control(kAbout, 1);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->focus);
    press(kAbout, "&OK");
    EXPECT_FALSE(window(kAbout));
}

TEST_F(About, EachWayOfClosingEndsIt) {
    // The box is opened anew in each round, so this also shows that no way of closing it prevents
    // the next opening.
    for (const char *how : {"OK", "Enter", "Escape", "Close"}) {
        SCOPED_TRACE(how);
        openAbout();
        expectTexts();
        std::string h = how;
        if (h == "OK")
            press(kAbout, "&OK");
        else if (h == "Close") {
            // ok tells only that the menu command was taken; the wait lets the program act on it
            // before the window is looked up.
            ASSERT_TRUE(menu(kAbout, "&Close").ok);
            waitIdle();
        } else
            pressKey(kAbout, h);
        EXPECT_FALSE(window(kAbout));
        EXPECT_TRUE(window("RelayHub")->enabled);
    }
}

TEST_F(About, RequestsAreServedAndNoSecondBoxOpens) {
    openAbout();
    auto r = dos("relaycmd", {"true"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(window("RelayHub")->enabled);
    EXPECT_FALSE(menu("RelayHub", "&About RelayHub...").ok);
    EXPECT_FALSE(menu("RelayHub", "RelayHub &Options...").ok);
    // Without this wait, a second box still on its way would be missed by the count.
    waitIdle();
    EXPECT_EQ(countWindows(kAbout), 1);
    EXPECT_FALSE(window(kOptions));
    press(kAbout, "&OK");
}

TEST_F(About, TemplateAsCompiled) {
    openAbout();
    auto d = window(kAbout);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->facts.templateName.get(), "IDL_ABOUT");
    EXPECT_EQ(d->facts.du.get(), (wire::DialogRect{35, 28, 187, 137}));
    EXPECT_EQ(d->facts.font.get(), (wire::FontFact{8, "Helv"}));
    // The mask demands every bit of kDialogStyle but tolerates further bits in the window's style.
    EXPECT_EQ(d->style & kDialogStyle, kDialogStyle);
    // Each row gives id, class, style, text, rectangle in dialog units, and the tab and group
    // flags. Only the OK button has flags, which makes it the single tab stop.
    const std::vector<ControlSpec> expected = {
        {100, "STATIC", kCenteredText, "RelayHub", {0, 9, 184, 9}, 0},
        {101, "STATIC", kCenteredText, "Run Windows Apps from DOS", {0, 18, 184, 8}, 0},
        {-1, "STATIC", kIcon, "APP_ICON", {11, 9, 21, 20}, 0},
        {102, "STATIC", kCenteredText, "Version 2.00", {0, 81, 184, 8}, 0},
        {103,
         "STATIC",
         kCenteredText,
         "Copyright (c) 2026 RelayHub Developers",
         {0, 90, 184, 9},
         0},
        {-1, "STATIC", kCenteredText, "All rights reserved.", {0, 98, 184, 9}, 0},
        {1, "BUTTON", kDefPushButton, "&OK", {20, 115, 49, 17}, kTab | kGroup},
    };
    expectControls(*d, expected);
    press(kAbout, "&OK");
}

}  // namespace
