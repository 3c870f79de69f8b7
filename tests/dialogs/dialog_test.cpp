// The dialog manager in a running session: DLGTEST's system menu opens its dialogs, the tests
// drive them with `win click`, `win key` and `win menu`, and read back the windows, their facts
// and the trace the program writes of what its dialog procedure received.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dlgtest_session.h"

namespace {

using namespace dlgtest;

// ---- The template as compiled, read back from the open dialog ----

struct ControlRow {
    int id;
    const char *className;
    // Compared with the style masked by 0x0F, so a row gives the type number alone: 3 for the
    // automatic check boxes, 7 for the group boxes, 1 for the default push button.
    uint32_t kind;  // the low four bits of the style
    const char *text;
    wire::DialogRect du;
    bool tabStop, group;
};

// Rows are matched to children by position, so they must stand in template order. The size
// assertion returns from this helper and not from the calling test, so a caller that indexes the
// children afterwards has to check their number itself.
void expectControls(const std::vector<wire::WindowSnap> &got, const std::vector<ControlRow> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Names the row in the message of a failing check below. The number counts from 1, so i =
        // 0 is reported as control 1.
        SCOPED_TRACE("control " + std::to_string(i + 1) + " \"" + want[i].text + "\"");
        const auto &c = got[i];
        // The session reports ids as unsigned 16-bit values, so a template id of -1 arrives as
        // 65535. The cast makes it -1 again and leaves an id such as 301 as it is.
        EXPECT_EQ(static_cast<int16_t>(c.id), want[i].id);
        EXPECT_EQ(c.className, want[i].className);
        EXPECT_EQ(c.style & 0x0F, want[i].kind);
        EXPECT_EQ(c.title, want[i].text);
        EXPECT_EQ(c.facts.du.get(), want[i].du);
        // Both flags are compared as booleans, so a row that says false fails when the bit is set,
        // just as a row that says true fails when it is missing.
        EXPECT_EQ((c.style & WS_TABSTOP) != 0, want[i].tabStop);
        EXPECT_EQ((c.style & WS_GROUP) != 0, want[i].group);
        EXPECT_TRUE(c.style & WS_CHILD);
        EXPECT_TRUE(c.visible);
    }
}

TEST_F(DialogTest, OptionsTemplateReadsBackFromTheOpenDialog) {
    auto d = open("Options...", "Test Options");
    EXPECT_EQ(d.className, "#32770");
    EXPECT_EQ(d.facts.kind.get(), wire::WindowKind::Dialog);
    EXPECT_EQ(d.facts.templateName.get(), "SETTINGS");
    EXPECT_EQ(d.facts.du.get(), (wire::DialogRect{97, 79, 231, 95}));
    EXPECT_EQ(d.facts.font.get(), (wire::FontFact{8, "Helv"}));
    // The whole style word is compared, so a bit too many fails as well as a bit too few.
    // WS_VISIBLE is not among the expected bits; that the dialog is on screen is read from a
    // separate field on the next line.
    EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_TRUE(d.visible);
    // Pixels from a character cell of 6 by 13: a quarter of its width, an eighth of its height.
    EXPECT_EQ(d.x, 97 * 6 / 4);
    // The product comes before the division, and the division drops the fraction: y is 79 * 13 / 8
    // = 1027 / 8 = 128, and x above is 582 / 4 = 145. Dividing first would give 9 * 13 = 117 for
    // y.
    EXPECT_EQ(d.y, 79 * 13 / 8);
    EXPECT_EQ(d.w, 231 * 6 / 4);
    EXPECT_EQ(d.h, 95 * 13 / 8);
    auto main = window(kMain);
    ASSERT_TRUE(main);
    // The dialog is a popup and no child: its parent is 0, and its tie to the main window shows as
    // the owner.
    EXPECT_EQ(d.parent, 0);
    EXPECT_EQ(d.facts.owner.get(), main->hwnd);
    expectControls(
        children(d.hwnd),
        {
            {-1, "BUTTON", 7, "When Windows starts, ", {9, 5, 152, 30}, false, false},
            {-1, "BUTTON", 7, "When RelayHub starts, ", {9, 38, 152, 30}, false, false},
            {301, "BUTTON", 3, "&Start RelayHub automatically", {15, 17, 131, 12}, true, false},
            {302, "BUTTON", 3, "&Hide automatically", {15, 50, 93, 12}, true, false},
            {303,
             "BUTTON",
             0,
             "&Install RelayHub in Program Manager",
             {9, 74, 152, 17},
             true,
             false},
            {1, "BUTTON", 1, "&OK", {171, 9, 49, 17}, true, true},
            {2, "BUTTON", 0, "C&ancel", {171, 28, 49, 17}, true, false},
        });
    // One control is enough to show that children use the same conversion, relative to the dialog:
    // 15,17 becomes 22,27 and 131x12 becomes 196x19.
    auto c = control("Test Options", 301);
    EXPECT_EQ(c.x, 15 * 6 / 4);
    EXPECT_EQ(c.y, 17 * 13 / 8);
    EXPECT_EQ(c.w, 131 * 6 / 4);
    EXPECT_EQ(c.h, 12 * 13 / 8);
    press("Test Options", "Escape");
}

