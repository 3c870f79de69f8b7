// The standard controls and the rest of the dialog calls, in DLGTEST's dialogs: where each
// template puts its controls with the base units of its font, what the controls answer to their
// messages (the program probes them as the "Controls" dialog opens), how they take keys, typing
// and clicks, dialogs of the program's own class, with a menu, modeless and with a parameter,
// and a multi-line edit control showing a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlgtest_session.h"

namespace {

using namespace dlgtest;

// ---- Placement: dialog units and pixels with the base units of the template's font ----

struct DuRow {
    int id;
    const char *className;
    int x, y, cx, cy;
};

struct PlacementCase {
    const char *name;
    const char *item, *caption;
    int unitX, unitY;  // the font's base units
    int x, y, cx, cy;  // the dialog, in dialog units
    std::vector<DuRow> controls;
};

void PrintTo(const PlacementCase &c, std::ostream *os) {
    *os << c.name;
}

class PlacementTest : public DialogTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, ControlsAreWhereTheTemplatePutsThem) {
    const PlacementCase &c = GetParam();
    auto d = open(c.item, c.caption);
    EXPECT_EQ(d.facts.baseUnits.get(), (wire::BaseUnitsFact{static_cast<uint16_t>(c.unitX),
                                                            static_cast<uint16_t>(c.unitY)}));
    EXPECT_EQ(d.x, c.x * c.unitX / 4);
    EXPECT_EQ(d.y, c.y * c.unitY / 8);
    EXPECT_EQ(d.w, c.cx * c.unitX / 4);
    EXPECT_EQ(d.h, c.cy * c.unitY / 8);
    for (const DuRow &row : c.controls) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        auto k = control(c.caption, row.id);
        EXPECT_EQ(k.className, row.className);
        EXPECT_EQ(k.facts.du.get(),
                  (wire::DialogRect{static_cast<int16_t>(row.x), static_cast<int16_t>(row.y),
                                    static_cast<int16_t>(row.cx), static_cast<int16_t>(row.cy)}));
        EXPECT_EQ(k.x, row.x * c.unitX / 4);
        EXPECT_EQ(k.y, row.y * c.unitY / 8);
        EXPECT_EQ(k.w, row.cx * c.unitX / 4);
        EXPECT_EQ(k.h, row.cy * c.unitY / 8);
    }
    press(c.caption, "Escape");
    EXPECT_FALSE(window(c.caption));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, PlacementTest,
    ::testing::Values(
        PlacementCase{"HelvEight",
                      "Controls...",
                      "Controls",
                      6,
                      13,
                      20,
                      20,
                      220,
                      160,
                      {{200, "EDIT", 40, 4, 80, 12},
                       {207, "STATIC", 125, 6, 35, 8},
                       {201, "LISTBOX", 5, 20, 60, 40},
                       {203, "COMBOBOX", 135, 20, 60, 50},
                       {206, "SCROLLBAR", 200, 20, 10, 60},
                       {211, "BUTTON", 135, 82, 40, 10}}},
        PlacementCase{"SystemFont",
                      "System font...",
                      "System Font",
                      8,
                      16,
                      8,
                      6,
                      100,
                      60,
                      {{200, "EDIT", 4, 4, 60, 12}, {201, "LISTBOX", 4, 20, 60, 24}}},
        PlacementCase{"CourierTen",
                      "Courier...",
                      "Courier",
                      8,
                      13,
                      8,
                      6,
                      100,
                      60,
                      {{200, "EDIT", 4, 4, 60, 12}}},
        // A later Windows' DS_CENTER is not Windows 3.0's: the template's place is kept.
        PlacementCase{"CenterStyleIgnored",
                      "Centered...",
                      "Centered",
                      6,
                      13,
                      12,
                      14,
                      80,
                      40,
                      {{1, "BUTTON", 20, 20, 40, 14}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, AnIconStaticTakesTheIconsSize) {
    open("About...", "About...");
    auto d = window("About...");
    ASSERT_TRUE(d);
    auto kids = children(d->hwnd);
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[2].facts.du.get(), (wire::DialogRect{11, 9, 21, 20}));
    EXPECT_EQ(kids[2].w, 32);
    EXPECT_EQ(kids[2].h, 32);
    press("About...", "Escape");
}

TEST_F(DialogTest, TheCenterStyleIsLoggedAsIgnored) {
    open("Centered...", "Centered");
    auto said = logged("dialog", "DS_CENTER");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("DialogBox of 'CENTERED': style bits 0x0800 are not Windows 3.0's"),
              std::string::npos)
        << said[0];
    press("Centered", "Escape");
}

