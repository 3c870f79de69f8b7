/*
 * Builds session snapshots, clipboards and logs by hand and checks the text and JSON that the
 * wincmd functions make of them, so no session has to run. The helpers window() and task() fill in
 * one record, and screen(), dialogWithFacts() and editorWithItsMenuOpen() combine records into
 * fixtures that the tests share. Windows form a flat list joined by parent handles, so
 * expectations that use list indices or root numbers depend on the order in which a fixture pushes
 * them. Text tests mostly look for exact pieces, spacing included, while JSON tests parse the
 * output and compare values.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <functional>

#include "json_bytes.h"
#include "spy_format.h"
#include "windows_constants.h"

namespace {

using jsontest::Json;

// Position and size stay at their defaults, and tests rely on that where they expect "at 0,0 size
// 0x0". Handles have to be unique within a snapshot, because parent links refer to them.
wire::WindowSnap window(uint16_t hwnd, uint16_t parent, std::string cls, std::string title,
                        uint16_t id = 0) {
    wire::WindowSnap w;
    w.hwnd = hwnd;
    w.parent = parent;
    w.id = id;
    w.className = std::move(cls);
    w.title = std::move(title);
    w.ownerTask = 1;
    w.module = "RELAYHUB";
    w.visible = 1;
    w.enabled = 1;
    return w;
}

// A screen with what `win screen` has to get right: a system menu, a dialog with a control
// nested in a group, a message box with a text of two lines, a window whose parent is gone
// and two windows whose parent links run in a circle.
wire::Snapshot::Reply screen() {
    // The push order gives the indices that the WindowTree test expects: 0 RelayHub, 1 Options, 2
    // Group, 3 Enabled, 4 the box, 5 OK, 6 Cancel, 7 the orphan, 8 and 9 the circle. A window
    // inserted in the middle shifts these numbers and breaks that test.
    wire::Snapshot::Reply s;
    s.mode = wire::Mode::Standard;
    s.manualClock = 1;
    s.now = 1500;
    s.dir = "/tmp/session \"quoted\"";
    auto main = window(0x12, 0, "RelayHub", "RelayHub");
    // Iconic takes the place of visible in the printed state: visible is still 1 here, yet the
    // heading has to read "iconic enabled".
    main.iconic = 1;
    // An entry is id, flags and text. Flag 0x0001 has to come out as grayed and 0x0800 as a
    // separator.
    main.sysMenu = {
        {0xF120, 0, "&Restore"}, {0xF010, 0x0001, "&Move"}, {0, 0x0800, ""}, {0xF060, 0, "&Close"}};
    // push_back copies, so main has to be complete by now; a later change to it would not reach
    // the snapshot.
    s.windows.push_back(main);
    s.windows.push_back(window(0x30, 0, "#32770", "Options"));
    s.windows.push_back(window(0x34, 0x30, "Button", "Group", 10));
    s.windows.push_back(window(0x36, 0x34, "Button", "&Enabled", 11));
    // The list holds its own copy of the window, so the fact is set through back().
    s.windows.back().facts.check.set(1);
    auto box = window(0x40, 0, "#32770", "RelayHub");
    box.facts.kind.set(wire::WindowKind::MessageBox);
    box.facts.icon.set("hand");
    // The line break is CR LF. The text report turns it into two aligned lines, while the JSON
    // report has to keep both characters.
    box.facts.text.set("Line one\r\nLine two");
    s.windows.push_back(box);
    s.windows.push_back(window(0x42, 0x40, "Button", "OK", 1));
    s.windows.push_back(window(0x44, 0x40, "Button", "Cancel", 2));
    // No window has the handle 0x99, so this one has to surface as a root rather than vanish with
    // its parent.
    s.windows.push_back(window(0x50, 0x99, "Static", "orphan"));
    // These two name each other as parent, so a walk that starts from parentless windows would
    // miss both, and one that follows parents upward without a stop would not end.
    s.windows.push_back(window(0x60, 0x62, "Static", "circle a"));
    s.windows.push_back(window(0x62, 0x60, "Static", "circle b"));
    s.tasks.push_back({1, 0x0106, 1, 4242, "RELAYHUB", "/bin/relayhub", "waiting", "S:\\RELAYHUB"});
    s.heapLimit = 65536;
    // No field of the block below is 96, so a report that shows 96 bytes used has taken it from
    // here and not from the block list.
    s.heapUsed = 96;
    s.blocks.push_back({0x000E, 0x2002, 0, 64, 1, 1});
    s.atoms.push_back({0xC000, 1, "RelayHub"});
    return s;
}

// Outside enhanced mode the DOS programs that run have no window, and the screen says so
// first; in enhanced mode their windows are the listing.
TEST(ScreenText, SaysWhichDosProgramsRunFullScreenOutsideEnhancedMode) {
    auto s = screen();
    // The second field is what statusJson gives as hInstance: 0 for these two DOS programs, 0x0106
    // for RELAYHUB, which is not counted. All three are "waiting", so the state does not tell them
    // apart.
    s.tasks.push_back({2, 0, 2, 4343, "RELAYCMD", "/bin/relaycmd", "waiting", "S:\\RELAYCMD"});
    s.tasks.push_back({3, 0, 2, 4344, "COMMAND", "/bin/command", "waiting", "S:\\COMMAND"});
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this line.
    EXPECT_EQ(wincmd::screenText(s).rfind(
                  "2 DOS programs run full screen, with no window, in standard mode: RELAYCMD, "
                  "COMMAND\n",
                  0),
              0u)
        << wincmd::screenText(s);
    s.windows.clear();
    // Keeps RELAYHUB and RELAYCMD and drops COMMAND, which leaves one DOS program and so tests the
    // singular wording.
    s.tasks.resize(2);
    s.mode = wire::Mode::Real;
    EXPECT_EQ(wincmd::screenText(s),
              "1 DOS program runs full screen, with no window, in real mode: RELAYCMD\n"
              "no windows\n");
    // The DOS task is still in the list; the mode alone makes the line disappear.
    s.mode = wire::Mode::Enhanced;
    EXPECT_EQ(wincmd::screenText(s), "no windows\n");
}

TEST(WindowTree, EveryWindowOnceUnderItsParent) {
    auto s = screen();
    // Roots and children hold indices into s.windows, not handles.
    auto t = wincmd::buildWindowTree(s.windows);
    // RelayHub, Options, the box, the orphan, and one of the circle.
    EXPECT_EQ(t.roots, (std::vector<size_t>{0, 1, 4, 7, 8}));
    EXPECT_EQ(t.children[1], (std::vector<size_t>{2}));
    EXPECT_EQ(t.children[2], (std::vector<size_t>{3}));
    EXPECT_EQ(t.children[4], (std::vector<size_t>{5, 6}));
    // The circle is cut at the window that comes first in the list: 8 (0x60) becomes the root and
    // 9 (0x62) hangs under it, although 8 names 9 as its own parent.
    EXPECT_EQ(t.children[8], (std::vector<size_t>{9}));
}

TEST(ScreenText, ShowsTheTreeTheSystemMenuAndTheMessageBox) {
    std::string out = wincmd::screenText(screen());
    // EXPECT rather than ASSERT lets the test go on after a missing piece, so one run reports them
    // all, each with the whole output.
    auto has = [&](const std::string &s) {
        EXPECT_NE(out.find(s), std::string::npos) << "missing: " << s << "\nin:\n" << out;
    };
    has("0x0012 RelayHub \"RelayHub\"  task 1 RELAYHUB  iconic enabled");
    // The leading newline and the spaces are part of the check: the label is indented by 4 and its
    // entries by 8. The separator prints as dashes without an id.
    has("\n    system menu:\n        0xF120 &Restore\n        0xF010 &Move  (grayed)\n"
        "        --------\n        0xF060 &Close\n");
    has("\n    0x0034 Button id 10 \"Group\"");
    has("\n        0x0036 Button id 11 \"&Enabled\"");  // nested one level deeper
    // This button was given no check box style, and its state shows as a raw note in brackets. The
    // button with style 0x6 in dialogWithFacts() gets the worded form, "check 2".
    has("[check=1]");
    has("0x0040 MESSAGE BOX \"RelayHub\"");
    // The button row is made from the box's child windows 0x42 and 0x44. The second line of the
    // text starts in the same column as the first, after "text: ".
    has("\n    icon: hand\n    text: Line one\n          Line two\n    buttons: [OK] [Cancel]\n");
    has("0x0050 Static \"orphan\"");
    // Printed as a child, this window shows its id even though it is 0; the orphan above, printed
    // as a root, shows none.
    has("0x0062 Static id 0 \"circle b\"");
    // The heading already says MESSAGE BOX, so the kind must not come again as a note.
    EXPECT_EQ(out.find("kind=messagebox"), std::string::npos);
}

TEST(ScreenJson, ReadsBackWithChildrenNested) {
    const Json v = jsontest::parse(wincmd::screenJson(screen()));
    const Json &wins = v.at("windows");
    // Only the roots stand at the top level, in the order of the tree: RelayHub, Options, the box,
    // the orphan and circle a. That is why the box is number 2 here but 4 in the flat list.
    ASSERT_EQ(wins.size(), 5u);
    const Json &main = wins.at(0);
    EXPECT_EQ(main.at("hwnd"), 0x12);
    EXPECT_EQ(main.at("iconic"), true);
    ASSERT_EQ(main.at("sysMenu").size(), 4u);
    EXPECT_EQ(main.at("sysMenu").at(1).at("grayed"), true);
    EXPECT_EQ(main.at("sysMenu").at(2).at("separator"), true);
    EXPECT_EQ(main.at("sysMenu").at(3).at("text"), "&Close");
    // Goes down from Options through Group to the check button.
    const Json &check = wins.at(1).at("children").at(0).at("children").at(0);
    EXPECT_EQ(check.at("title"), "&Enabled");
    // Notes are strings even where the fact is a number.
    EXPECT_EQ(check.at("notes").at("check"), "1");
    const Json &box = wins.at(2);
    EXPECT_EQ(box.at("messageBox"), true);
    EXPECT_EQ(box.at("notes").at("text"), "Line one\r\nLine two");
    // Unlike the text report, JSON keeps the box's buttons as ordinary children; the second is
    // Cancel, with id 2.
    EXPECT_EQ(box.at("children").at(1).at("id"), 2);

    size_t count = 0;
    // A std::function is needed because the lambda calls itself by name, which a lambda held in an
    // auto variable cannot do.
    std::function<void(const Json &)> visit = [&](const Json &w) {
        ++count;
        // A window without children may leave the key out.
        if (w.contains("children"))
            for (const auto &c : w.at("children")) visit(c);
    };
    for (const auto &w : wins) visit(w);
    // Ten windows in, ten in the tree: a lost window, or one shown twice, changes the count, and
    // the circle has to be cut for the visit to end.
    EXPECT_EQ(count, screen().windows.size());
}

// A dialog whose controls carry every kind of fact the library tells: each shows in the
// control's line as `win screen` words it, and as text in the JSON report's notes.
wire::Snapshot::Reply dialogWithFacts() {
    wire::Snapshot::Reply s;
    auto d = window(0x30, 0, "#32770", "Options");
    d.facts.kind.set(wire::WindowKind::Dialog);
    d.facts.templateName.set("SETTINGS");
    // Left, top, width and height in dialog units: the text report gives "at 97,79 size 231x95",
    // the JSON note "97,79,231,95".
    d.facts.du.set({97, 79, 231, 95});
    d.facts.font.set({8, "Helv"});
    d.facts.baseUnits.set({6, 13});
    d.facts.menu.set("#300");
    // The owner's window is not in this snapshot, so the report can give just the handle.
    d.facts.owner.set(0x12);
    s.windows.push_back(d);
    auto edit = window(0x32, 0x30, "Edit", "abc", 200);
    edit.facts.du.set({40, 4, 80, 12});
    edit.facts.editSelection.set({1, 3});
    // A password character masks the title in the text report, one for each character: "abc" is
    // printed as "***".
    edit.facts.password.set('*');
    s.windows.push_back(edit);
    auto list = window(0x34, 0x30, "ListBox", "", 201);
    list.facts.items.set({{"Cherry", "apple"}});
    // Selections are item indices, so this marks both Cherry and apple.
    list.facts.listSelection.set({0, 1});
    list.facts.top.set(1);
    // The caret appears in the JSON notes but not in the text line, which ends right after the
    // size.
    list.facts.caret.set(1);
    s.windows.push_back(list);
    auto combo = window(0x36, 0x30, "ComboBox", "Green", 203);
    // A fact that is set but empty differs from one that was never set: the list was read and has
    // no items, so the report says "items none, nothing selected".
    combo.facts.items.set({});
    combo.facts.listSelection.set({});
    combo.facts.top.set(0);
    combo.facts.comboEditSelection.set({0, 5});
    combo.facts.dropped.set(wire::DropState::Down);
    s.windows.push_back(combo);
    auto bar = window(0x38, 0x30, "ScrollBar", "", 206);
    // Position, minimum and maximum, in that order: "position 3 of 0..10".
    bar.facts.scroll.set({3, 0, 10});
    s.windows.push_back(bar);
    auto box = window(0x3A, 0x30, "Button", "&Maybe", 211);
    // The style makes the button a three-state box, where check can be 0, 1 or 2; 2 is the
    // indeterminate state.
    box.style = 0x6;  // BS_AUTO3STATE
    box.facts.check.set(2);
    s.windows.push_back(box);
    auto icon = window(0x3C, 0x30, "Static", "APP_ICON", 212);
    icon.style = 0x3;  // SS_ICON
    icon.facts.icon.set("APP_ICON (32x32, 16 colours)");
    s.windows.push_back(icon);
    return s;
}

TEST(ScreenText, ADialogsControlsShowTheirFacts) {
    std::string out = wincmd::screenText(dialogWithFacts());
    auto has = [&](const std::string &s) {
        EXPECT_NE(out.find(s), std::string::npos) << "missing: " << s << "\nin:\n" << out;
    };
    has("0x0030 DIALOG \"Options\"");
    has("[owner=0x0012]");
    // The dialog's own facts go on a second line under its heading, while a control's facts stay
    // on the control's line.
    has("\n    template SETTINGS  at 97,79 size 231x95 (dialog units)  font 8 Helv  base units 6x13"
        "  menu #300\n");
    // The edit control has a du fact, so its place is given in dialog units. The list below has
    // none and falls back to the window's own rectangle, here 0,0 and 0x0.
    has("edit field id 200 \"***\"  selection 1,3  at 40,4 size 80x12 (dialog units)\n");
    has("id 201 \"\"  items \"Cherry\", \"apple\", selected 0,1, top 1  at 0,0 size 0x0\n");
    has("id 203 \"Green\"  items none, nothing selected, top 0, edit selection 0,5, list down  at");
    has("id 206 \"\"  position 3 of 0..10  at");
    has("id 211 \"&Maybe\"  check 2  at");
    has("id 212 \"APP_ICON\"  icon APP_ICON (32x32, 16 colours)  at");
}

// Long texts are cut where `win screen` prints them, with their length; short ones are whole.
TEST(ScreenText, CutsLongTextsAndSaysTheirLength) {
    // Exactly the limit: 60 characters are printed whole and 61 are cut. The two spaces after each
    // expected text show that nothing else, such as a length, follows it.
    const std::string sixty(60, 'a');
    struct Case {
        std::string title, printed;
    } cases[] = {
        {sixty, "\"" + sixty + "\"  "},
        {sixty + "b", "\"" + sixty + "...\" (61 chars)  "},
        {std::string(19234, 'c'), "\"" + std::string(60, 'c') + "...\" (19234 chars)  "},
        // Cut before it is escaped: 60 characters of the text, however they are written.
        {std::string(30, '\n') + std::string(40, 'd'),
         "\"" + [] { std::string e; for (int i = 0; i < 30; ++i) e += "\\n"; return e; }() +
             std::string(30, 'd') + "...\" (70 chars)  "},
    };
    for (const Case &c : cases) {
        wire::Snapshot::Reply s;
        s.windows.push_back(window(0x10, 0, "Notepad", "Notepad"));
        // The long title belongs to a child, so the piece searched for starts with its handle,
        // class and id.
        s.windows.push_back(window(0x14, 0x10, "Edit", c.title, 1));
        std::string out = wincmd::screenText(s);
        EXPECT_NE(out.find("0x0014 Edit id 1 " + c.printed), std::string::npos)
            << c.title.size() << " chars:\n" << out;
    }
    // A fact's text of many lines: its first lines, each cut, and how much there is.
    wire::Snapshot::Reply s;
    s.windows.push_back(window(0x10, 0, "Probe", "Lists"));
    auto list = window(0x14, 0x10, "ListBox", "", 2);
    std::vector<std::string> items;
    std::string joined;
    for (int i = 1; i <= 30; ++i) {
        // Item 2 has 6 + 70 = 76 characters, so after the cut at 60 it keeps "item 2" and 54 of
        // the x's.
        items.push_back("item " + std::to_string(i) + (i == 2 ? std::string(70, 'x') : ""));
        // Builds the same text the report measures, with one newline between items: 271 characters
        // of items and 29 newlines make 300.
        joined += (i > 1 ? "\n" : "") + items.back();
    }
    list.facts.items.set({items});
    s.windows.push_back(list);
    std::string out = wincmd::screenText(s);
    EXPECT_NE(out.find("\n        items: item 1\n               item 2" + std::string(54, 'x') +
                       "... (76 chars)\n"),
              std::string::npos)
        << out;
    // Eight lines are shown, then the totals for the whole list, not for the part left out.
    EXPECT_NE(out.find("\n               item 8\n               ... (30 lines, " +
                       std::to_string(joined.size()) + " chars)\n"),
              std::string::npos)
        << out;
    // The numbers stop at 30, so "item 9" can match no other item.
    EXPECT_EQ(out.find("item 9"), std::string::npos) << out;
}

// Each rectangle says what it is: a top-level window's whole and client area on the screen
// (as the screen shows them, when known), a child's in its parent's client area.
TEST(ScreenText, SaysWhichRectangleEachFigureIs) {
    wire::Snapshot::Reply s;
    auto top = window(0x10, 0, "Notepad", "Notepad");
    // The fact that this window has an entry in o.rects below decides whether its client area can
    // be printed too.
    top.x = 10, top.y = 20, top.w = 300, top.h = 200;
    s.windows.push_back(top);
    auto edit = window(0x14, 0x10, "Edit", "", 1);
    edit.w = 292, edit.h = 172;
    s.windows.push_back(edit);
    auto icon = window(0x18, 0, "Probe", "Small");
    // An iconic window's figures describe the place it is restored to, so the report has to call
    // it a "restored window".
    icon.iconic = 1;
    icon.w = 100, icon.h = 50;
    s.windows.push_back(icon);
    s.windows.push_back(window(0x50, 0x99, "Static", "orphan"));
    wincmd::ScreenOptions o;
    // Keyed by handle: the whole window's left, top, width and height, then the same four for its
    // client area. The client area, 292x172, is the size of the edit control that fills it.
    o.rects[0x10] = {10, 20, 300, 200, 14, 44, 292, 172};
    std::string out = wincmd::screenText(s, o);
    // Four windows, four wordings: with screen figures, as a child, iconic without screen figures,
    // and with a parent that is gone.
    for (std::string piece :
         {"  window at 10,20 size 300x200, client area at 14,44 size 292x172 on the screen  ",
          "  at 0,0 size 292x172 in the parent's client area\n",
          "  restored window at 0,0 size 100x50 on the screen  ",
          "  at 0,0 size 0x0 (its parent is not on the screen)  "})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nin:\n" << out;
    // Without the screen's figures, the session's.
    EXPECT_NE(wincmd::screenText(s).find("  window at 10,20 size 300x200 on the screen  "),
              std::string::npos);
}

// --window: the window named and what is in it, a child as itself.
TEST(ScreenText, OneWindowAndWhatIsInIt) {
    auto s = screen();
    wincmd::ScreenOptions o;
    o.window = 0x34;
    // Compares the whole output, so the parent, the siblings and the other windows must be absent.
    // Group starts at the left margin but is still measured in its parent's client area.
    EXPECT_EQ(wincmd::screenText(s, o),
              "0x0034 Button id 10 \"Group\"  visible enabled  at 0,0 size 0x0 in "
              "the parent's client area\n    0x0036 Button id 11 \"&Enabled\"  visible enabled  at "
              "0,0 size 0x0 in the parent's client area  [check=1]\n");
    // The named window comes first and its descendants follow, at whatever depth: 0x36 is a
    // grandchild of 0x30.
    auto kept = wincmd::windowAndDescendants(s.windows, 0x30);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].hwnd, 0x30);
    EXPECT_EQ(kept[2].hwnd, 0x36);
    // A handle that no window has gives an empty list, not the whole screen.
    EXPECT_TRUE(wincmd::windowAndDescendants(s.windows, 0x77).empty());
}

TEST(ScreenJson, GivesEachKnownFactAsText) {
    const Json v = jsontest::parse(wincmd::screenJson(dialogWithFacts()));
    const Json &d = v.at("windows").at(0);
    EXPECT_EQ(d.at("kind"), "dialog");
    // Whole objects are compared, so a note too many fails as well as one missing or misworded.
    // The order of the keys does not matter.
    EXPECT_EQ(d.at("notes"), Json::parse(R"({"base units": "6x13", "du": "97,79,231,95",
        "font": "8 Helv", "kind": "dialog", "menu": "#300", "owner": "0x0012",
        "template": "SETTINGS"})"));
    const Json &kids = d.at("children");
    EXPECT_EQ(kids.at(0).at("notes"), Json::parse(R"({"du": "40,4,80,12", "password": "*",
        "selection": "1,3"})"));
    // Items are joined with a newline into one string.
    EXPECT_EQ(kids.at(1).at("notes"), Json::parse(R"({"caret": "1", "items": "Cherry\napple",
        "selection": "0,1", "top": "1"})"));
    // With nothing selected the note says "none", and a list that is down is "yes" under
    // "dropped".
    EXPECT_EQ(kids.at(2).at("notes"), Json::parse(R"({"dropped": "yes", "edit selection": "0,5",
        "items": "", "selection": "none", "top": "0"})"));
    EXPECT_EQ(kids.at(3).at("notes"), Json::parse(R"({"scroll": "3 of 0..10"})"));
    EXPECT_EQ(kids.at(4).at("notes"), Json::parse(R"({"check": "2"})"));
}

TEST(StatusJson, CarriesModeClockTasksHeapAndAtoms) {
    const Json v = jsontest::parse(wincmd::statusJson(screen()));
    EXPECT_EQ(v.at("mode"), "standard");
    EXPECT_EQ(v.at("clock").at("manual"), true);
    EXPECT_EQ(v.at("clock").at("now"), 1500);
    EXPECT_EQ(v.at("dir"), "/tmp/session \"quoted\"");
    // Handles are JSON numbers here, where the text reports print them as four hex digits.
    EXPECT_EQ(v.at("tasks").at(0).at("hInstance"), 0x0106);
    EXPECT_EQ(v.at("tasks").at(0).at("module"), "RELAYHUB");
    EXPECT_EQ(v.at("heap").at("used"), 96);
    EXPECT_EQ(v.at("heap").at("limit"), 65536);
    // In this report blocks is a count, not the list itself.
    EXPECT_EQ(v.at("heap").at("blocks"), 1);
    EXPECT_EQ(v.at("atoms").at(0).at("name"), "RelayHub");
}

// A task's program is shown by its DOS path, as the task sees it, with the host path beside.
TEST(ProgramText, IsTheDosPathWithTheHostPathBeside) {
    std::string status = wincmd::statusText(screen());
    // The run of spaces after the state is column padding, so a change of that column's width has
    // to be made here too.
    EXPECT_NE(status.find("  waiting             S:\\RELAYHUB  (/bin/relayhub)\n"),
              std::string::npos)
        << status;
    std::string out = wincmd::screenText(screen());
    EXPECT_NE(out.find("  program S:\\RELAYHUB  (/bin/relayhub)\n"), std::string::npos) << out;
    const Json v = jsontest::parse(wincmd::statusJson(screen()));
    // The two paths have keys of their own in JSON: modulePath is the DOS path and exePath the
    // host's.
    EXPECT_EQ(v.at("tasks").at(0).at("modulePath"), "S:\\RELAYHUB");
    EXPECT_EQ(v.at("tasks").at(0).at("exePath"), "/bin/relayhub");
    // A DOS machine the session gave no DOS path, or a path that is the host's: the host path.
    wire::TaskSnap t{2, 0, 2, 1, "X", "/bin/x", "DOS", ""};
    EXPECT_EQ(wincmd::programText(t), "/bin/x");
}

TEST(StatusText, NamesTheModeAndTheTasks) {
    std::string out = wincmd::statusText(screen());
    // The mode is named together with the switch that starts it.
    EXPECT_NE(out.find("standard (/S)"), std::string::npos) << out;
    EXPECT_NE(out.find("manual, now 1500 ms"), std::string::npos) << out;
    EXPECT_NE(out.find("0x0106"), std::string::npos) << out;
    EXPECT_NE(out.find("96 of 65536 bytes used, 1 blocks"), std::string::npos) << out;
}

// Gives two formats: number 1, the standard CF_TEXT, with the caller's bytes, and one from the
// range of registered formats, which begins at 0xC000, with its name carried along.
wire::Snapshot::Reply clipboard(std::vector<uint8_t> bytes) {
    wire::Snapshot::Reply s;
    s.clipOwner = 0x12;
    s.clipboard.push_back({1, 0x2E, "", bytes});
    s.clipboard.push_back({0xC000, 0x36, "RelayReply", {'o', 'k'}});
    return s;
}

TEST(ClipboardJson, GivesTheBytesWhole) {
    // Holds what a careless writer would lose: a zero byte in the middle, a quote, a line break,
    // and 0xE9 and 0xFF, which are not valid UTF-8 as they stand. All 8 bytes have to come back.
    std::vector<uint8_t> bytes = {'h', 'i', '\r', '\n', 0, 0xE9, '"', 0xFF};
    const Json v = jsontest::parse(wincmd::clipboardJson(clipboard(bytes)));
    EXPECT_EQ(v.at("owner"), 0x12);
    const Json &text = v.at("formats").at(0);
    EXPECT_EQ(text.at("name"), "CF_TEXT");
    EXPECT_EQ(text.at("size"), 8);
    EXPECT_EQ(jsontest::bytes(text.at("text")), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(v.at("formats").at(1).at("name"), "RelayReply");
}

TEST(ClipboardText, EscapesAndCutsLongData) {
    std::vector<uint8_t> bytes(250, 'x');
    bytes[0] = 0;
    bytes[1] = '\r';
    std::string out = wincmd::clipboardText(clipboard(bytes));
    EXPECT_NE(out.find("0x0001 CF_TEXT  250 bytes"), std::string::npos) << out;
    // The limit of 200 counts bytes before they are escaped: the zero, the CR and 198 x's are
    // shown, which leaves 50 of the 250.
    EXPECT_NE(out.find("\"\\x00\\r" + std::string(198, 'x') + "... (50 more bytes)\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("0xC000 RelayReply  2 bytes"), std::string::npos) << out;
}

TEST(CEscape, PrintablesStayAndTheRestIsEscaped) {
    EXPECT_EQ(wincmd::cEscape("a\"b\\c\r\n\t"), "a\\\"b\\\\c\\r\\n\\t");
    // The length is passed because the text begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(wincmd::cEscape(std::string("\0\x1b\x7f\xe9", 4)), "\\x00\\x1B\\x7F\\xE9");
    EXPECT_EQ(wincmd::cEscape("abcdef", 3), "abc... (3 more bytes)");
    // A text exactly as long as the limit is whole and gets no tail.
    EXPECT_EQ(wincmd::cEscape("abc", 3), "abc");
}

TEST(Log, OneLinePerEntryAndJsonReadsBack) {
    wire::GetLog::Reply log;
    log.entries.push_back({0, "start", "mode /3"});
    log.entries.push_back({250, "winexec", "notepad\r\nREADME -> 0x0106"});
    // A line break inside an entry is escaped here, or the entry would spread over two lines; the
    // JSON below gives it back unescaped.
    EXPECT_EQ(wincmd::logText(log), "0 start mode /3\n250 winexec notepad\\r\\nREADME -> 0x0106\n");
    const Json v = jsontest::parse(wincmd::logJson(log));
    EXPECT_EQ(v.at("entries").at(1).at("time"), 250);
    EXPECT_EQ(v.at("entries").at(1).at("text"), "notepad\r\nREADME -> 0x0106");
}

// The text as the file holds it: quotes as they are, backslashes and control characters as
// the file escapes them, and a kind that the text begins with said once.
TEST(Log, TextAsTheFileHasItAndEachTaskNamedOnce) {
    // The kind is left out where the text starts with it as a word and goes on: "task 2 (NOTEPAD)
    // joined" follows the time directly. "tasks all ended" merely starts with the same letters,
    // and a text that is just "task" would leave nothing, so both keep their kind.
    struct Case {
        wire::LogEntry entry;
        std::string line;
    } cases[] = {
        {{5, "winexec", "task 1 (RELAYHUB): \"notepad x.txt\" -> 2, file not found"},
         "5 winexec task 1 (RELAYHUB): \"notepad x.txt\" -> 2, file not found\n"},
        {{6, "task", "task 2 (NOTEPAD) joined"}, "6 task 2 (NOTEPAD) joined\n"},
        {{7, "task", "tasks all ended"}, "7 task tasks all ended\n"},
        {{8, "task", "task"}, "8 task task\n"},
        {{9, "profile", "C:\\WIN.INI\x1b"}, "9 profile C:\\\\WIN.INI\\x1B\n"},
    };
    for (const Case &c : cases) {
        wire::GetLog::Reply log{{c.entry}};
        EXPECT_EQ(wincmd::logText(log), c.line);
    }
}

// Sets the three fields the messages below are made from and leaves the rest at their defaults.
wire::TaskSnap task(uint32_t id, std::string module, std::string state) {
    wire::TaskSnap t;
    t.id = id;
    t.module = std::move(module);
    t.state = std::move(state);
    return t;
}

// A wait that ran out says whether the window came and names only the tasks that kept the
// session busy: a DOS machine between its calls does not.
TEST(WaitTimedOut, SaysWhatWasMissing) {
    // Neither task here counts as busy: one waits for a message and the other is in the DOS state.
    // The copy called busy adds a running and a sending task, and these two alone may be named.
    wire::Snapshot::Reply quiet;
    quiet.tasks = {task(1, "RELAYHUB", "waiting"), task(2, "RELAYCMD", "DOS")};
    quiet.windows = {window(0x10, 0, "RelayHub", "RelayHub"), window(0x11, 0x10, "Button", "OK")};
    wire::Snapshot::Reply busy = quiet;
    busy.tasks.push_back(task(3, "NOTEPAD", "running"));
    busy.tasks.push_back(task(4, "RELAYSTB", "sending"));
    struct Case {
        std::string title;
        const wire::Snapshot::Reply *now;
        std::string text;
    } cases[] = {
        {"Notepad", &quiet,
         "timed out after 50 ms waiting for a window titled 'Notepad' and idle: no window of that "
         "title appeared"},
        {"OK", &quiet,  // a control is no top-level window
         "timed out after 50 ms waiting for a window titled 'OK' and idle: no window of that title "
         "appeared"},
        {"RelayHub", &busy,
         "timed out after 50 ms waiting for a window titled 'RelayHub' and idle: the window is "
         "there; not waiting for a message: NOTEPAD (running), RELAYSTB (sending)"},
        {"", &busy,
         "timed out after 50 ms waiting for the session to be idle; not waiting for a message: "
         "NOTEPAD (running), RELAYSTB (sending)"},
    };
    // The timeout, 50 ms, is passed in and just quoted; nothing waits here.
    for (const Case &c : cases) EXPECT_EQ(wincmd::waitTimedOut(c.title, 50, *c.now), c.text);
}

TEST(SpyFilter, AMessageThatNamesNoneIsRefused) {
    // Accepted are names in upper or lower case, WM_USER plus a number, hex or decimal numbers
    // (273 is 0x0111) and WinExec. 0x10000 is refused because it does not fit in the 16 bits of a
    // message number.
    struct Case {
        std::string message;
        bool known;
    } cases[] = {
        {"WM_DDE_EXECUTE", true},
        {"wm_command", true},
        {"WM_USER+5", true},
        {"0x0111", true},
        {"273", true},
        {"WinExec", true},
        {"", true},
        {"WM_NOSUCH", false},
        {"WM_USER+x", false},
        {"0x10000", false},
        {"WM_USER+", false},
    };
    for (const Case &c : cases) {
        wincmd::SpyFilter f{"", "", c.message};
        EXPECT_EQ(f.unknownMessage().empty(), c.known) << c.message;
    }
    // WM_USER is 0x0400, so adding 5 gives 0x0405.
    EXPECT_EQ(wincmd::messageNumber("WM_USER+5"), 0x0405);
    EXPECT_EQ(wincmd::messageNumber("wm_dde_execute"), 0x03E8);
    EXPECT_EQ(wincmd::SpyFilter({"", "", "WM_NOSUCH"}).unknownMessage(),
              "unknown message 'WM_NOSUCH' (a name such as WM_COMMAND or WM_USER+1, a number, or "
              "WinExec)");
}

// A window or a task the session does not have yet is said, with those it has.
TEST(SpyFilter, AWindowOrATaskNotThereIsNoted) {
    // A window can be named by title, in either case, or by handle, and a task by module or id. A
    // child such as OK counts as present here, unlike in waitTimedOut, though the note lists just
    // the top-level windows. Two absences are joined with a semicolon.
    wire::Snapshot::Reply now;
    now.tasks = {task(1, "RELAYHUB", "waiting"), task(2, "PROGMAN", "waiting")};
    now.windows = {window(0x10, 0, "RelayHub", "RelayHub"), window(0x11, 0x10, "Button", "OK")};
    struct Case {
        wincmd::SpyFilter filter;
        std::string note;
    } cases[] = {
        {{"relayhub", "progman", ""}, ""},
        {{"0x11", "2", ""}, ""},
        {{"OK", "", ""}, ""},
        {{"PMDde", "", ""},
         "no window 'PMDde' in the session yet (its top-level windows: \"RelayHub\")"},
        {{"", "NOTEPAD", ""},
         "no task 'NOTEPAD' in the session yet (its tasks: RELAYHUB (1), PROGMAN (2))"},
        {{"0x12", "3", ""},
         "no window '0x12' in the session yet (its top-level windows: \"RelayHub\"); no task '3' "
         "in the session yet (its tasks: RELAYHUB (1), PROGMAN (2))"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.filter.absentIn(now), c.note);
}

TEST(Printable, ControlCharactersAreEscapedAndNothingElse) {
    // Unlike cEscape, this leaves backslashes, quotes and bytes above 0x7F alone, so the two bytes
    // of a UTF-8 letter pass through unchanged.
    EXPECT_EQ(wincmd::printable("a\x1b[2J\x07\x7f\"C:\\X\" \xc3\xa9"),
              "a\\x1B[2J\\x07\\x7F\"C:\\X\" \xc3\xa9");
}

}  // namespace

// An editor's window while its File menu is worked: More's popup open inside File's, Deeper
// selected in it; Gray is a grey popup, Help a command on the bar.
wire::Snapshot::Reply editorWithItsMenuOpen() {
    wire::Snapshot::Reply s;
    auto w = window(0x20, 0, "Editor", "Editor");
    wire::MenuBarFact bar;
    // An entry is depth, flags, id and text. A popup's items follow it directly, one level deeper,
    // so the order of the entries carries the tree.
    bar.items = {
        {0, MF_POPUP | MF_HILITE, 0, "&File"},
        {1, 0, 101, "&Open...\tCtrl+O"},
        {1, MF_CHECKED, 102, "&Save"},
        {1, MF_SEPARATOR, 0, ""},
        {1, MF_POPUP | MF_HILITE, 0, "&More"},
        {2, MF_HILITE, 105, "&Deeper"},
        {2, MF_GRAYED, 106, "&Shallower"},
        {0, MF_POPUP | MF_GRAYED, 0, "&Gray"},
        {1, 0, 150, "&Hidden"},
        {0, 0, 200, "&Help"},
    };
    // Two popups are open, File's and More's. Which ones they are follows from the lit entries, so
    // this number and the MF_HILITE flags have to agree.
    bar.open = 2;
    w.facts.menuBar.set(bar);
    s.windows.push_back(w);
    return s;
}

TEST(ScreenText, AMenuBarIsListedWithThePopupsOpenAlongItsLitItems) {
    auto s = editorWithItsMenuOpen();
    // The lines under the window's own.
    auto under = [](const std::string &out) { return out.substr(out.find('\n') + 1); };
    // Ids are printed in hex: 101 is 0x0065 and 200 is 0x00C8. The tab in Open's text is escaped,
    // and each open popup is listed at the same indentation, not nested in the one before.
    EXPECT_EQ(under(wincmd::screenText(s, {})),
              "    menu bar: [&File] (popup lit)  [&Gray] (grayed popup)  [&Help] 0x00C8\n"
              "    open popup &File:\n"
              "        0x0065 &Open...\\tCtrl+O\n"
              "        0x0066 &Save  (checked)\n"
              "        --------\n"
              "        &More  (popup lit)\n"
              "    open popup &More:\n"
              "        0x0069 &Deeper  (lit)\n"
              "        0x006A &Shallower  (grayed)\n");
    // Closed, the bar alone; Gray's item is never listed.
    auto &bar = s.windows[0].facts.menuBar.value;
    // Clears the lit bit and keeps the others, so File is still a popup and Gray still grayed. The
    // cast is there because ~ works on a wider integer than the flags.
    for (auto &m : bar.items) m.flags &= static_cast<uint16_t>(~MF_HILITE);
    bar.open = 0;
    EXPECT_EQ(under(wincmd::screenText(s, {})),
              "    menu bar: [&File] (popup)  [&Gray] (grayed popup)  [&Help] 0x00C8\n");
}

TEST(ScreenJson, AMenuBarIsATreeOfItemsWithTheirStates) {
    const Json v = jsontest::parse(wincmd::screenJson(editorWithItsMenuOpen()));
    const Json &menu = v.at("windows").at(0).at("menu");
    EXPECT_EQ(menu.at("open"), 2);
    const Json &bar = menu.at("items");
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar.at(0).at("text"), "&File");
    EXPECT_EQ(bar.at(0).at("popup"), true);
    EXPECT_EQ(bar.at(0).at("lit"), true);
    EXPECT_EQ(bar.at(1).at("grayed"), true);
    // JSON gives a popup's items whether it is open or not, so Hidden appears here although the
    // text report leaves it out.
    EXPECT_EQ(bar.at(1).at("items").at(0).at("text"), "&Hidden");
    EXPECT_EQ(bar.at(2).at("id"), 200);
    EXPECT_FALSE(bar.at(2).contains("items"));
    const Json &file = bar.at(0).at("items");
    // Counts File's direct items alone; Deeper and Shallower belong to More, one level down.
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file.at(0).at("text"), "&Open...\tCtrl+O");
    EXPECT_EQ(file.at(1).at("checked"), true);
    EXPECT_EQ(file.at(2).at("separator"), true);
    const Json &more = file.at(3).at("items");
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more.at(0).at("lit"), true);
    EXPECT_EQ(more.at(1).at("id"), 106);
    EXPECT_EQ(more.at(1).at("grayed"), true);
    // A window without a bar has no menu.
    EXPECT_FALSE(jsontest::parse(wincmd::screenJson(screen())).at("windows").at(0).contains("menu"));
}
