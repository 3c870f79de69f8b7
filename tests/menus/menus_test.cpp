// Menus in a running session: MENUTEST's bar from its class's MENU resource, the menu calls'
// answers, the bar worked from the keyboard with the messages in Windows 3.0's order,
// TrackPopupMenu and accelerators. The tests drive it with `win menu` (its system menu posts it
// the keys that open the bar), `win key` and `win type`, and read the trace it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"
#include "windows_constants.h"

namespace {

using testing_session::SessionTest;

const std::string kMain = "Menu Test";

class MenuTest : public SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"menutest"};
        startSession(o);
        waitIdle(kMain);
    }

    // The value of a key of MENUTEST.INI ("" for none).
    std::string ini(const std::string &section, const std::string &key) {
        std::string text = readFile("MENUTEST.INI");
        auto s = text.find("[" + section + "]");
        if (s == std::string::npos) return "";
        for (size_t at = text.find('\n', s); at != std::string::npos && at + 1 < text.size();
             at = text.find('\n', at + 1)) {
            size_t line = at + 1;
            if (text[line] == '[') break;
            if (text.compare(line, key.size() + 1, key + "=") == 0) {
                auto end = text.find_first_of("\r\n", line);
                return text.substr(line + key.size() + 1,
                                   end == std::string::npos ? std::string::npos
                                                            : end - line - key.size() - 1);
            }
        }
        return "";
    }
    std::string trace() { return ini("trace", "events"); }

    // "0,5,0": positions in the menus.
    static std::vector<uint8_t> positions(const std::string &s) {
        std::vector<uint8_t> out;
        for (size_t at = 0; at < s.size();) {
            size_t comma = s.find(',', at);
            out.push_back(static_cast<uint8_t>(std::stoi(s.substr(at, comma - at))));
            at = comma == std::string::npos ? s.size() : comma + 1;
        }
        return out;
    }

    // Does one step: "menu:ITEM" chooses a system menu item, "key:KEY" presses a key,
    // "type:TEXT" types, "click:0,5" clicks the menu bar's item at those positions ("click:"
    // outside the menu); then waits for idle.
    void step(const std::string &s) {
        auto colon = s.find(':');
        std::string what = s.substr(0, colon), arg = s.substr(colon + 1);
        wire::ErrorReply r;
        if (what == "menu") r = menu(kMain, arg);
        else if (what == "click") r = menuClick(kMain, positions(arg));
        else if (what == "tclick") r = menuClick(kMain, positions(arg), true);
        else if (what == "key") r = key(kMain, arg);
        else if (what == "type") r = type(kMain, arg);
        else FAIL() << "no step '" << s << "'";
        ASSERT_TRUE(r.ok) << s << ": " << r.error;
        waitIdle();
    }

    // The words the trace gained since it was `before` long.
    std::string since(size_t before) {
        std::string t = trace();
        if (t.size() <= before) return "";
        return t.substr(before == 0 ? 0 : before + 1);
    }

    std::string menuBarText(const std::string &title) {
        auto w = window(title);
        EXPECT_TRUE(w) << title;
        if (!w || !w->facts.menuBar) return "(no menu bar fact)";
        return wire::factText(*w->facts.menuBar);
    }
};

TEST_F(MenuTest, TheMenuCallsAnswerForTheCompiledMenus) {
    struct Row {
        const char *key, *value;
    };
    const Row rows[] = {
        {"barcount", "3"},
        {"filecount", "6"},
        {"open", "&Open...\tCtrl+Ins"},
        {"graycut", "&Gr"},  // GetMenuString cut to a buffer of 4
        {"stateexit", "1"},                // MF_GRAYED
        {"statefile", "1552"},             // 6 items << 8 | MF_POPUP
        {"statemissing", "-1"},
        {"id0", "101"},
        {"idpopup", "65535"},              // a popup has no id: -1
        {"checkwrap", "8"},                // MF_CHECKED before
        {"secondcount", "1"},              // CreateWindow's hMenu: LoadMenu(MAKEINTRESOURCE(7))
        {"secondid", "1"},
        {"baremenu", "0"},
        {"missing", "0"},
        {"cymenu", "18"},
        // 300 by 200, less a sizing frame of 4 on each side and the caption of 20, and the bar
        // of 18 where there is one.
        {"client", "0,0,292,154"},
        {"clientsecond", "0,0,292,154"},
        {"clientbare", "0,0,292,172"},
        {"accel", "1"},
    };
    for (const Row &r : rows) EXPECT_EQ(ini("probe", r.key), r.value) << r.key;
}