// ---- What the controls answer: the program's probes as the dialog opened ----

TEST_F(DialogTest, ControlsAnswerTheirMessagesAsWindowsDoes) {
    open("Controls...", "Controls");
    const std::vector<std::pair<const char *, const char *>> want = {
        // EDIT: EM_GETSEL packs start and end; EM_REPLACESEL replaces the selection; one undo.
        {"edit.getsel", "196609"},
        {"edit.modify.before", "0"},
        {"edit.replaced", "HEYlo"},
        {"edit.modify.after", "1"},
        {"edit.canundo", "1"},
        {"edit.undone", "Hello"},
        {"edit.linecount", "1"},
        {"edit.linelength", "5"},
        {"edit.getline", "Hel"},
        {"edit.gettextlength", "5"},
        // LISTBOX, sorted without regard to case; LB_INSERTSTRING does not sort.
        {"lb.add.pear", "0"},
        {"lb.add.apple", "0"},
        {"lb.add.banana", "1"},
        {"lb.insert.cherry", "0"},
        {"lb.count", "4"},
        {"lb.text1", "apple"},
        {"lb.textlen3", "4"},
        {"lb.textlen9", "-1"},
        {"lb.cursel.none", "-1"},
        {"lb.setcursel9", "-1"},
        {"lb.find.b", "2"},
        {"lb.find.none", "-1"},
        {"lb.select.pe", "3"},
        {"lb.cursel", "3"},
        {"lb.setsel.single", "-1"},
        {"lb.selcount.single", "-1"},
        {"lb.delete9", "-1"},
        {"lb.itemdata", "77"},
        {"multi.selcount", "2"},
        {"multi.selitems", "1,3"},
        {"multi.setcursel", "-1"},
        {"multi.getsel1", "1"},
        // COMBOBOX: the three kinds.
        {"droplist.setcursel", "1"},
        {"droplist.text", "Green"},
        {"droplist.geteditsel", "-1"},
        {"simple.text", "Gamma"},
        {"simple.select.be", "1"},
        {"simple.selected", "Beta"},
        {"dropdown.count", "2"},
        {"dropdown.lbtext1", "South"},
        {"dropdown.lbtextlen0", "5"},
        {"dropdown.find.so", "1"},
        {"dropdown.setcursel7", "-1"},
        {"dropdown.cursel", "-1"},
        // SCROLLBAR: a control's range starts empty; SetScrollPos gives the old position and
        // keeps to the range.
        {"scroll.pos.initial", "0"},
        {"scroll.set5", "0"},
        {"scroll.set20", "5"},
        {"scroll.pos", "10"},
        {"scroll.range", "0..10"},
        // The dialog calls.
        {"radio.checked2", "1"},
        {"int.text", "-5"},
        {"int.signed", "-5"},
        {"int.signed.ok", "1"},
        {"int.unsigned", "0"},
        {"int.unsigned.ok", "0"},
        {"maprect", "6,13,60,26"},
        {"tab.after.edit", "220"},
        {"tab.before.edit", "2"},
        {"group.after.radio3", "210"},
        {"group.before.radio1", "212"}};
    for (auto [key, value] : want) EXPECT_EQ(probe(key), value) << key;
    press("Controls", "Escape");
}

