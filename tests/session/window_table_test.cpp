// The window table on its own, without a session.
#include "window_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fact_text.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace {

using session::ClassTable;
using session::Window;
using session::WindowTable;

// These tests call WindowTable directly: the fixture turns a few arguments into a
// wire::CreateWindow request, and create answers with the 16-bit handle that later calls use.
// State is then changed through calls such as show, setFocus, remove and insertMenu, and read back
// with get, zorder, active, focus and menu. Z-order lists run from front to back. Two task numbers
// let one test mix windows of different owners. The last test covers ClassTable, which needs no
// windows.
constexpr uint32_t kTask = 1, kOther = 2;

// gtest builds a new fixture for each test, so a test starts with an empty table and sees only the
// windows it makes itself.
class WindowTableTest : public ::testing::Test {
  protected:
    // Without WS_CHILD in the style, r.parent names an owner and the window stays top-level. The
    // default style carries WS_SYSMENU because systemMenu answers 0 for a window made without it.
    uint16_t top(const std::string &title, uint32_t style = WS_VISIBLE | WS_SYSMENU,
                 uint32_t owner = kTask, uint16_t ownerWindow = 0) {
        wire::CreateWindow r;
        r.className = "Main";
        r.title = title;
        r.style = style;
        r.x = r.y = r.w = r.h = CW_USEDEFAULT;
        r.parent = ownerWindow;
        return t.create(owner, "PROBE", cls, r);
    }
    // WS_CHILD makes r.parent a real parent and r.menuOrId a control id. The owning task is passed
    // separately, so a control can belong to another task than its parent does.
    uint16_t child(uint16_t parent, uint16_t id, uint32_t owner = kTask) {
        wire::CreateWindow r;
        r.className = "BUTTON";
        r.title = "&OK";
        r.style = WS_CHILD | WS_VISIBLE;
        r.x = 10, r.y = 20, r.w = 30, r.h = 40;
        r.parent = parent;
        r.menuOrId = id;
        return t.create(owner, "PROBE", cls, r);
    }

    session::WindowClass cls{"PROBE", "Main", "MainProc", "", 0, 0, 0, 0};
    WindowTable t;
};

TEST_F(WindowTableTest, NewWindowsTakeTheirFactsFromTheRequest) {
    uint16_t main = top("Main", WS_VISIBLE | WS_DISABLED | WS_MINIMIZE);
    uint16_t ok = child(main, 1);
    const Window *m = t.get(main), *b = t.get(ok);
    ASSERT_TRUE(m && b);
    EXPECT_EQ(m->x, 0);  // CW_USEDEFAULT: the first place of the cascade, the default size
    EXPECT_EQ(m->w, 480);
    EXPECT_EQ(m->h, 360);
    EXPECT_FALSE(m->enabled);
    EXPECT_TRUE(m->iconic);
    EXPECT_TRUE(m->needsPaint);
    EXPECT_EQ(m->id, 0);  // a top-level window's menu is no control id
    EXPECT_EQ(b->parent, main);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(b->h, 40);
    EXPECT_EQ(t.zorder(), std::vector<uint16_t>{main});  // children are not in the order
}

TEST_F(WindowTableTest, AnOwnedWindowIsTopLevelAndNotesItsOwner) {
    uint16_t main = top("Main");
    uint16_t box = top("Box", WS_VISIBLE, kTask, main);
    EXPECT_EQ(t.get(box)->parent, 0);
    // The owner is the one fact the session knows itself; nothing else is told yet.
    EXPECT_EQ(wire::factTexts(t.get(box)->facts),
              (std::map<std::string, std::string>{{"owner", common::hex4(main)}}));
    EXPECT_EQ(*t.get(box)->facts.owner, main);
    // The newer window stands in front, and being owned does not take it out of the order.
    EXPECT_EQ(t.zorder(), (std::vector<uint16_t>{box, main}));
}