TEST_F(DialogTest, ADialogsSystemMenuHasMoveAndClose) {
    open("Options...", "Test Options");
    // The item has to be found and accepted, not just listed, before the menu's contents are read
    // from a new snapshot.
    ASSERT_TRUE(menu("Test Options", "&Move").ok);
    waitIdle();
    auto d = window("Test Options");
    ASSERT_TRUE(d);
    // An assertion and not an expectation, because the lines below index both entries. The exact
    // size also shows that no item such as Minimize or Size was added.
    ASSERT_EQ(d->sysMenu.size(), 2u);
    EXPECT_EQ(d->sysMenu[0].text, "&Move");
    EXPECT_EQ(d->sysMenu[0].id, 0xF010);
    EXPECT_EQ(d->sysMenu[1].text, "&Close");
    EXPECT_EQ(d->sysMenu[1].id, 0xF060);
    EXPECT_FALSE(menu("Test Options", "Mi&nimize").ok);
    press("Test Options", "Escape");
}

TEST_F(DialogTest, AboutTemplateWithCentredTextsAndAnIcon) {
    auto d = open("About...", "About...");
    EXPECT_EQ(d.facts.templateName.get(), "INFO");
    EXPECT_EQ(d.facts.du.get(), (wire::DialogRect{35, 28, 187, 137}));
    auto kids = children(d.hwnd);
    // The procedure set the name when the dialog opened; the tagline kept its placeholder.
    expectControls(kids,
                   {
                       {100, "STATIC", 1, "DlgTest", {0, 9, 184, 9}, false, false},
                       {101, "STATIC", 1, "[tagline]", {0, 18, 184, 8}, false, false},
                       {-1, "STATIC", 3, "APP_ICON", {11, 9, 21, 20}, false, false},
                       {-1, "STATIC", 1, "All rights reserved.", {0, 98, 184, 9}, false, false},
                       {-1, "STATIC", 0, "Left", {0, 107, 40, 8}, false, true},
                       {1, "BUTTON", 1, "&OK", {20, 115, 49, 17}, true, true},
                   });
    // The size check inside expectControls ends that helper alone, so the number is asserted here
    // again before kids[2] is read.
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[2].facts.icon.get(), "APP_ICON (32x32, 16 colours)");
    // The static controls have no tab stop, which leaves the OK button as the first control that
    // can take the focus. The trace shows the same id, as the one WM_INITDIALOG was given.
    EXPECT_EQ(focusedId("About..."), 1);
    EXPECT_EQ(trace(), "open:1002 first:0x0110 init:1 name=DlgTest");
    press("About...", "Enter");
    EXPECT_EQ(trace(),
              "open:1002 first:0x0110 init:1 name=DlgTest cmd:1:0:ctl result:1001:enabled=1");
}