TEST_F(DialogTest, ScreenShowsTheControlsState) {
    open("Controls...", "Controls");
    auto list = control("Controls", 201);
    EXPECT_EQ(list.facts.items.get(), (wire::ListItems{{"Cherry", "apple", "Banana", "Pear"}}));
    EXPECT_EQ(list.facts.listSelection.get(), (std::vector<int32_t>{3}));
    EXPECT_EQ(control("Controls", 202).facts.listSelection.get(), (std::vector<int32_t>{0}));
    EXPECT_EQ(control("Controls", 203).title, "Green");
    EXPECT_EQ(control("Controls", 203).facts.dropped.get(), wire::DropState::Up);
    EXPECT_EQ(control("Controls", 206).facts.scroll.get(), (wire::ScrollState{3, 0, 10}));
    EXPECT_EQ(control("Controls", 221).title, "secret");
    EXPECT_EQ(control("Controls", 221).facts.password.get(), '*');
    EXPECT_EQ(control("Controls", 211).facts.check.get(), 1);
    // The first tab stop, an edit field, has the focus and its text selected.
    EXPECT_EQ(focusedId("Controls"), 200);
    EXPECT_EQ(control("Controls", 200).facts.editSelection.get(), (wire::TextRange{0, 5}));
    std::string text = wincmd::screenText(snapshot());
    auto has = [&](const std::string &piece) {
        EXPECT_NE(text.find(piece), std::string::npos) << "no \"" << piece << "\" in:\n" << text;
    };
    has("edit field id 200 \"Hello\"");
    has("selection 0,5");
    has("list box id 201");
    has("items \"Cherry\", \"apple\", \"Banana\", \"Pear\"");
    has("drop-down list id 203 \"Green\"");
    has("scroll bar id 206");
    has("position 3 of 0..10");
    has("right-aligned static text id 207 \"Number:\"");
    has("black frame id -1");
    has("password edit field id 221 \"******\"");
    press("Controls", "Escape");
}

// ---- Typing, keys and clicks ----

TEST_F(DialogTest, TypingEditsTheFieldWithinItsLimit) {
    open("Controls...", "Controls");
    // The limit is 8: the ninth character is refused and the parent told EN_MAXTEXT.
    ASSERT_TRUE(type("Controls", "Hi there!").ok);
    waitIdle();
    EXPECT_EQ(control("Controls", 200).title, "Hi there");
    EXPECT_EQ(control("Controls", 200).facts.editSelection.get(), (wire::TextRange{8, 8}));
    EXPECT_NE(trace().find("cmd:200:1281:ctl"), std::string::npos) << trace();
    press("Controls", "Backspace");
    press("Controls", "Home");
    press("Controls", "Delete");
    EXPECT_EQ(control("Controls", 200).title, "i ther");
    auto tooLong = type("Controls", std::string(5000, 'x'));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.error, "a text of 5000 characters; at most 4096 are typed at once");
    press("Controls", "Right");
    press("Controls", "Shift+End");
    EXPECT_EQ(control("Controls", 200).facts.editSelection.get(), (wire::TextRange{1, 6}));
    ASSERT_TRUE(type("Controls", "X").ok);
    waitIdle();
    EXPECT_EQ(control("Controls", 200).title, "iX");
    // Every change told the parent: EN_UPDATE (0x400) then EN_CHANGE (0x300).
    EXPECT_NE(trace().find("cmd:200:1024:ctl cmd:200:768:ctl"), std::string::npos) << trace();
    press("Controls", "Escape");
}

// The field's own keys for the clipboard and the undo, in a dialog (no accelerators of a
// program's): Shift+Del cuts, Shift+Ins pastes, Alt+Backspace undoes what was typed in a run.
TEST_F(DialogTest, AnEditFieldCutsPastesAndUndoesByItsKeys) {
    open("Controls...", "Controls");
    const std::string before = control("Controls", 200).title;
    ASSERT_TRUE(type("Controls", "Hi").ok);
    waitIdle();
    EXPECT_EQ(control("Controls", 200).title, "Hi");
    press("Controls", "Alt+Backspace");
    EXPECT_EQ(control("Controls", 200).title, before);
    press("Controls", "Home");
    press("Controls", "Shift+Right");
    press("Controls", "Shift+Delete");
    EXPECT_EQ(control("Controls", 200).title, before.substr(1));
    press("Controls", "End");
    press("Controls", "Shift+Insert");
    EXPECT_EQ(control("Controls", 200).title, before.substr(1) + before.substr(0, 1));
    press("Controls", "Escape");
}