TEST_F(MenuTest, TheSessionKnowsEachWindowsMenuBar) {
    EXPECT_EQ(menuBarText(kMain),
              "&File\n"
              "  &Open...\tCtrl+Ins  (101)\n"
              "  &Save\tCtrl+S  (102)\n"
              "  -\n"
              "  E&xit\tShift+Del  (103) grayed\n"
              "  &Word Wrap\tAlt+BkSp  (104) checked\n"
              "  &More\n"
              "    &Deeper  (105)\n"
              "&Gray grayed\n"
              "  &Hidden  (150)\n"
              "&Help  (200)");
    EXPECT_EQ(menuBarText("Second"), "&Alone  (1)");
    auto bare = window("Bare");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->facts.menuBar);

    // SetMenu(hwnd, 0) takes the bar away: the session hears it, the client area grows.
    step("menu:No bar");
    EXPECT_EQ(ini("probe", "nobar"), "1");
    EXPECT_EQ(ini("probe", "menuafter"), "0");
    EXPECT_EQ(ini("probe", "clientafter"), "0,0,292,172");
    EXPECT_EQ(menuBarText(kMain), "");
}

// Each row works the menu from closed to closed again; the words are what the window heard.
TEST_F(MenuTest, TheKeyboardWorksTheBarWithTheMessagesInOrder) {
    struct Row {
        const char *name;
        std::vector<std::string> steps;
        const char *words;
    };
    const Row rows[] = {
        {"F10 selects the first bar item; Enter on a bar command chooses it",
         {"menu:F10", "key:Right", "key:Down", "key:Right", "key:Enter"},
         // A grayed popup is selected but does not open.
         "init:bar select:file select:gray:grayed select:200 select:end command:200"},
        {"Alt alone; arrows open, move (past the separator, wrapping) and close popups",
         {"menu:Alt", "key:Down", "key:Up", "key:Right", "key:Left", "key:Escape", "key:Escape"},
         "init:bar select:file popup:file:0 select:101 select:more popup:more:5 select:105 "
         "select:more select:file select:end"},
        {"Alt+F opens File; a mnemonic chooses at once",
         {"menu:Alt+F", "type:w"},
         "init:bar select:file popup:file:0 select:101 select:104 select:end command:104"},
        {"Down past the last item wraps to the first; Enter chooses",
         {"menu:Alt+F", "key:Up", "key:Down", "key:Down", "key:Enter"},
         "init:bar select:file popup:file:0 select:101 select:more select:101 select:102 "
         "select:end command:102"},
        {"a grayed item is selected by its mnemonic but not chosen; WM_MENUCHAR executes",
         {"menu:Alt+F", "type:x", "type:z"},
         "init:bar select:file popup:file:0 select:101 select:103:grayed char:z select:101 "
         "select:end command:101"},
        {"WM_MENUCHAR closes the menu, or is ignored",
         {"menu:F10", "type:q", "type:c"},
         "init:bar select:file char:q char:c select:end"},
        {"F10 again, and Alt again, leave the menu (and do not open it anew)",
         {"menu:F10", "menu:F10", "menu:Alt", "key:Down", "menu:Alt"},
         "init:bar select:file select:end init:bar select:file popup:file:0 select:101 "
         "select:end"},
        {"F10 to an edit field, which takes keys going down: the bar of its window",
         {"menu:F10 in the edit field", "key:Escape"},
         "init:bar select:file select:end"},
        {"Alt and a letter that is no bar item's mnemonic",
         {"menu:Alt+Q"},
         "init:bar char:q select:end"},
        {"Left and Right go along the bar with the popup open, wrapping",
         {"menu:Alt+F", "key:Left", "key:Left", "key:Enter", "key:Escape"},
         "init:bar select:file popup:file:0 select:101 select:200 select:gray:grayed "
         "select:end"},
        {"Enter on a popup item opens it; Escape goes back one popup at a time",
         {"menu:F10", "key:Enter", "type:m", "key:Escape", "key:Escape", "key:Escape"},
         "init:bar select:file popup:file:0 select:101 select:more popup:more:5 select:105 "
         "select:more select:file select:end"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        size_t before = trace().size();
        for (const std::string &s : r.steps) step(s);
        EXPECT_EQ(since(before), r.words);
        // Closed again: nothing lit, no popup open.
        EXPECT_EQ(menuBarText(kMain).find(" lit"), std::string::npos);
    }
}

// `win key` presses Alt and F10 alone, and Alt with a letter, as system keys: each reaches the
// bar as a user's would, from the window or from its edit field.
TEST_F(MenuTest, WinKeysAltAndF10AloneAndAltWithALetterWorkTheBar) {
    struct Row {
        std::vector<std::string> steps;
        const char *words;
    };
    const Row rows[] = {
        {{"key:F10", "key:Escape"}, "init:bar select:file select:end"},
        {{"key:Alt", "key:Down", "key:Escape", "key:Escape"},
         "init:bar select:file popup:file:0 select:101 select:file select:end"},
        {{"key:Alt", "key:Alt"}, "init:bar select:file select:end"},
        {{"key:Alt+F", "key:Down", "key:Enter"},
         "init:bar select:file popup:file:0 select:101 select:102 select:end command:102"},
        {{"key:Alt+f", "key:w"},
         "init:bar select:file popup:file:0 select:101 select:104 select:end command:104"},
        {{"key:Alt+Shift+H"}, "init:bar select:200 select:end command:200"},
        {{"key:Alt+q"}, "init:bar char:q select:end"},
        // A letter alone types itself: no menu.
        {{"key:f"}, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.words);
        size_t before = trace().size();
        for (const std::string &s : r.steps) step(s);
        EXPECT_EQ(since(before), r.words);
        EXPECT_EQ(menuBarText(kMain).find(" lit"), std::string::npos);
    }
}

// Clicks on the bar and its popups, as the page passes a user's on, work the menu as the mouse
// does in Windows 3.0: a bar item's popup opens with nothing selected, an item is chosen, a
// click outside or a second one on the open bar item closes the menu.
TEST_F(MenuTest, ClicksOnTheMenuOpenPopupsAndChooseItems) {
    struct Row {
        std::vector<std::string> steps;
        const char *words;
    };
    const Row rows[] = {
        {{"click:0", "click:0,1"},
         "init:bar select:file popup:file:0 select:102 select:end command:102"},
        {{"click:0", "click:0"}, "init:bar select:file popup:file:0 select:end"},
        {{"click:0", "click:"}, "init:bar select:file popup:file:0 select:end"},
        {{"click:0", "click:0,5", "click:0,5,0"},
         "init:bar select:file popup:file:0 select:more popup:more:5 select:105 select:end "
         "command:105"},
        // A grayed item is selected, not chosen.
        {{"click:0", "click:0,3", "click:"},
         "init:bar select:file popup:file:0 select:103:grayed select:end"},
        {{"click:2"}, "init:bar select:200 select:end command:200"},
        {{"click:0", "click:2"},
         "init:bar select:file popup:file:0 select:200 select:end command:200"},
        {{"click:1", "click:"}, "init:bar select:gray:grayed select:end"},
        // The keyboard opened it, the mouse chooses.
        {{"key:Alt+F", "click:0,1"},
         "init:bar select:file popup:file:0 select:101 select:102 select:end command:102"},
        // A click on a popup that is not open is nothing, as is one outside a closed menu.
        {{"click:0,1", "click:"}, ""},
        {{"click:0", "click:0,5,0", "click:"}, "init:bar select:file popup:file:0 select:end"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.words);
        size_t before = trace().size();
        for (const std::string &s : r.steps) step(s);
        EXPECT_EQ(since(before), r.words);
        EXPECT_EQ(menuBarText(kMain).find(" lit"), std::string::npos);
    }
    struct Bad {
        const char *window;
        std::vector<uint8_t> positions;
        const char *error;
    };
    for (const Bad &b : {Bad{"Menu Test", {3}, "no item 3 in that menu of 'Menu Test'"},
                         Bad{"Menu Test", {2, 0}, "menu item '&Help' opens no popup"},
                         Bad{"Bare", {0}, "window 'Bare' has no menu bar"}}) {
        auto reply = menuClick(b.window, b.positions);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, b.error);
    }
}