TEST_F(DialogTest, ScreenShowsTheDialogAndEveryControl) {
    auto d = open("Options...", "Test Options");
    std::string text = wincmd::screenText(snapshot());
    // The lambda captures text by reference, so after text is assigned again for the second dialog
    // the same helper searches the new screen.
    auto has = [&](const std::string &piece) {
        EXPECT_NE(text.find(piece), std::string::npos) << "no \"" << piece << "\" in:\n" << text;
    };
    has("DIALOG \"Test Options\"");
    has("template SETTINGS  at 97,79 size 231x95 (dialog units)  font 8 Helv");
    // A piece that ends in a newline pins the end of the entry too: any further state printed
    // after the size would make the search fail.
    has(" group box id -1 \"When Windows starts, \"  at 9,5 size 152x30 (dialog units)\n");
    has(" automatic check box id 301 \"&Start RelayHub automatically\"  tab stop, unchecked, "
        "focus  at 15,17 size 131x12 (dialog units)\n");
    has(" automatic check box id 302 \"&Hide automatically\"  tab stop, checked  at 15,50 size "
        "93x12 (dialog units)\n");
    has(" push button id 303 \"&Install RelayHub in Program Manager\"  tab stop  at 9,74 size "
        "152x17 (dialog units)\n");
    has(" default push button id 1 \"&OK\"  tab stop, group  at 171,9 size 49x17 (dialog "
        "units)\n");
    has(" push button id 2 \"C&ancel\"  tab stop  at 171,28 size 49x17 (dialog units)\n");
    // The main window is still listed while the dialog is open in front of it.
    has("\"Dialog Test\"");
    std::string json = wincmd::screenJson(snapshot());
    EXPECT_NE(json.find("\"kind\":\"dialog\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\":\"automatic check box\""), std::string::npos) << json;
    press("Test Options", "Escape");

    // The first dialog has to be closed by now, since an open modal dialog keeps the main window
    // disabled and its menu item would be refused.
    open("About...", "About...");
    text = wincmd::screenText(snapshot());
    has(" centred static text id 100 \"DlgTest\"  at 0,9 size 184x9 (dialog units)\n");
    has(" static icon id -1 \"APP_ICON\"  icon APP_ICON (32x32, 16 colours)  at 11,9 size 21x20 "
        "(dialog units)\n");
    has(" static text id -1 \"Left\"  group  at 0,107 size 40x8 (dialog units)\n");
    press("About...", "Escape");
}

// ---- The modal loop ----

TEST_F(DialogTest, InitDialogComesFirstAndTheFocusGoesToTheFirstTabStop) {
    open("Options...", "Test Options");
    // The first word shows that no message reached the dialog procedure before WM_INITDIALOG
    // (0x0110). The second is the control the dialog manager offers the focus, and hide=1 is the
    // state the procedure read back after setting it.
    EXPECT_EQ(trace(), "open:1001 first:0x0110 init:301 hide=1");
    EXPECT_EQ(focusedId("Test Options"), 301);
    EXPECT_EQ(control("Test Options", 301).facts.check.get(), 0);
    EXPECT_EQ(control("Test Options", 302).facts.check.get(), 1);
    press("Test Options", "Escape");
}

TEST_F(DialogTest, AProcedureThatReturnsFalseKeepsTheFocusItSet) {
    open("Plain...", "Plain");
    // The dialog manager offered the focus to 60, but the procedure moved it to 61 and returned
    // FALSE. Had the return value been ignored, the next line would find 60.
    EXPECT_EQ(trace(), "open:1003 first:0x0110 init:60");
    EXPECT_EQ(focusedId("Plain"), 61);
    press("Plain", "Escape");
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogIsOpen) {
    open("Options...", "Test Options");
    auto main = window(kMain);
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->enabled);
    // The item exists and would open a dialog if the window were enabled, so the refusal, with
    // "disabled" in its text, can come from the window's state alone.
    auto r = menu(kMain, "About...");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("disabled"), std::string::npos) << r.error;
    r = click(kMain, "1");
    EXPECT_FALSE(r.ok);
    press("Test Options", "Escape");
    EXPECT_FALSE(window("Test Options"));
    main = window(kMain);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->enabled);
    // Being enabled is not enough: the owner must also get the focus back from the window that was
    // destroyed.
    EXPECT_TRUE(main->focus);
    // No second dialog was opened: the refused menu item never reached the program.
    EXPECT_EQ(trace(), "open:1001 first:0x0110 init:301 hide=1 cmd:2:0:ctl result:1002:enabled=1");
    // Once the dialog is gone its controls are too, and the owner's menu works again.
    for (auto &w : snapshot().windows) EXPECT_NE(w.className, "BUTTON") << w.title;
    open("About...", "About...");
    press("About...", "Escape");
}