TEST_F(DialogTest, AListMovesItsSelectionByKeysAndClicks) {
    open("Controls...", "Controls");
    clickOn("Controls", "201");  // the click is at the top: the first item
    EXPECT_EQ(focusedId("Controls"), 201);
    EXPECT_EQ(control("Controls", 201).facts.listSelection.get(), (std::vector<int32_t>{0}));
    press("Controls", "Down");
    EXPECT_EQ(control("Controls", 201).facts.listSelection.get(), (std::vector<int32_t>{1}));
    ASSERT_TRUE(type("Controls", "p").ok);  // the next item that begins with P
    waitIdle();
    EXPECT_EQ(control("Controls", 201).facts.listSelection.get(), (std::vector<int32_t>{3}));
    press("Controls", "Home");
    EXPECT_EQ(control("Controls", 201).facts.listSelection.get(), (std::vector<int32_t>{0}));
    press("Controls", "Up");  // already at the top: no change, no notification
    // LBS_NOTIFY: one LBN_SELCHANGE for each change.
    std::string t = trace();
    size_t n = 0;
    for (size_t at = t.find("cmd:201:1:ctl"); at != std::string::npos;
         at = t.find("cmd:201:1:ctl", at + 1))
        ++n;
    EXPECT_EQ(n, 4u) << t;
    // A multiple-selection list: a click turns the item over, Space the caret item.
    clickOn("Controls", "202");
    EXPECT_EQ(control("Controls", 202).facts.listSelection.get(), (std::vector<int32_t>{}));
    press("Controls", "Down");
    press("Controls", "Space");
    press("Controls", "Down");
    press("Controls", "Space");
    EXPECT_EQ(control("Controls", 202).facts.listSelection.get(), (std::vector<int32_t>{1, 2}));
    press("Controls", "Escape");
}

TEST_F(DialogTest, ComboBoxesDropTheirListAndTakeTyping) {
    open("Controls...", "Controls");
    clickOn("Controls", "203");
    EXPECT_EQ(control("Controls", 203).facts.dropped.get(), wire::DropState::Down);
    press("Controls", "Down");
    EXPECT_EQ(control("Controls", 203).title, "Blue");
    // With the list down, Enter closes it and leaves the dialog open.
    press("Controls", "Enter");
    EXPECT_TRUE(window("Controls"));
    EXPECT_EQ(control("Controls", 203).facts.dropped.get(), wire::DropState::Up);
    EXPECT_NE(trace().find("cmd:203:7:ctl cmd:203:1:ctl"), std::string::npos) << trace();
    // A simple combo box's field takes typing over its selected text.
    clickOn("Controls", "204");
    ASSERT_TRUE(type("Controls", "Del").ok);
    waitIdle();
    EXPECT_EQ(control("Controls", 204).title, "Del");
    EXPECT_NE(trace().find("cmd:204:5:ctl"), std::string::npos) << trace();
    press("Controls", "Up");  // from no selection, the first item
    EXPECT_EQ(control("Controls", 204).title, "Alpha");
    press("Controls", "Escape");
}

TEST_F(DialogTest, AScrollBarTellsItsParentWhichMovesIt) {
    open("Controls...", "Controls");
    clickOn("Controls", "206");  // on the top arrow: a line up
    EXPECT_EQ(control("Controls", 206).facts.scroll.get(), (wire::ScrollState{2, 0, 10}));
    press("Controls", "PageDown");
    press("Controls", "End");
    EXPECT_EQ(control("Controls", 206).facts.scroll.get(), (wire::ScrollState{10, 0, 10}));
    EXPECT_NE(trace().find("vscroll:0:2 vscroll:3:7 vscroll:7:10"), std::string::npos) << trace();
    press("Controls", "Escape");
}

