// RELAYHUB's start-up and main window: the mode check, the icon, the system menu, Hide, a second
// start, and the two ways to end.
#include <algorithm>
#include <map>

#include "fact_text.h"
#include "relay_fixture.h"

namespace relay_test {
namespace {

class HubStartup : public RelayTest {};

class HubModes : public RelayTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(HubModes, RefusesEveryModeButEnhanced) {
    StartOptions o;
    o.mode = GetParam();
    o.program = {"relayhub"};
    startSession(o);
    waitIdle("Error");
    auto box = window("Error");
    ASSERT_TRUE(box);
    const wire::WindowFacts &f = box->facts;
    EXPECT_EQ(f.kind.get(), wire::WindowKind::MessageBox);
    EXPECT_EQ(f.text.get(),
              "Sorry!  Because of the way the clipboard is supported for non-Windows "
              "applications, RelayHub only works in 386 enhanced mode");
    EXPECT_EQ(f.icon.get(), "hand");
    EXPECT_EQ(f.buttons.get(), std::vector<std::string>{"OK"});
    EXPECT_EQ(f.modal.get(), wire::Modality::Application);
    // Nothing else was made.
    EXPECT_TRUE(windowsOfClass("RelayWClass").empty());
    EXPECT_EQ(snapshot().clipViewer, 0);
    uint16_t h = hubInstance();
    ASSERT_NE(h, 0);

    ASSERT_TRUE(click("Error", "OK").ok);
    waitIdle();
    EXPECT_FALSE(window("Error"));
    EXPECT_FALSE(hubRunning());
    EXPECT_EQ(exitCode(h), 0);
    EXPECT_TRUE(windowsOfClass("RelayWClass").empty());
}

INSTANTIATE_TEST_SUITE_P(StandardAndReal, HubModes, ::testing::Values("/S", "/R"));

TEST_F(HubStartup, ComesUpAsAnInactiveIconWhateverTheShowState) {
    startSession();
    for (uint16_t show : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE("show state " + std::to_string(show));
        uint16_t h = run("relayhub", show);
        ASSERT_GE(h, 32);
        waitIdle("RelayHub");
        auto w = hub();
        EXPECT_TRUE(w.visible);
        EXPECT_TRUE(w.iconic);
        EXPECT_FALSE(w.maximized);
        EXPECT_FALSE(w.active);
        EXPECT_FALSE(w.focus);
        EXPECT_EQ(w.title, "RelayHub");
        EXPECT_EQ(snapshot().clipViewer, w.hwnd);
        ASSERT_TRUE(menu("RelayHub", "&Close").ok);
        waitIdle();
        ASSERT_FALSE(hubRunning());
        EXPECT_EQ(exitCode(h), 0);
    }
}

TEST_F(HubStartup, SystemMenuHasHideAndTheTwoCommandsAtTheEnd) {
    startWithHub();
    struct Item {
        uint16_t id;
        std::string text;  // empty for a separator
    };
    const std::vector<Item> expected = {
        {0xF120, "&Restore"},
        {0xF010, "&Move"},
        {0xF000, "&Size"},
        {0xF020, "Mi&nimize"},
        {0xF030, "Ma&ximize"},
        {1001, "&Hide"},
        {0, ""},
        {0xF060, "&Close"},
        {0, ""},
        {0xF130, "S&witch To..."},
        {0, ""},
        {1003, "RelayHub &Options..."},
        {1002, "&About RelayHub..."},
    };
    auto menuItems = hub().sysMenu;
    ASSERT_EQ(menuItems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i));
        bool separator = menuItems[i].flags & 0x0800;
        EXPECT_EQ(separator, expected[i].text.empty());
        if (!separator) {
            EXPECT_EQ(menuItems[i].text, expected[i].text);
            EXPECT_EQ(menuItems[i].id, expected[i].id);
        }
    }
}

TEST_F(HubStartup, HideHidesAndRequestsAreStillServed) {
    startWithHub();
    ASSERT_TRUE(menu("RelayHub", "&Hide").ok);
    waitIdle();
    EXPECT_FALSE(hub().visible);
    // Hide on a hidden window changes nothing.
    ASSERT_TRUE(menu("RelayHub", "Hide").ok);
    waitIdle();
    EXPECT_FALSE(hub().visible);

    fail("winexec", "", 2);
    auto r = dos("relaycmd", {"prog"});
    EXPECT_EQ(r.out, kBanner + kReport + "File not found\r\n");
    EXPECT_EQ(r.code, 0);
    auto ok = dos("relaycmd", {"true"});
    EXPECT_EQ(ok.out, kBanner);
    EXPECT_EQ(ok.code, 0);
}