TEST_F(MenuTest, WhileTheMenuIsWorkedTheSessionSeesWhatIsLitAndOpen) {
    step("menu:Alt+F");
    step("key:Down");
    std::string text = menuBarText(kMain);
    EXPECT_NE(text.find("&File lit open\n"), std::string::npos) << text;
    EXPECT_NE(text.find("&Save\tCtrl+S  (102) lit\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("&Open...\tCtrl+Ins  (101) lit"), std::string::npos) << text;
    step("key:Escape");
    text = menuBarText(kMain);
    EXPECT_NE(text.find("&File lit\n"), std::string::npos) << text;  // selected, closed
    step("key:Escape");
    EXPECT_EQ(menuBarText(kMain).find("lit"), std::string::npos);
}

// The window closed while its menu is open (its Close comes as a posted message, which the
// menu's loop dispatches): the loop ends, nothing is said to the window that is gone, the
// program ends as its WM_DESTROY asks, and the session refused nothing.
TEST_F(MenuTest, AWindowThatGoesWhileItsMenuIsOpenEndsTheMenu) {
    step("menu:Alt+F");
    step("menu:Close");
    EXPECT_FALSE(window(kMain));
    EXPECT_EQ(trace(), "init:bar select:file popup:file:0 select:101");
    EXPECT_TRUE(logged("fault").empty());
}

// While TrackPopupMenu runs, the session knows its popup and where it is; `win screen` lists it.
TEST_F(MenuTest, TheSessionKnowsTheTrackedPopupWhileItRuns) {
    step("menu:Track");
    step("key:Down");
    auto w = window(kMain);
    ASSERT_TRUE(w && w->facts.menuBar);
    const wire::MenuBarFact &f = *w->facts.menuBar;
    EXPECT_EQ(f.trackX, 50);
    EXPECT_EQ(f.trackY, 50);
    EXPECT_EQ(f.open, 1);
    ASSERT_FALSE(f.tracked.empty());
    EXPECT_EQ(f.tracked[0].id, 301);
    EXPECT_TRUE(f.tracked[0].flags & MF_HILITE);
    step("key:Escape");
    w = window(kMain);
    EXPECT_TRUE(w->facts.menuBar->tracked.empty());
}

TEST_F(MenuTest, TrackPopupMenuRunsItsOwnPopupAndPostsTheCommand) {
    struct Row {
        std::vector<std::string> steps;
        const char *words;
    };
    const Row rows[] = {
        {{"menu:Track", "key:Down", "key:Down", "key:Enter"},
         "init:track popup:track:0 select:301 select:302 select:end command:302"},
        {{"menu:Track", "type:f"}, "init:track popup:track:0 select:301 select:end command:301"},
        {{"menu:Track", "key:Escape"}, "init:track popup:track:0 select:end"},
        // Clicked, as on the page: an item chooses, a click outside closes.
        {{"menu:Track", "tclick:1", "tclick:2"},  // the separator is nothing
         "init:track popup:track:0 select:302 select:end command:302"},
        {{"menu:Track", "click:"}, "init:track popup:track:0 select:end"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.words);
        size_t before = trace().size();
        for (const std::string &s : r.steps) step(s);
        EXPECT_EQ(since(before), r.words);
        EXPECT_EQ(ini("probe", "track"), "1");
    }
}

// `win menu WINDOW "File>Open..."`: the window's task chooses the item as a click on the bar
// and on each popup's item would, with the messages in order and no first item selected on the
// way; an item that cannot be chosen is refused with the reason, and nothing is sent.
TEST_F(MenuTest, WinMenuChoosesAnItemOfTheBarByItsLabels) {
    struct Row {
        const char *item, *words, *error;
    };
    const Row rows[] = {
        {"File>Save", "init:bar select:file popup:file:0 select:102 select:end command:102", ""},
        {"&file>&more>DEEPER",
         "init:bar select:file popup:file:0 select:more popup:more:5 select:105 select:end "
         "command:105",
         ""},
        {"File>Open...", "init:bar select:file popup:file:0 select:101 select:end command:101", ""},
        {"Help", "init:bar select:200 select:end command:200", ""},  // on the bar itself
        {"File>Exit", "", "menu item 'E&xit' is grayed, in the menu bar of 'Menu Test'"},
        {"Gray>Hidden", "", "menu item '&Gray' is grayed, in the menu bar of 'Menu Test'"},
        {"File>Nope", "", "no item 'Nope' in 'File', in the menu bar of 'Menu Test'"},
        {"File", "",
         "menu item '&File' opens a popup: name one of its items, as \"File>...\", in the menu "
         "bar of 'Menu Test'"},
        {"Nope", "", "no item 'Nope' in the menu bar or the system menu of 'Menu Test'"},
        {"File>More>Deeper>Yet>Beyond", "",
         "'File>More>Deeper>Yet>Beyond' is deeper than 4 menus, in the menu bar of 'Menu Test'"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.item);
        size_t before = trace().size();
        auto reply = menu(kMain, r.item);
        EXPECT_EQ(reply.ok, std::string(r.error).empty());
        EXPECT_EQ(reply.error, r.error);
        waitIdle();
        EXPECT_EQ(since(before), r.words);
    }
    // A system menu item is found as before, and the bar's item by its label alone.
    EXPECT_TRUE(menu(kMain, "Track").ok);
    waitIdle();
    EXPECT_TRUE(key(kMain, "Escape").ok);
    waitIdle();
    EXPECT_TRUE(menu("Second", "Alone").ok);
    waitIdle();
}

TEST_F(MenuTest, AcceleratorsSendTheirCommandsAsWindowsDoes) {
    struct Row {
        const char *step, *words;
    };
    const Row rows[] = {
        // The item's popup is prepared first, as if the menu were opened.
        {"key:Ctrl+Insert", "init:bar popup:file:0 command:101:accel"},
        {"type:\x13", "init:bar popup:file:0 command:102:accel"},  // "^S": Ctrl+S's character
        {"key:Alt+Backspace", "init:bar popup:file:0 command:104:accel"},
        // A grayed item's accelerator sends no command.
        {"key:Shift+Delete", "init:bar popup:file:0"},
        // A command of no menu item, with no modifier: Shift+Delete was not it.
        {"key:Delete", "command:106:accel"},
        // Modifiers must be exactly the entry's.
        {"key:Ctrl+Shift+Insert", ""},
        {"key:Insert", ""},
        {"type:s", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.step);
        size_t before = trace().size();
        step(r.step);
        EXPECT_EQ(since(before), r.words);
    }
}

}  // namespace