// The dialog's class has DefWindowProc for its procedure: Close destroys the window and nobody
// calls EndDialog, yet DialogBox returns (0) and the owner is enabled again.
TEST_F(DialogTest, DialogBoxReturnsWhenItsWindowIsDestroyedWithoutEndDialog) {
    open("Bare class...", "Bare Class");
    auto main = window(kMain);
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->enabled);
    auto r = menu("Bare Class", "Close");
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
    EXPECT_FALSE(window("Bare Class"));
    // There is no "first:" word, because the dialog's class passes its messages to DefWindowProc
    // and so nothing calls the dialog procedure. The result is 0 since no EndDialog set another.
    EXPECT_EQ(trace(), "open:1020 result:0:enabled=1");
    main = window(kMain);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->enabled);
    // The program's own loop runs again: its menu opens the next dialog.
    open("About...", "About...");
    press("About...", "Escape");
    // The trace goes on growing across dialogs. Escape gives "cmd:2:0:0" here and not
    // "cmd:2:0:ctl", because the About template has no control with id 2 for the command to come
    // from.
    EXPECT_EQ(trace(), "open:1020 result:0:enabled=1 open:1002 first:0x0110 init:1 name=DlgTest "
                       "cmd:2:0:0 result:1002:enabled=1");
}

TEST_F(DialogTest, MessagesSentToTheProgramAreServedWhileTheDialogIsOpen) {
    open("Options...", "Test Options");
    // A second instance finds the first one, sends it the number 7, writes what it gets back and
    // ends without a window of its own. The answer can be 7 * 7 = 49 only if the first instance
    // serves the message inside DialogBox's loop.
    EXPECT_NE(run("dlgtest"), 0);
    waitIdle();
    std::string ini = readFile("DLGTEST.INI");
    EXPECT_NE(ini.find("answer=49"), std::string::npos) << ini;
    EXPECT_EQ(trace(), "open:1001 first:0x0110 init:301 hide=1 served:7");
    EXPECT_TRUE(window("Test Options"));
    press("Test Options", "Enter");
    EXPECT_EQ(trace(),
              "open:1001 first:0x0110 init:301 hide=1 served:7 cmd:1:0:ctl result:1001:enabled=1");
}

// ---- Clicks and keys ----

TEST_F(DialogTest, AClickTurnsAnAutomaticCheckBoxOverAndTellsTheProcedure) {
    open("Options...", "Test Options");
    // The clicks name their control in different ways: by text without the ampersand, by id, and
    // by text with the ampersand.
    clickOn("Test Options", "Start RelayHub automatically");
    EXPECT_EQ(control("Test Options", 301).facts.check.get(), 1);
    clickOn("Test Options", "302");
    // Hide was checked when the dialog opened, so its first click clears it, while the first click
    // on 301 sets it.
    EXPECT_EQ(control("Test Options", 302).facts.check.get(), 0);
    EXPECT_EQ(focusedId("Test Options"), 302);
    clickOn("Test Options", "&Start RelayHub automatically");
    EXPECT_EQ(control("Test Options", 301).facts.check.get(), 0);
    // A group box is a frame: a click on it gives no command.
    clickOn("Test Options", "When Windows starts, ");
    // The last field is the state after the click, so the box had already changed when the
    // procedure received the command. The click on the group box leaves no word at all.
    EXPECT_EQ(trace(),
              "open:1001 first:0x0110 init:301 hide=1 cmd:301:0:ctl:1 cmd:302:0:ctl:0 "
              "cmd:301:0:ctl:0");
    clickOn("Test Options", "OK");
    EXPECT_FALSE(window("Test Options"));
    // The tail alone is searched for, as the words before it were compared above. It also shows
    // that the box's command came before the one that closed the dialog.
    EXPECT_NE(trace().find("cmd:301:0:ctl:0 cmd:1:0:ctl result:1001:enabled=1"), std::string::npos)
        << trace();
}