TEST_F(WindowTableTest, FactsToldLaterReplaceOnlyTheFactsTheyKnow) {
    uint16_t main = top("Main");
    uint16_t box = top("Box", WS_VISIBLE, kTask, main);
    wire::WindowFacts first;
    first.kind.set(wire::WindowKind::MessageBox);
    first.check.set(0);
    first.items.set({{"a", "b"}});
    t.setFacts(*t.get(box), first);
    // Only check and items are set here. Merged over the first set, check goes from 0 to 1 and
    // items from {"a", "b"} to empty, while kind and the owner noted at creation must survive.
    wire::WindowFacts later;
    later.check.set(1);
    later.items.set({});  // an empty list is a fact, not an unknown one
    t.setFacts(*t.get(box), later);
    EXPECT_EQ(
        wire::factTexts(t.get(box)->facts),
        (std::map<std::string, std::string>{
            {"check", "1"}, {"items", ""}, {"kind", "messagebox"}, {"owner", common::hex4(main)}}));
}

TEST(WindowFacts, CrossTheWireWithWhatIsUnknownLeftUnknown) {
    // Negative numbers are among the values so that a field losing its sign on the way would show
    // up.
    wire::SetWindowFacts sent;
    sent.hwnd = 0x1234;
    sent.facts.du.set({-4, 5, 60, 12});
    sent.facts.font.set({10, "Courier"});
    sent.facts.listSelection.set({2, 7});
    sent.facts.password.set('#');
    sent.facts.hscroll.set({-1, -10, 10});
    auto got = wire::decode<wire::SetWindowFacts>(wire::encode(7, sent));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->hwnd, 0x1234);
    EXPECT_EQ(got->facts.du.get(), (wire::DialogRect{-4, 5, 60, 12}));
    EXPECT_EQ(got->facts.font.get(), (wire::FontFact{10, "Courier"}));
    EXPECT_EQ(got->facts.listSelection.get(), (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(got->facts.password.get(), '#');
    EXPECT_EQ(got->facts.hscroll.get(), (wire::ScrollState{-1, -10, 10}));
    // Five facts were set, so a count of five shows that decoding did not turn an unset fact into
    // a default value.
    EXPECT_EQ(wire::factTexts(got->facts).size(), 5u);  // nothing else became known
    // Cut short, the message does not decode.
    auto bytes = wire::encode(7, sent);
    bytes.pop_back();
    EXPECT_FALSE(wire::decode<wire::SetWindowFacts>(bytes));
}

TEST_F(WindowTableTest, HandlesAreNeverZeroNorTheBroadcastAddressNorOneInUse) {
    // More windows than there are handles, half of them kept: handles come round again, but
    // never one that a live window has.
    std::set<uint16_t> live;
    // Odd rounds remove the window just made and even rounds keep theirs, so the live set grows by
    // one every two rounds and ends at 10000.
    for (int i = 0; i < 20000; ++i) {
        uint16_t h = top("w");
        ASSERT_NE(h, 0);
        ASSERT_NE(h, 0xFFFF);
        ASSERT_TRUE(live.insert(h).second) << "handle " << h << " given twice";
        if (i % 2 || live.size() > 10000) {
            t.remove(h);
            // The handle must leave the set along with the window, or its rightful reuse would be
            // reported as a duplicate.
            live.erase(h);
        }
    }
}

// Overlapped windows made with CW_USEDEFAULT cascade from the corner, a caption's height (20)
// apart, at three quarters of the 640 by 480 screen, and start again at the corner before one
// would leave the screen; what is given is kept; a pop-up's defaults are 0 and move nothing.
TEST_F(WindowTableTest, WindowsMadeWithDefaultsAreCascaded) {
    constexpr int32_t D = CW_USEDEFAULT;
    struct Case {
        uint32_t style;
        int32_t x, y, w, h;     // asked
        int32_t ex, ey, ew, eh;  // made
    };
    for (auto c : {
             Case{WS_OVERLAPPEDWINDOW, D, D, D, D, 0, 0, 480, 360},
             Case{WS_OVERLAPPEDWINDOW, D, 77, D, 99, 20, 20, 480, 360},  // y, h not read
             Case{WS_SYSMENU, D, D, D, D, 40, 40, 480, 360},
             Case{WS_POPUP, D, D, D, D, 0, 0, 0, 0},
             Case{WS_OVERLAPPEDWINDOW, 5, 6, D, D, 5, 6, 480, 360},
             Case{WS_OVERLAPPEDWINDOW, D, D, 100, 50, 60, 60, 100, 50},
             Case{WS_OVERLAPPEDWINDOW, D, D, D, D, 80, 80, 480, 360},
             Case{WS_OVERLAPPEDWINDOW, D, D, D, D, 100, 100, 480, 360},
             Case{WS_OVERLAPPEDWINDOW, D, D, D, D, 120, 120, 480, 360},
             // 140 + 360 is past the bottom: back to the corner.
             Case{WS_OVERLAPPEDWINDOW, D, D, D, D, 0, 0, 480, 360},
             Case{WS_OVERLAPPEDWINDOW, D, D, 610, 100, 20, 20, 610, 100},
             Case{WS_OVERLAPPEDWINDOW, D, D, 610, 100, 0, 0, 610, 100},  // 40 + 610 > 640
         }) {
        wire::CreateWindow r;
        r.className = "Main";
        r.style = c.style;
        r.x = c.x, r.y = c.y, r.w = c.w, r.h = c.h;
        const Window *w = t.get(t.create(kTask, "PROBE", cls, r));
        ASSERT_TRUE(w);
        EXPECT_EQ((std::vector<int32_t>{w->x, w->y, w->w, w->h}),
                  (std::vector<int32_t>{c.ex, c.ey, c.ew, c.eh}))
            << "asked " << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

TEST_F(WindowTableTest, RemovingAWindowTakesItsDescendantsFocusAndMenu) {
    uint16_t main = top("Main");
    uint16_t other = top("Other");
    uint16_t ok = child(main, 1);
    uint16_t inner = child(ok, 2);
    ASSERT_TRUE(t.show(*t.get(main), 1));
    t.setFocus(inner);
    uint16_t menu = t.systemMenu(*t.get(main));
    ASSERT_NE(menu, 0);
    EXPECT_EQ(t.descendants(main), (std::vector<uint16_t>{main, ok, inner}));
    EXPECT_EQ(t.remove(main), (std::vector<uint16_t>{main, ok, inner}));
    EXPECT_EQ(t.get(ok), nullptr);
    // The focus inside it goes with it, to the window that is activated in its place.
    EXPECT_EQ(t.focus(), other);
    EXPECT_EQ(t.active(), other);
    EXPECT_EQ(t.menu(menu), nullptr);
    EXPECT_EQ(t.zorder(), std::vector<uint16_t>{other});
}

// When the active window goes, is hidden or is minimised, its owner is activated if it can be,
// else the first top-level window in the order that is visible and enabled, a window before an
// icon; the focus goes with the activation, except to an icon.
TEST_F(WindowTableTest, WhenTheActiveWindowClosesTheNextOneIsActivated) {
    enum Close { Remove, Hide, Minimize };
    struct Case {
        const char *what;
        Close how;
        uint32_t middleStyle;  // of the window behind the closing one
        bool middleIcon;
        bool owned;  // the closing window is owned by the last one
        const char *active, *focus;  // "closing", "middle", "last" or "none"
    };
    for (auto c : {
             Case{"the next in the order", Remove, WS_VISIBLE, false, false, "middle", "middle"},
             Case{"hidden: the next", Hide, WS_VISIBLE, false, false, "middle", "middle"},
             Case{"minimised: the next", Minimize, WS_VISIBLE, false, false, "middle", "middle"},
             Case{"the owner before the next", Remove, WS_VISIBLE, false, true, "last", "last"},
             Case{"a disabled one is passed", Remove, WS_VISIBLE | WS_DISABLED, false, false,
                  "last", "last"},
             Case{"a hidden one is passed", Remove, 0, false, false, "last", "last"},
             Case{"a window before an icon", Remove, WS_VISIBLE, true, false, "last", "last"},
         }) {
        SCOPED_TRACE(c.what);
        WindowTable fresh;
        t = std::move(fresh);
        uint16_t last = top("last");
        uint16_t middle = top("middle", c.middleStyle | WS_SYSMENU);
        if (c.middleIcon) t.get(middle)->iconic = true;
        uint16_t closing = top("closing", WS_VISIBLE | WS_SYSMENU, kTask, c.owned ? last : 0);
        t.show(*t.get(closing), SW_SHOWNORMAL);
        ASSERT_EQ(t.zorder(), (std::vector<uint16_t>{closing, middle, last}));
        if (c.how == Remove) t.remove(closing);
        if (c.how == Hide) t.show(*t.get(closing), SW_HIDE);
        if (c.how == Minimize) t.show(*t.get(closing), SW_MINIMIZE);
        std::map<std::string, uint16_t> named{
            {"closing", closing}, {"middle", middle}, {"last", last}, {"none", 0}};
        EXPECT_EQ(t.active(), named[c.active]);
        EXPECT_EQ(t.focus(), named[c.focus]);
    }
}

TEST_F(WindowTableTest, WithOnlyIconsLeftAnIconIsActiveWithoutTheFocus) {
    uint16_t icon = top("icon", WS_VISIBLE | WS_MINIMIZE);
    uint16_t w = top("w");
    t.show(*t.get(w), SW_SHOWNORMAL);
    t.remove(w);
    EXPECT_EQ(t.active(), icon);
    EXPECT_EQ(t.focus(), 0);
    // Minimised with nothing else to take over, a window stays active as its icon.
    uint16_t lone = top("lone");
    t.show(*t.get(lone), SW_SHOWNORMAL);
    t.show(*t.get(icon), SW_HIDE);
    t.show(*t.get(lone), SW_MINIMIZE);
    EXPECT_EQ(t.active(), lone);
    EXPECT_EQ(t.focus(), 0);
    // Closing a window that is not active changes nothing.
    uint16_t other = top("other");
    t.show(*t.get(other), SW_SHOWNORMAL);
    t.remove(lone);
    EXPECT_EQ(t.active(), other);
}

TEST_F(WindowTableTest, AnEndedTaskLeavesNoWindowEvenInsideAnother) {
    uint16_t mine = top("Mine");
    uint16_t theirs = top("Theirs", WS_VISIBLE, kOther);
    uint16_t myChild = child(mine, 1);
    uint16_t lodger = child(theirs, 2, kTask);  // the task's control in another's window
    uint16_t theirChild = child(theirs, 3, kOther);
    auto gone = t.taskGone(kTask);
    // Both lists are sorted, so the test does not depend on the order in which taskGone reports
    // the windows.
    std::sort(gone.begin(), gone.end());
    std::vector<uint16_t> want{mine, myChild, lodger};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(gone, want);
    EXPECT_TRUE(t.get(theirs) && t.get(theirChild));
    EXPECT_EQ(t.all().size(), 2u);
}

TEST_F(WindowTableTest, ShowWindowCommands) {
    // The expected state of w after cmd; active and focus say whether w itself holds them.
    struct Case {
        uint16_t cmd;
        bool visible, iconic, maximized, active, focus;
    };
    // Each from a visible, normal, active window with the focus, behind another. Made an icon
    // and active, it keeps the focus it had (SW_SHOWMINIMIZED); made an icon without
    // activation, it loses both.
    for (auto c :
         {Case{0, false, false, false, false, false}, Case{1, true, false, false, true, true},
          Case{2, true, true, false, true, true}, Case{3, true, false, true, true, true},
          Case{4, true, false, false, true, true}, Case{5, true, false, false, true, true},
          Case{6, true, true, false, false, false}, Case{7, true, true, false, false, false},
          Case{8, true, false, false, true, true}, Case{9, true, false, false, true, true}}) {
        // A fresh table for each command keeps the icon, maximized and focus state of one case out
        // of the next.
        WindowTable fresh;
        t = std::move(fresh);
        uint16_t w = top("w");
        uint16_t front = top("front");
        ASSERT_TRUE(t.show(*t.get(w), 1));  // active, and brought to the front
        ASSERT_EQ(t.zorder().front(), w);
        t.show(*t.get(front), 4);  // shown without activation: w stays active, behind
        ASSERT_EQ(t.active(), w);
        auto was = t.show(*t.get(w), c.cmd);
        ASSERT_TRUE(was) << c.cmd;
        // show returns the visibility from before the command, so this is true even for command 0,
        // which hides the window.
        EXPECT_TRUE(*was) << c.cmd;
        const Window *x = t.get(w);
        EXPECT_EQ(x->visible, c.visible) << c.cmd;
        EXPECT_EQ(x->iconic, c.iconic) << c.cmd;
        EXPECT_EQ(x->maximized, c.maximized) << c.cmd;
        EXPECT_EQ(t.active() == w, c.active) << c.cmd;
        EXPECT_EQ(t.focus() == w, c.focus) << c.cmd;
    }
    // An unknown command gives nullopt, which stays distinct from false, the answer for a window
    // that was hidden.
    EXPECT_EQ(t.show(*t.get(top("x")), 10), std::nullopt);
}

TEST_F(WindowTableTest, ActivationBringsATopLevelWindowToTheFront) {
    uint16_t a = top("a");
    uint16_t b = top("b");
    uint16_t c = child(a, 1);
    // b was made last and stood in front; activating a moves it ahead, giving {a, b}.
    t.show(*t.get(a), 5);
    EXPECT_EQ(t.zorder(), (std::vector<uint16_t>{a, b}));
    t.show(*t.get(b), 8);  // SW_SHOWNA
    EXPECT_EQ(t.zorder(), (std::vector<uint16_t>{a, b}));
    t.show(*t.get(c), 5);  // a child is never active
    EXPECT_EQ(t.active(), a);
}

// The items of the system menu that a window's style and state rule out are grey: no sizing
// frame, no Size; no minimize or maximize box, no Minimize or Maximize; and then its state's.
TEST_F(WindowTableTest, TheSystemMenuGreysWhatTheStyleAndStateRuleOut) {
    struct Case {
        uint32_t style;
        uint16_t show;  // a ShowWindow command, 0 for none
        const char *grey;
    };
    for (auto c : {
             Case{WS_OVERLAPPEDWINDOW, 0, "&Restore"},
             Case{WS_CAPTION | WS_SYSMENU, 0, "&Restore &Size Mi&nimize Ma&ximize"},
             Case{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, SW_SHOWMINIMIZED,
                  "&Size Mi&nimize Ma&ximize"},
             Case{WS_SYSMENU, SW_SHOWMINNOACTIVE, "&Size Mi&nimize Ma&ximize"},
             Case{WS_OVERLAPPEDWINDOW, SW_SHOWMINIMIZED, "&Size Mi&nimize"},
             Case{WS_OVERLAPPEDWINDOW, SW_SHOWMAXIMIZED, "&Move &Size Ma&ximize"},
             Case{WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX, SW_SHOWMAXIMIZED,
                  "&Move &Size Mi&nimize Ma&ximize"},
         }) {
        uint16_t w = top("w", c.style | WS_VISIBLE);
        uint16_t m = t.systemMenu(*t.get(w));
        ASSERT_NE(m, 0);
        if (c.show) t.show(*t.get(w), c.show);
        std::string grey;
        for (auto &item : *t.menu(m))
            if (item.flags & MF_GRAYED) grey += (grey.empty() ? "" : " ") + item.text;
        EXPECT_EQ(grey, c.grey) << std::hex << c.style << " shown " << c.show;
    }
}

TEST_F(WindowTableTest, SystemMenusAreCopiesThatInsertMenuChanges) {
    uint16_t main = top("Main");
    uint16_t plain = top("Plain", WS_VISIBLE);
    EXPECT_EQ(t.systemMenu(*t.get(plain)), 0);
    uint16_t m = t.systemMenu(*t.get(main));
    EXPECT_EQ(t.systemMenu(*t.get(main)), m);  // one copy per window
    ASSERT_EQ(t.menu(m)->size(), 9u);
    EXPECT_EQ(t.menu(m)->front().text, "&Restore");

    // position is an index when flags has MF_BYPOSITION; without it, position is the id of the
    // item to insert before.
    struct Case {
        uint16_t position, flags, id;
        bool ok;
        size_t at;  // where the item lands
    };
    // The cases build on each other, so their order matters. The menu starts with 9 items: the
    // insert at 0 makes 10, position 99 is past the end and lands at 10, and item 0xF060, pushed
    // from 6 to 7 by the first insert, gets the new one at 7. The append then lands at 12, and the
    // unknown id adds nothing, leaving 13.
    for (auto c : {Case{0, MF_BYPOSITION, 0x101, true, 0}, Case{99, MF_BYPOSITION, 0x102, true, 10},
                   Case{0xF060, 0, 0x103, true, 7}, Case{0, MF_APPEND, 0x104, true, 12},
                   Case{0x7777, 0, 0x105, false, 0}}) {
        auto r = t.insertMenu({m, c.position, c.flags, c.id, "item"});
        // An unknown item still gives a result, with ok false; only an unknown menu handle gives
        // nullopt.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ok, c.ok) << c.id;
        if (c.ok) {
            EXPECT_EQ((*t.menu(m))[c.at].id, c.id);
            EXPECT_EQ((*t.menu(m))[c.at].flags, 0) << "MF_APPEND and MF_BYPOSITION are not kept";
        }
    }
    EXPECT_EQ(t.menu(m)->size(), 13u);
    EXPECT_EQ(t.insertMenu({0x7777, 0, MF_APPEND, 1, "x"}), std::nullopt);
    // Reverting restores the 9 items under the same handle, so m remains usable.
    t.revertSystemMenu(*t.get(main));
    EXPECT_EQ(t.menu(m)->size(), 9u);
}

TEST_F(WindowTableTest, ADialogsSystemMenuHoldsMoveAndClose) {
    // Compared with the fixture's class, this one yields a system menu of two items instead of
    // nine.
    session::WindowClass dialog{"", "#32770", "@DIALOG", "", 0, 0, 0, 0};
    wire::CreateWindow r;
    r.className = "#32770";
    r.style = WS_SYSMENU;
    uint16_t h = t.create(kTask, "PROBE", dialog, r);
    auto *menu = t.menu(t.systemMenu(*t.get(h)));
    ASSERT_EQ(menu->size(), 2u);
    EXPECT_EQ((*menu)[0].text, "&Move");
    EXPECT_EQ((*menu)[1].text, "&Close");
}

TEST_F(WindowTableTest, TheWinCommandNamesAWindowByHandleOrTitle) {
    uint16_t a = top("Notepad - A.TXT");
    uint16_t b = top("notepad");
    // Made last, yet placed at the back, unlike an ordinary top-level window, which starts in
    // front.
    uint16_t dos = t.createDos(kOther, "RELAYCMD");
    std::string error;
    EXPECT_EQ(t.resolve(std::to_string(a), &error)->hwnd, a);
    // The whole title has to match: a's title begins with the same word, but b is the answer.
    EXPECT_EQ(t.resolve("notepad", &error)->hwnd, b);
    EXPECT_EQ(t.resolve("NOTEPAD - a.txt", &error)->hwnd, a);
    EXPECT_EQ(t.resolve("RELAYCMD", &error)->hwnd, dos);
    EXPECT_EQ(t.zorder().back(), dos);  // a DOS machine's window is behind every other
    EXPECT_EQ(t.resolve("Write", &error), nullptr);
    EXPECT_EQ(error, "no window titled 'Write'");
}

TEST(ClassTable, AModuleFindsItsOwnClassesThenTheStandardOnes) {
    ClassTable k;
    wire::RegisterClass r;
    r.name = "Button";  // a module's class may take a standard class's name
    r.exportName = "MyButtonProc";
    EXPECT_TRUE(k.add("PROBE", r));
    // A name can be taken once per module: the repeat is refused, while OTHER may register the
    // same one.
    EXPECT_FALSE(k.add("PROBE", r));
    EXPECT_TRUE(k.add("OTHER", r));
    // Lookup ignores letter case and tries the module's own classes first, so "BUTTON" finds the
    // class registered as "Button".
    EXPECT_EQ(k.find("PROBE", "BUTTON")->exportName, "MyButtonProc");
    EXPECT_EQ(k.find("NOTEPAD", "button")->exportName, "@BUTTON");
    EXPECT_EQ(k.find("NOTEPAD", "#32770")->exportName, "@DIALOG");
    EXPECT_EQ(k.find("NOTEPAD", "Main"), nullptr);
    k.moduleGone("PROBE");
    // With PROBE's class gone, the same lookup falls through to the standard class, and OTHER's
    // registration is untouched.
    EXPECT_EQ(k.find("PROBE", "BUTTON")->exportName, "@BUTTON");
    EXPECT_EQ(k.find("OTHER", "BUTTON")->exportName, "MyButtonProc");
}

}  // namespace
