// USER as the `win` command sees it: message boxes and system menus.
#include "fact_text.h"
#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

using User = ProbeTest;

TEST_F(User, AMessageBoxShowsItsTextsAndGoesAwayWithAClick) {
    // The probe calls MessageBox before it reaches its own message loop, so it stays inside that
    // call while the test looks at the box.
    uint16_t m = probe("msgbox", "M");
    waitIdle("Probe Box");
    auto box = window("Probe Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->facts.kind.get(), wire::WindowKind::MessageBox);
    EXPECT_EQ(box->facts.text.get(), "Something happened.");
    EXPECT_EQ(box->facts.icon.get(), "question");
    // Button texts keep the ampersand that marks the mnemonic, yet the click below finds "&No" by
    // the plain "No".
    EXPECT_EQ(box->facts.buttons.get(), (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_TRUE(box->visible);

    // Its owner is disabled while it is open, and menu() refuses the owner's items.
    ASSERT_TRUE(windowByHandle(m));
    EXPECT_FALSE(windowByHandle(m)->enabled);
    auto refused = menu("M", "Close");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("disabled"), std::string::npos) << refused.error;

    ASSERT_TRUE(click("Probe Box", "No").ok);
    waitIdle();
    EXPECT_FALSE(window("Probe Box"));
    // The probe writes this key only once MessageBox has returned, so it also proves that the
    // click ended the call.
    EXPECT_EQ(value("M", "msgbox"), "7");  // IDNO
    EXPECT_TRUE(windowByHandle(m)->enabled);
}

TEST_F(User, SystemMenuItemsAreShownAndChosen) {
    // No branch of the probe handles "idle", so it only runs its message loop and answers what the
    // test chooses.
    uint16_t s = probe("idle", "S");
    auto w = windowByHandle(s);
    ASSERT_TRUE(w);
    std::vector<std::string> texts;
    for (auto &item : w->sysMenu) texts.push_back(item.text);
    // Separators show as empty texts. From the third one on, the entries follow the order of the
    // AppendMenu calls in the probe's WinMain, so a change there must be made here too.
    std::vector<std::string> expected{"&Restore",        "&Move",
                                      "&Size",           "Mi&nimize",
                                      "Ma&ximize",       "",
                                      "&Close",          "",
                                      "S&witch To...",   "",
                                      "&Kill timer",     "Set &timer",
                                      "&Leave chain",    "Try &faults",
                                      "Close clip&board", "&Open clipboard"};
    EXPECT_EQ(texts, expected);

    struct Case {
        const char *item;
        const char *command;
    };
    // An item can be named without its ampersand, with it, by its command id in hex, or in another
    // letter case.
    for (auto c : {Case{"Move", "0xF010"}, Case{"&Size", "0xF000"}, Case{"0x0104", "0x0104"},
                   Case{"try faults", "0x0104"}}) {
        ASSERT_TRUE(menu("S", c.item).ok) << c.item;
        waitIdle();
        // The probe records the command before it decides who handles it, so system commands from
        // 0xF000 up are seen as well as its own.
        EXPECT_EQ(value("S", "syscommand"), c.command) << c.item;
    }
    EXPECT_FALSE(menu("S", "No such item").ok);

    ASSERT_TRUE(menu("S", "Close").ok);
    waitIdle();
    EXPECT_FALSE(window("S"));
    // The value is still readable with the window gone, because it lies in PROBE.INI. 0xF060 shows
    // that "Close" chose the system item and not "Close clip&board", which is 0x0105.
    EXPECT_EQ(value("S", "syscommand"), "0xF060");
}

// The system menu follows the window's state: what the state rules out is grey, and a grey item
// is refused; the rest of the menu is left as the program made it.
TEST_F(User, TheSystemMenuGreysWhatTheWindowsStateRulesOut) {
    uint16_t s = probe("idle", "S");
    auto grey = [&] {
        std::string out;
        auto w = windowByHandle(s);
        if (!w) return std::string("(gone)");
        for (auto &item : w->sysMenu)
            if (item.flags & 0x0001) out += (out.empty() ? "" : " ") + item.text;  // MF_GRAYED
        return out;
    };
    struct Step {
        const char *choose, *grey;
    };
    for (auto step : {Step{nullptr, "&Restore"}, Step{"Minimize", "&Size Mi&nimize"},
                      Step{"Restore", "&Restore"}, Step{"Maximize", "&Move &Size Ma&ximize"},
                      Step{"Minimize", "&Size Mi&nimize"}, Step{"Maximize", "&Move &Size Ma&ximize"},
                      Step{"Restore", "&Restore"}}) {
        if (step.choose) {
            ASSERT_TRUE(menu("S", step.choose).ok) << step.choose;
            waitIdle();
        }
        EXPECT_EQ(grey(), step.grey) << "after " << (step.choose ? step.choose : "the start");
    }
    ASSERT_TRUE(menu("S", "Minimize").ok);
    waitIdle();
    for (const char *item : {"Minimize", "Size"}) {
        auto r = menu("S", item);
        EXPECT_FALSE(r.ok) << item;
        EXPECT_NE(r.error.find("grayed"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(windowByHandle(s)->iconic);
    EXPECT_TRUE(menu("S", "Move").ok);
}

// Windows closed from their system menus: each time the next window in the order is active
// and has the focus, so some caption is always lit; with only an icon left, the icon is active.
TEST_F(User, WhenTheActiveWindowClosesTheNextOneIsActivated) {
    uint16_t a = probe("idle", "A");
    uint16_t b = probe("idle", "B");
    uint16_t c = probe("idle", "C");
    auto active = [&] {
        std::vector<uint16_t> out;
        for (auto &w : snapshot().windows)
            if (w.active) out.push_back(w.hwnd);
        return out;
    };
    auto focus = [&] {
        for (auto &w : snapshot().windows)
            if (w.focus) return w.hwnd;
        return uint16_t{0};
    };
    ASSERT_EQ(active(), std::vector<uint16_t>{c});
    ASSERT_TRUE(menu("C", "Close").ok);
    waitIdle();
    EXPECT_EQ(active(), std::vector<uint16_t>{b});
    EXPECT_EQ(focus(), b);
    ASSERT_TRUE(menu("B", "Minimize").ok);
    waitIdle();
    EXPECT_EQ(active(), std::vector<uint16_t>{a});
    EXPECT_EQ(focus(), a);
    ASSERT_TRUE(menu("A", "Close").ok);
    waitIdle();
    EXPECT_EQ(active(), std::vector<uint16_t>{b});
    EXPECT_EQ(focus(), 0);
}

}  // namespace