struct KeyCase {
    const char *name;
    const char *item, *caption;
    std::vector<std::string> steps;  // keys, or "menu:ITEM" of the dialog's system menu
    const char *traceAfterInit;      // what the procedure and DialogBox saw after WM_INITDIALOG
};

// GoogleTest finds this overload through the parameter's type and prints the case by its name;
// without it a failure would show the bytes of the struct.
void PrintTo(const KeyCase &k, std::ostream *os) {
    *os << k.name;
}

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyTest, EndsAsTheKeysSay) {
    const KeyCase &k = GetParam();
    open(k.item, k.caption);
    // What was traced up to the opening differs from dialog to dialog, so it is kept here and cut
    // off at the end. A case then lists just the words its own keys caused.
    std::string before = trace();
    for (auto &s : k.steps) {
        // rfind with position 0 can match at the start alone, so this asks whether the step begins
        // with "menu:". The prefix has five characters, hence substr(5): "menu:Close" picks
        // "Close".
        if (s.rfind("menu:", 0) == 0) {
            auto r = menu(k.caption, s.substr(5));
            ASSERT_TRUE(r.ok) << r.error;
            waitIdle();
        } else {
            press(k.caption, s);
        }
    }
    EXPECT_FALSE(window(k.caption)) << "the dialog is still open";
    std::string t = trace();
    // Cutting off the prefix makes sense only if the trace was added to and not begun anew, so a
    // changed beginning ends the test here.
    ASSERT_EQ(t.rfind(before, 0), 0u) << t;
    EXPECT_EQ(t.substr(before.size()), k.traceAfterInit);
}