TEST_F(DialogTest, AnAutoRadioButtonClearsTheRestOfItsGroup) {
    open("Controls...", "Controls");
    clickOn("Controls", "Low");
    EXPECT_EQ(control("Controls", 210).facts.check.get(), 1);
    EXPECT_EQ(control("Controls", 211).facts.check.get(), 0);
    EXPECT_EQ(control("Controls", 212).facts.check.get(), 0);
    // An arrow moves within the group and clicks the button it reaches; past the last, the first.
    press("Controls", "Up");
    EXPECT_EQ(focusedId("Controls"), 212);
    EXPECT_EQ(control("Controls", 212).facts.check.get(), 1);
    EXPECT_EQ(control("Controls", 210).facts.check.get(), 0);
    EXPECT_NE(trace().find("cmd:210:0:ctl:1 cmd:212:0:ctl:1"), std::string::npos) << trace();
    press("Controls", "Escape");
}

TEST_F(DialogTest, AMnemonicClicksItsButtonOrFocusesTheControlAfterItsLabel) {
    open("Controls...", "Controls");
    clickOn("Controls", "206");             // the scroll bar takes no characters
    ASSERT_TRUE(type("Controls", "l").ok);  // "&Low", without regard to case
    waitIdle();
    EXPECT_EQ(focusedId("Controls"), 210);
    EXPECT_EQ(control("Controls", 210).facts.check.get(), 1);
    EXPECT_EQ(control("Controls", 211).facts.check.get(), 0);
    // "&Name:" labels the edit field after it; the field's text is selected as Tab selects it.
    ASSERT_TRUE(type("Controls", "N").ok);
    waitIdle();
    EXPECT_EQ(focusedId("Controls"), 200);
    EXPECT_EQ(control("Controls", 200).facts.editSelection.get(), (wire::TextRange{0, 5}));
    // In an edit field a character is text, not a mnemonic.
    ASSERT_TRUE(type("Controls", "m").ok);
    waitIdle();
    EXPECT_EQ(control("Controls", 200).title, "m");
    press("Controls", "Escape");
}

// ---- Other kinds of dialog ----

TEST_F(DialogTest, ADialogOfTheProgramsOwnClass) {
    auto d = open("Own class...", "Own Class");
    EXPECT_EQ(d.className, "DlgTestDialog");
    EXPECT_EQ(d.facts.kind.get(), wire::WindowKind::Dialog);
    press("Own Class", "Enter");
    EXPECT_EQ(trace(),
              "open:1012 class:init first:0x0110 init:1 cmd:1:0:ctl result:1001:enabled=1");
}

TEST_F(DialogTest, ADialogWithAMenu) {
    auto d = open("With menu...", "Menu");
    EXPECT_EQ(d.facts.menu.get(), "#300");
    press("Menu", "Enter");
    EXPECT_EQ(trace(), "open:1013 first:0x0110 init:1 cmd:1:0:ctl result:1001:enabled=1");
}

TEST_F(DialogTest, DialogBoxParamPassesItsValueToInitDialog) {
    open("Param...", "Numbered");
    press("Numbered", "Enter");
    EXPECT_EQ(trace(), "open:1016 first:0x0110 init:1:1234 cmd:1:0:ctl result:1001:enabled=1");
}

TEST_F(DialogTest, AModelessDialogRunsBesideTheMainWindow) {
    auto d = open("Modeless...", "Modeless");
    EXPECT_TRUE(d.visible);
    auto main = window(kMain);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->enabled);
    EXPECT_EQ(trace(), "modeless:init:42");
    ASSERT_TRUE(type("Modeless", "abc").ok);
    waitIdle();
    press("Modeless", "Tab");
    press("Modeless", "Down");
    press("Modeless", "Enter");
    EXPECT_FALSE(window("Modeless"));
    EXPECT_EQ(trace(), "modeless:init:42 modeless:sel:0 modeless:ok:abc");
    // The main window's menu works as before.
    open("About...", "About...");
    press("About...", "Escape");
}

// ---- A file in a multi-line edit control, scrolled by keys ----