TEST_F(HubStartup, SecondStartBringsAHiddenFirstInstanceBackAsAnIcon) {
    startWithHub();
    auto first = hub();
    ASSERT_TRUE(menu("RelayHub", "&Hide").ok);
    waitIdle();
    ASSERT_FALSE(hub().visible);

    uint16_t second = run("relayhub");
    ASSERT_GE(second, 32);
    waitIdle();
    auto w = hub();  // still the one window
    EXPECT_EQ(w.hwnd, first.hwnd);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.iconic);
    // The second instance has ended: one RELAYHUB task is left, the first.
    int tasks = 0;
    for (auto &t : snapshot().tasks)
        if (t.module == "RELAYHUB") {
            ++tasks;
            EXPECT_NE(t.hInstance, second);
        }
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(exitCode(second), 1);
    // The first still serves requests and is still the viewer.
    EXPECT_EQ(snapshot().clipViewer, first.hwnd);
    auto r = dos("relaycmd", {"nosuchprogram"});
    EXPECT_EQ(r.out, kBanner + kReport + "File not found\r\n");
}

// The programs of WIN.INI's load= line start one after the other, each once the one before has
// reached its message loop, so a second RELAYHUB there finds the first one's window.
TEST_F(HubStartup, TwiceOnTheLoadLineGivesOneIconAndASecondStartThatEnds) {
    StartOptions o;
    o.winIni = "[windows]\r\nload=relayhub relayhub\r\n";
    startSession(o);
    auto w = windowsOfClass("RelayWClass");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(w[0].visible);
    EXPECT_TRUE(w[0].iconic);
    int tasks = 0;
    for (auto &t : snapshot().tasks) tasks += t.module == "RELAYHUB";
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(logged("process", "ended with exit code 1").size(), 1u);
}

TEST_F(HubStartup, SecondStartLeavesAVisibleFirstInstanceAlone) {
    startWithHub();
    auto before = hub();
    uint16_t second = run("relayhub");
    ASSERT_GE(second, 32);
    waitIdle();
    auto after = hub();
    EXPECT_EQ(after.hwnd, before.hwnd);
    EXPECT_EQ(after.visible, before.visible);
    EXPECT_EQ(after.iconic, before.iconic);
    EXPECT_EQ(after.active, before.active);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    int tasks = 0;
    for (auto &t : snapshot().tasks) tasks += t.module == "RELAYHUB";
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(exitCode(second), 1);
}

class HubIcon : public RelayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HubIcon, DebuggingVersionHasItsOwnIcon) {
    StartOptions o;
    o.debug = GetParam();
    startWithHub(o);
    std::string icon = hub().classIcon;
    EXPECT_EQ(icon.rfind(o.debug ? "APP_DEBUG_ICON" : "APP_ICON", 0), 0u) << icon;
}

INSTANTIATE_TEST_SUITE_P(RetailAndDebug, HubIcon, ::testing::Values(false, true),
                         [](auto &info) { return info.param ? "Debug" : "Retail"; });

// A viewer that joined before RELAYHUB (after it in the chain) and one that joined after it
// (before it in the chain) keep getting notifications once RELAYHUB has left, whichever way it
// left; and it leaves once, though its window sees WM_DESTROY twice after the quit request.
class HubLeaves : public RelayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HubLeaves, ChainIsRepaired) {
    startSession();
    startCbtest("A", "view");  // joins first: it follows RELAYHUB in the chain
    run("relayhub");
    waitIdle("RelayHub");
    uint16_t hubWnd = hub().hwnd, h = hubInstance();
    startCbtest("B", "view");  // joins last: first in the chain, RELAYHUB after it
    cbtestMenu("A", "Reset");
    cbtestMenu("B", "Reset");

    bool quitRequest = GetParam();
    if (quitRequest) {
        auto r = dos("relaycmd", {"/Q"});
        EXPECT_EQ(r.out, kBanner + kReport + "Program sucessfully terminated\r\n");
        EXPECT_EQ(r.code, 0);
    } else {
        ASSERT_TRUE(menu("RelayHub", "&Close").ok);
    }
    waitIdle();
    ASSERT_FALSE(hubRunning());
    EXPECT_EQ(exitCode(h), 0);
    EXPECT_NE(snapshot().clipViewer, hubWnd);
    // Each viewer heard of RELAYHUB's leaving once (the quit's second WM_DESTROY left no trace).
    std::string a = events("A"), b = events("B");
    EXPECT_EQ(std::count(a.begin(), a.end(), 'c'), 1) << a;
    EXPECT_EQ(std::count(b.begin(), b.end(), 'c'), 1) << b;

    cbtestMenu("A", "Reset");
    cbtestMenu("B", "Reset");
    startCbtest("C");
    cbtestMenu("C", "Copy");
    EXPECT_EQ(events("B"), "d");
    EXPECT_EQ(events("A"), "d");
}

INSTANTIATE_TEST_SUITE_P(CloseAndQuit, HubLeaves, ::testing::Values(false, true),
                         [](auto &info) { return info.param ? "QuitRequest" : "Close"; });

}  // namespace
}  // namespace relay_test