// Options starts with the focus on 301, and four Tabs lead over 302, 303 and 1 to 2, so Enter
// gives 2 and not the default button's 1. Plain starts on 61: one Tab goes to 50, the second wraps
// to 60, and Space there turns the box on, traced as "cmd:60:0:ctl:1". Plain has no Cancel
// control, so its Escape comes as "cmd:2:0:0". The names become parts of test names and must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
                         ::testing::Values(
                             // Enter on a check box gives the default push button's command.
                             KeyCase{"EnterGivesTheDefaultButton",
                                     "Options...",
                                     "Test Options",
                                     {"Enter"},
                                     " cmd:1:0:ctl result:1001:enabled=1"},
                             KeyCase{"EscapeGivesCancel",
                                     "Options...",
                                     "Test Options",
                                     {"Escape"},
                                     " cmd:2:0:ctl result:1002:enabled=1"},
                             KeyCase{"CloseInTheSystemMenuGivesCancel",
                                     "Options...",
                                     "Test Options",
                                     {"menu:Close"},
                                     " sys:0xF060 close cmd:2:0:ctl result:1002:enabled=1"},
                             // Space clicks the focused check box; Tab moves on, and Enter on a
                             // push button is its command.
                             KeyCase{"SpaceClicksTheFocusedButton",
                                     "Options...",
                                     "Test Options",
                                     {"Space", "Tab", "Space", "Tab", "Space", "Escape"},
                                     " cmd:301:0:ctl:1 cmd:302:0:ctl:0 cmd:303:0:ctl cmd:2:0:ctl "
                                     "result:1002:enabled=1"},
                             KeyCase{"EnterOnAFocusedPushButton",
                                     "Options...",
                                     "Test Options",
                                     {"Tab", "Tab", "Tab", "Tab", "Enter"},
                                     " cmd:2:0:ctl result:1002:enabled=1"},
                             // Without a default push button Enter gives IDOK, from no control.
                             KeyCase{"EnterWithoutADefaultButtonGivesOk",
                                     "Plain...",
                                     "Plain",
                                     {"Enter"},
                                     " cmd:1:0:0 result:1001:enabled=1"},
                             // Tab passes over the disabled button to "Go".
                             KeyCase{"TabSkipsADisabledControl",
                                     "Plain...",
                                     "Plain",
                                     {"Tab", "Enter"},
                                     " cmd:50:0:ctl result:50:enabled=1"},
                             KeyCase{"TabWrapsToTheFirst",
                                     "Plain...",
                                     "Plain",
                                     {"Tab", "Tab", "Space", "Escape"},
                                     " cmd:60:0:ctl:1 cmd:2:0:0 result:1002:enabled=1"},
                             // A template named by number.
                             KeyCase{"NumberedTemplate",
                                     "Numbered...",
                                     "Numbered",
                                     {"Enter"},
                                     " cmd:1:0:ctl result:1001:enabled=1"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, TabGoesRoundTheTabStopsInTemplateOrder) {
    open("Options...", "Test Options");
    std::vector<int> seen;
    // There are five tab stops, so the fifth press must lead back to 301, where the focus began.
    // The group boxes have no tab stop and do not appear.
    for (int i = 0; i < 5; ++i) {
        press("Test Options", "Tab");
        seen.push_back(focusedId("Test Options"));
    }
    EXPECT_EQ(seen, (std::vector<int>{302, 303, 1, 2, 301}));
    press("Test Options", "Escape");
}

// ---- Errors ----

struct RefusedCase {
    const char *name;
    const char *item;
    int command;
    const char *fault;  // the whole text the program library logs
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.name;
}

class RefusedTemplateTest : public DialogTest, public ::testing::WithParamInterface<RefusedCase> {};

// DialogBox gives -1, says what was wrong, and leaves no window behind and the owner enabled.
TEST_P(RefusedTemplateTest, GivesMinusOneAndSaysWhy) {
    const RefusedCase &c = GetParam();
    // A logged fault is what these cases ask for, so the expectation of a clean log is dropped
    // before the item is chosen.
    expectCleanLog_ = false;
    // The item itself is accepted; it is DialogBox that fails afterwards. open() is no use here,
    // because it waits for a dialog that does not come up.
    auto r = menu(kMain, c.item);
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
    // No "first:" word stands between the two, so the dialog procedure received nothing, even
    // where a control in the middle of the template was at fault.
    EXPECT_EQ(trace(), "open:" + std::to_string(c.command) + " result:-1:enabled=1");
    auto faults = logged("fault");
    ASSERT_EQ(faults.size(), 1u);
    std::string want = std::string("(DLGTEST): ") + c.fault;
    // Just the end of the line is compared, from the program's name on, so whatever the log puts
    // before it does not matter.
    EXPECT_TRUE(faults[0].ends_with(want)) << faults[0];
    auto s = snapshot();
    // The main window must be the one left, also when the template failed after some of its
    // controls. The assertion guards the index below.
    ASSERT_EQ(s.windows.size(), 1u) << wincmd::screenText(s);
    EXPECT_TRUE(s.windows[0].enabled);
}

// The number in a case is the menu command as the program traces it, so it has to agree with the
// program's IDM_ constant for that item, and the quoted name with the program's table of
// templates.
INSTANTIATE_TEST_SUITE_P(
    Templates, RefusedTemplateTest,
    ::testing::Values(
        RefusedCase{"Missing", "Missing...", 1004,
                    "DialogBox of 'NOSUCH': the program has no dialog template of that name"},
        RefusedCase{"CutShort", "Cut short...", 1007,
                    "DialogBox of 'CUTSHORT': the template ends at byte 10, inside the dialog's "
                    "position"},
        RefusedCase{"Extended", "Extended...", 1008,
                    "DialogBox of 'EXTENDED': it is an extended (DIALOGEX) template, which this "
                    "dialog manager does not read"},
        RefusedCase{"UnknownControlClass", "Odd control...", 1006,
                    "DialogBox of 'ODDCLASS': control 2 (id 5, class 'NoSuchClass') cannot be "
                    "made"},
        RefusedCase{"UnregisteredDialogClass", "Unregistered class...", 1018,
                    "DialogBox of 'NOCLASS': the dialog window of class 'NoSuchDialog' cannot be "
                    "made"},
        RefusedCase{"MissingMenu", "No menu...", 1019,
                    "DialogBox of 'NOMENU': the template's menu '#301' is not among the "
                    "program's resources"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