TEST_F(DialogTest, AMultiLineEditShowsAFileAndScrollsByKeys) {
    std::string file;
    for (int i = 1; i <= 40; ++i) file += (i > 1 ? "\r\n" : "") + ("Line " + std::to_string(i));
    writeFile("VIEW.TXT", file);
    writeFile("DLGTEST.INI", "[view]\r\nfile=" + snapshot().dir + "/VIEW.TXT\r\n");
    ASSERT_TRUE(menu(kMain, "Viewer...").ok);
    waitIdle("Viewer");
    auto viewer = window("Viewer");
    ASSERT_TRUE(viewer);
    auto kids = children(viewer->hwnd);
    ASSERT_EQ(kids.size(), 1u);
    uint16_t edit = kids[0].hwnd;
    auto facts = [&] {
        auto w = windowByHandle(edit);
        EXPECT_TRUE(w) << "the edit field is gone";
        return w ? w->facts : wire::WindowFacts{};
    };
    EXPECT_EQ(windowByHandle(edit)->title, file);
    EXPECT_TRUE(windowByHandle(edit)->focus);
    EXPECT_EQ(facts().lines.get(), 40);
    EXPECT_EQ(facts().firstLine.get(), 0);
    // 160 pixels of the system font's 16: ten lines a page. Lines 1 to 9 take 8 characters with
    // their CR LF, the rest 9: line n (from 0) starts at 8n, from line 9 at 72 + 9(n - 9).
    struct Step {
        const char *key;
        int32_t firstLine;
        wire::TextRange selection;
    };
    const Step steps[] = {{"PageDown", 10, {81, 81}},    // line 10
                          {"Down", 10, {90, 90}},        // line 11, still on the page
                          {"Ctrl+End", 30, {349, 349}},  // the end of line 39
                          {"PageUp", 20, {259, 259}},    // line 29, the same column
                          {"Ctrl+Home", 0, {0, 0}},     {"End", 0, {6, 6}}};
    for (const Step &s : steps) {
        press("Viewer", s.key);
        SCOPED_TRACE(s.key);
        auto f = facts();
        EXPECT_EQ(f.firstLine.get(), s.firstLine);
        EXPECT_EQ(f.editSelection.get(), s.selection);
    }
    press("Viewer", "Ctrl+End");
    EXPECT_EQ(facts().vscroll.get(), (wire::ScrollState{30, 0, 39}));
    ASSERT_TRUE(menu("Viewer", "Close").ok);
    waitIdle();
    EXPECT_FALSE(window("Viewer"));
}

// ---- The mouse in an edit control ----

// The viewer's field has no border: its text begins 2 pixels in and 1 down, in lines of the
// system font's 16. "gamma" on the second line: g 7, a 7, m 11, m 11, a 7 pixels.
struct Mouse {
    const char *name;
    const char *events;
    wire::TextRange selection;
};

class MouseOnEdit : public DialogTest, public ::testing::WithParamInterface<Mouse> {};

TEST_P(MouseOnEdit, TheButtonPlacesTheCaretAndSelects) {
    writeFile("WORDS.TXT", "alpha beta\r\ngamma delta\r\n");
    writeFile("DLGTEST.INI", "[view]\r\nfile=" + snapshot().dir + "/WORDS.TXT\r\nmouse=" +
                                 GetParam().events + "\r\n");
    ASSERT_TRUE(menu(kMain, "Viewer...").ok);
    waitIdle("Viewer");
    auto viewer = window("Viewer");
    ASSERT_TRUE(viewer);
    auto kids = children(viewer->hwnd);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].facts.editSelection.get(), GetParam().selection);
    ASSERT_TRUE(menu("Viewer", "Close").ok);
    waitIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseOnEdit,
    ::testing::Values(
        // x 32 into "gamma" is past the middle of the second m: the caret goes after it.
        Mouse{"AClickPlacesTheCaret", "down:34,22 up:34,22", {16, 16}},
        Mouse{"AClickPastALineEndsIt", "down:300,6 up:300,6", {10, 10}},
        Mouse{"AClickBelowTheTextTakesTheLastLine", "down:2,150 up:2,150", {25, 25}},
        Mouse{"ADragSelects", "down:34,22 move:2,6 up:2,6", {0, 16}},
        Mouse{"AMoveWithoutTheButtonDownSelectsNothing", "down:34,22 up:34,22 move:2,6", {16, 16}},
        Mouse{"ShiftClickExtends", "down:2,6 up:2,6 sdown:34,22 up:34,22", {0, 16}},
        Mouse{"ADoubleClickTakesAWord", "down:6,19 up:6,19 dbl:6,19", {12, 17}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
