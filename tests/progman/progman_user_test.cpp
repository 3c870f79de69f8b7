// Program Manager as a user works it: its menu bar, the Main group, starting items, File's
// dialogs and questions, Options and the Window menu, through the session as `win menu`,
// `win click`, `win key` and `win type` drive it.
#include "progman_fixture.h"

namespace {

using progman_test::iniValue;
using progman_test::Progman;

// The command line has the id 11 in both the Run and the Program Item Properties dialogs; the
// description is in the latter.
constexpr uint16_t kCommandLine = 11, kDescription = 13;
constexpr uint16_t MF_CHECKED = 0x0008;

// The labels of a menu bar's entries at a depth, before their tab.
std::vector<std::string> labels(const wire::WindowSnap &w, int depth, size_t from = 0,
                                size_t count = 100) {
    std::vector<std::string> out;
    auto bar = w.facts.menuBar.get();
    if (!bar) return {"(no menu bar)"};
    // Counts only entries of the wanted depth, so 'from' and 'count' ignore all others. For
    // example, depth 1 from 10 passes over the ten entries of the File menu and begins with those
    // of Options.
    size_t seen = 0;
    for (auto &e : bar->items) {
        if (e.depth != depth) continue;
        if (seen++ < from || out.size() == count) continue;
        // Without a tab, find gives npos and substr takes the whole text. A separator has no text
        // and so gives an empty label.
        out.push_back(e.text.substr(0, e.text.find('\t')));
    }
    return out;
}

// The flags of the menu bar entry of that id.
uint16_t menuFlags(const wire::WindowSnap &w, uint16_t id) {
    for (auto &e : w.facts.menuBar->items)
        if (e.id == id) return e.flags;
    // An id that no entry has gives a value with all bits set, so a check that expects an entry to
    // be unchecked fails if the entry is missing.
    return 0xFFFF;
}

TEST_F(Progman, AFreshProgramManagerHasItsMenuBarAndTheMainGroup) {
    auto pm = window("Program Manager");
    ASSERT_TRUE(pm);
    // Depth 0 is the bar itself; the entries of all four menus are at depth 1, one menu after the
    // other.
    EXPECT_EQ(labels(*pm, 0), (std::vector<std::string>{"&File", "&Options", "&Window", "&Help"}));
    EXPECT_EQ(labels(*pm, 1, 0, 10),
              (std::vector<std::string>{"&New...", "&Open", "&Move...", "&Copy...", "&Delete",
                                        "&Properties...", "", "&Run...", "", "E&xit Windows..."}));
    // All that follows File's ten entries: two of Options, three of Window, a separator, the list
    // of groups, and About of Help. The group list therefore begins at index 16.
    EXPECT_EQ(
        labels(*pm, 1, 10),
        (std::vector<std::string>{"&Auto Arrange", "&Minimize on Use", "&Cascade", "&Tile",
                                  "&Arrange Icons", "", "&1 Main", "&About Program Manager..."}));
    EXPECT_EQ(itemsOf("Main"),
              (std::vector<std::string>{"Notepad", "Clipboard Viewer", "DOS Prompt"}));
    // As shipped, the Main group is Program Manager's own: nothing is written for it.
    EXPECT_EQ(readFile("PROGMAN.INI"), "");
    EXPECT_FALSE(fileExists("MAIN.GRP"));
}

TEST_F(Progman, TheMainGroupsItemsStartTheirPrograms) {
    struct Case {
        const char *item, *logged;
    } cases[] = {
        {"Notepad", "\"notepad\" -> "},
        {"Clipboard Viewer", "\"clipbrd\" -> "},
        {"DOS Prompt", "\"command\" -> "},
    };
    for (auto &c : cases) {
        openItem("Main", c.item);
        waitIdle();
        // The closing quote and the arrow are part of the search, so only the bare command line
        // matches, without arguments.
        auto started = logged("winexec", std::string("(PROGMAN): ") + c.logged);
        ASSERT_EQ(started.size(), 1u) << c.item;
        EXPECT_NE(started[0].find(" program"), std::string::npos) << started[0];
    }
    EXPECT_TRUE(window("Notepad - (Untitled)"));
    EXPECT_TRUE(boxes().empty());
    // The DOS program is started like the others, but the log tells it apart from a Windows
    // program.
    EXPECT_NE(logged("winexec", "\"command\" -> ")[0].find("non-Windows program"),
              std::string::npos);
}

TEST_F(Progman, EnterAndTheArrowKeysWorkTheSelection) {
    ASSERT_TRUE(click("Main", "Notepad").ok);  // selects only
    clock(1000);
    ASSERT_TRUE(key("Main", "Right").ok);
    waitIdle();
    // The selected item has the focus, which the screen shows lit.
    auto items = children(group("Main")->hwnd);
    ASSERT_EQ(items.size(), 3u);
    // All three are compared at once: the focus has to arrive at the second item and also leave
    // the first.
    EXPECT_EQ(std::vector<int>({items[0].focus, items[1].focus, items[2].focus}),
              std::vector<int>({0, 1, 0}));
    ASSERT_TRUE(key("Main", "Enter").ok);
    waitIdle();
    // The click on Notepad only selected it. Enter started the item the arrow key had moved to,
    // and nothing else.
    EXPECT_TRUE(logged("winexec", "\"notepad\"").empty());
    EXPECT_EQ(logged("winexec", "(PROGMAN): \"clipbrd\" -> ").size(), 1u);
    // File > Open is the same as Enter.
    ASSERT_TRUE(key("Main", "Left").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Open").ok);
    waitIdle("Notepad - (Untitled)");
    EXPECT_EQ(logged("winexec", "(PROGMAN): \"notepad\" -> ").size(), 1u);
}

TEST_F(Progman, FileRunStartsACommandLineAsTheWinCommandChoosesIt) {
    writeFile("RUN.TXT", "ran\r\n");
    // The `win` command itself, as a user types it.
    auto r = testing_session::runProgram(testing_session::bin("win"),
                                         {"menu", "Program Manager", "File>Run..."},
                                         {"WIN_SESSION=" + dir_});
    ASSERT_EQ(r.code, 0) << r.out;
    waitIdle("Run");
    EXPECT_EQ(controlText("Run", kCommandLine), "");
    ASSERT_TRUE(type("Run", "notepad RUN.TXT").ok);
    ASSERT_TRUE(click("Run", "OK").ok);
    waitIdle("Notepad - RUN.TXT");
    EXPECT_FALSE(window("Run"));
    auto pad = window("Notepad - RUN.TXT");
    // The state without Run Minimized, to compare with the second start below.
    EXPECT_FALSE(pad->iconic);

    // Run Minimized starts it as an icon.
    ASSERT_TRUE(menu("Program Manager", "File>Run...").ok);
    waitIdle("Run");
    ASSERT_TRUE(type("Run", "clipbrd").ok);
    ASSERT_TRUE(click("Run", "Run &Minimized").ok);
    ASSERT_TRUE(click("Run", "OK").ok);
    waitIdle();
    auto started = logged("winexec", "(PROGMAN): \"clipbrd\" -> ");
    ASSERT_EQ(started.size(), 1u);
    // Stays false if no window matches, so a program that opened no window fails the check as
    // well.
    bool iconic = false;
    for (auto &w : snapshot().windows)
        if (w.module == "CLIPBRD" && w.parent == 0) iconic = w.iconic;
    EXPECT_TRUE(iconic);
}

TEST_F(Progman, ACommandThatCannotStartSaysWhyAndCancelStartsNothing) {
    ASSERT_TRUE(menu("Program Manager", "File>Run...").ok);
    waitIdle("Run");
    ASSERT_TRUE(click("Run", "Cancel").ok);
    waitIdle();
    EXPECT_FALSE(window("Run"));
    // The search names no command, so it would find anything Program Manager had started.
    EXPECT_TRUE(logged("winexec", "(PROGMAN)").empty());

    ASSERT_TRUE(menu("Program Manager", "File>Run...").ok);
    waitIdle("Run");
    ASSERT_TRUE(type("Run", "nosuch.exe x").ok);
    ASSERT_TRUE(click("Run", "OK").ok);
    waitIdle();
    // The message names the program only; the argument x is left out.
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Cannot find file nosuch.exe (or one of its components). Check to "
                           "ensure the path and filename are correct and that all required "
                           "libraries are available."}));
    // The box has the same title as the main window and lies on top of it, so it is the box that
    // gets the Enter.
    ASSERT_TRUE(key("Program Manager", "Enter").ok);
    waitIdle();
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Progman, PropertiesShowAndChangeAnItemsTitleAndCommand) {
    writeFile("P.TXT", "p\r\n");
    ASSERT_TRUE(click("Main", "DOS Prompt").ok);
    // Properties works on the selected item, which is why the click comes first.
    ASSERT_TRUE(menu("Program Manager", "File>Properties...").ok);
    waitIdle("Program Item Properties");
    EXPECT_EQ(controlText("Program Item Properties", kDescription), "DOS Prompt");
    EXPECT_EQ(controlText("Program Item Properties", kCommandLine), "command");
    // The description is selected: typing replaces it. Tab goes on to the command line.
    ASSERT_TRUE(type("Program Item Properties", "Pad").ok);
    ASSERT_TRUE(key("Program Item Properties", "Tab").ok);
    waitIdle();  // the keys after it go to where the focus went
    // End puts the caret behind the text, so that the x is added to it. If the text were selected
    // on arrival, typing at once would replace it.
    ASSERT_TRUE(key("Program Item Properties", "End").ok);
    ASSERT_TRUE(type("Program Item Properties", "x").ok);
    waitIdle();
    EXPECT_EQ(controlText("Program Item Properties", kCommandLine), "commandx");
    ASSERT_TRUE(click("Program Item Properties", "Cancel").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Main")[2], "DOS Prompt");  // Cancel changes nothing
    EXPECT_EQ(readFile("PROGMAN.INI"), "");

    // No click is needed this time: the cancelled dialog left DOS Prompt selected.
    ASSERT_TRUE(menu("Program Manager", "File>Properties...").ok);
    waitIdle("Program Item Properties");
    ASSERT_TRUE(type("Program Item Properties", "Pad").ok);
    ASSERT_TRUE(key("Program Item Properties", "Tab").ok);
    waitIdle();  // the keys after it go to where the focus went
    // One Backspace for each of the seven letters of 'command'. The field ends up empty whether
    // the text was selected or the caret stood behind it.
    for (int i = 0; i < 7; i++) ASSERT_TRUE(key("Program Item Properties", "Backspace").ok);
    ASSERT_TRUE(type("Program Item Properties", "notepad P.TXT").ok);
    ASSERT_TRUE(click("Program Item Properties", "OK").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"Notepad", "Clipboard Viewer", "Pad"}));
    // Changed, the Main group is written as any group is.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "MAIN.GRP");
    auto grp = readFile("MAIN.GRP");
    EXPECT_EQ(iniValue(grp, "Items"), "3") << grp;
    // Searched for in the raw text, since iniValue would return the Title of the first item,
    // Notepad. The pattern also requires the Command line to follow its Title directly, with CR LF
    // between.
    EXPECT_NE(grp.find("Title=Pad\r\nCommand=notepad P.TXT"), std::string::npos) << grp;
    openItem("Main", "Pad");
    waitIdle("Notepad - P.TXT");

    // And it comes back so after a restart, once.
    ASSERT_TRUE(menu("Program Manager", "&Close").ok);
    waitIdle();
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    // The group read from MAIN.GRP takes the place of the one Program Manager makes by itself; two
    // windows here would mean it had made both.
    EXPECT_EQ(windowsOfClass("PMGroup").size(), 1u);
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"Notepad", "Clipboard Viewer", "Pad"}));
}

TEST_F(Progman, AnItemWithoutACommandLineIsRefused) {
    ASSERT_TRUE(click("Main", "Notepad").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Properties...").ok);
    waitIdle("Program Item Properties");
    ASSERT_TRUE(key("Program Item Properties", "Tab").ok);
    waitIdle();  // the keys after it go to where the focus went
    // 'notepad' has seven letters, so this empties the field.
    for (int i = 0; i < 7; i++) ASSERT_TRUE(key("Program Item Properties", "Backspace").ok);
    ASSERT_TRUE(click("Program Item Properties", "OK").ok);
    waitIdle();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Type the command line of the program item."}));
    ASSERT_TRUE(key("Program Manager", "Enter").ok);  // the box's OK
    waitIdle();
    EXPECT_TRUE(window("Program Item Properties"));  // the dialog stays for a correction
    ASSERT_TRUE(click("Program Item Properties", "Cancel").ok);
    waitIdle();
    // Neither the refused OK nor the Cancel after it may cause Main to be written.
    EXPECT_EQ(readFile("PROGMAN.INI"), "");
}

TEST_F(Progman, WhatADialogWorksOnMayGoWhileItIsOpen) {
    // The dialog's loop serves DDE: an installer removes the item meanwhile.
    ASSERT_TRUE(click("Main", "Notepad").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Properties...").ok);
    waitIdle("Program Item Properties");
    // The client must be answered while the dialog is open; if it were not, its record would have
    // no Done and no Ack.
    EXPECT_EQ(iniValue(client("[ShowGroup(Main,1)] [DeleteItem(Notepad)]"), "Ack"), "0x8000");
    ASSERT_TRUE(type("Program Item Properties", "Pad").ok);
    ASSERT_TRUE(click("Program Item Properties", "OK").ok);
    waitIdle();
    // The message uses the title the item had when the dialog was opened, not the 'Pad' typed
    // since.
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"The program item 'Notepad' was removed meanwhile."}));
    ASSERT_TRUE(key("Program Manager", "Enter").ok);
    waitIdle();
    // The OK came too late and must not bring the item back under its new title.
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"Clipboard Viewer", "DOS Prompt"}));

    // And the group a Delete question is about.
    client("[CreateGroup(Tools)]");
    // Delete asks about a group, rather than an item, when the group's window is an icon.
    ASSERT_TRUE(menu("Tools", "Mi&nimize").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Delete").ok);
    waitIdle();
    // The question's message box has to let DDE through too, so that the group is gone before Yes
    // is clicked.
    client("[DeleteGroup(Tools)]");
    ASSERT_TRUE(click("Delete", "&Yes").ok);
    waitIdle();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"The group 'Tools' was removed meanwhile."}));
}

TEST_F(Progman, DeleteAsksFirstThenRemovesTheItemOrTheGroup) {
    client("[CreateGroup(Tools,TOOLS.GRP)] [AddItem(notepad,Pad)] [AddItem(clipbrd,Clip)]");
    ASSERT_TRUE(click("Tools", "Clip").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Delete").ok);
    waitIdle();
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Are you sure you want to delete the item 'Clip'?"}));
    ASSERT_TRUE(click("Delete", "&No").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Tools"), (std::vector<std::string>{"Pad", "Clip"}));

    // After the No, Clip is still the selected item, so the key asks about the same one again.
    ASSERT_TRUE(key("Tools", "Delete").ok);  // the menu's accelerator
    waitIdle();
    ASSERT_TRUE(click("Delete", "&Yes").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Tools"), (std::vector<std::string>{"Pad"}));
    EXPECT_EQ(iniValue(readFile("TOOLS.GRP"), "Items"), "1");

    // A group is deleted when its window is an icon.
    ASSERT_TRUE(menu("Tools", "Mi&nimize").ok);
    waitIdle();
    ASSERT_TRUE(menu("Program Manager", "File>Delete").ok);
    waitIdle();
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Are you sure you want to delete the group 'Tools'?"}));
    ASSERT_TRUE(click("Delete", "&Yes").ok);
    waitIdle();
    EXPECT_FALSE(group("Tools"));
    EXPECT_FALSE(fileExists("TOOLS.GRP"));
    // Tools was the only entry in the list: the Main group has not been changed here and is not
    // written.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "(none)");
}

TEST_F(Progman, TheMainGroupDeletedStaysDeleted) {
    // As an icon, Main itself is what File > Delete removes, with its items.
    ASSERT_TRUE(menu("Main", "Mi&nimize").ok);
    waitIdle();
    ASSERT_TRUE(menu("Program Manager", "File>Delete").ok);
    waitIdle();
    ASSERT_TRUE(click("Delete", "&Yes").ok);
    waitIdle();
    EXPECT_FALSE(group("Main"));
    // With no entry for Main in the list, a start would make the group as shipped. This key
    // records that it was deleted, and the restart below depends on it.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "NoMainGroup"), "1");
    client("[ExitProgman(1)]");
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    EXPECT_TRUE(windowsOfClass("PMGroup").empty());
    // A Main group made anew is the user's, and is kept.
    client("[CreateGroup(Main)] [AddItem(notepad)]");
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "NoMainGroup"), "(none)");
    // The lower-case title is the default taken from the command. The shipped group would show
    // 'Notepad' and two more items.
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"notepad"}));
}

TEST_F(Progman, NewMakesAGroupOrAnItem) {
    ASSERT_TRUE(menu("Program Manager", "File>New...").ok);
    waitIdle("New Program Object");
    ASSERT_TRUE(click("New Program Object", "Program &Group").ok);
    ASSERT_TRUE(click("New Program Object", "OK").ok);
    waitIdle("Program Group Properties");
    ASSERT_TRUE(type("Program Group Properties", "Games").ok);
    ASSERT_TRUE(click("Program Group Properties", "OK").ok);
    waitIdle("Games");
    // The dialog was given only a description. The file name is made from it as for CreateGroup,
    // Games giving GAMES.GRP.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "GAMES.GRP");
    EXPECT_TRUE(group("Games")->active);

    // An item goes into the active group.
    ASSERT_TRUE(menu("Program Manager", "File>New...").ok);
    waitIdle("New Program Object");
    ASSERT_TRUE(click("New Program Object", "OK").ok);  // Program Item is chosen
    waitIdle("Program Item Properties");
    ASSERT_TRUE(type("Program Item Properties", "Pad").ok);
    ASSERT_TRUE(key("Program Item Properties", "Tab").ok);
    waitIdle();  // the keys after it go to where the focus went
    // A new item's command line starts out empty, so nothing has to be erased as it is when
    // changing an item.
    ASSERT_TRUE(type("Program Item Properties", "notepad").ok);
    ASSERT_TRUE(click("Program Item Properties", "OK").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Games"), (std::vector<std::string>{"Pad"}));
    auto grp = readFile("GAMES.GRP");
    EXPECT_NE(grp.find("Title=Pad\r\nCommand=notepad"), std::string::npos) << grp;
}

TEST_F(Progman, CopyAndMoveTakeAnItemToAnotherGroup) {
    client("[CreateGroup(Tools,TOOLS.GRP)]");
    // The click does two things: it makes Main the active group and selects the item that Copy
    // will take.
    ASSERT_TRUE(click("Main", "Notepad").ok);
    ASSERT_TRUE(menu("Program Manager", "File>Copy...").ok);
    waitIdle("Copy Program Item");
    ASSERT_TRUE(key("Copy Program Item", "Down").ok);  // from Main to Tools
    ASSERT_TRUE(click("Copy Program Item", "OK").ok);
    waitIdle();
    EXPECT_EQ(itemsOf("Tools"), (std::vector<std::string>{"Notepad"}));
    // A copy leaves the original in place; the move below takes it away, bringing Main down to
    // two.
    EXPECT_EQ(itemsOf("Main").size(), 3u);

    auto r = click("Main", "DOS Prompt");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(menu("Program Manager", "File>Move...").ok);
    waitIdle("Move Program Item");
    ASSERT_TRUE(key("Move Program Item", "Down").ok);
    ASSERT_TRUE(click("Move Program Item", "OK").ok);
    waitIdle();
    // The moved item goes behind those already in the group.
    EXPECT_EQ(itemsOf("Tools"), (std::vector<std::string>{"Notepad", "DOS Prompt"}));
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"Notepad", "Clipboard Viewer"}));
    EXPECT_EQ(iniValue(readFile("TOOLS.GRP"), "Items"), "2");
    // Losing an item is a change, so Main now has a file of its own.
    EXPECT_EQ(iniValue(readFile("MAIN.GRP"), "Items"), "2");
}

TEST_F(Progman, OptionsAreCheckedAndKept) {
    // Takes the window afresh at each call, because a snapshot keeps the flags of the moment it
    // was taken. The id 201 is Auto Arrange and 202 is Minimize on Use.
    auto flags = [&](uint16_t id) { return menuFlags(*window("Program Manager"), id); };
    EXPECT_EQ(flags(201) & MF_CHECKED, 0);
    ASSERT_TRUE(menu("Program Manager", "Options>Auto Arrange").ok);
    ASSERT_TRUE(menu("Program Manager", "Options>Minimize on Use").ok);
    waitIdle();
    EXPECT_EQ(flags(201) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(flags(202) & MF_CHECKED, MF_CHECKED);
    auto ini = readFile("PROGMAN.INI");
    EXPECT_EQ(iniValue(ini, "AutoArrange"), "1");
    EXPECT_EQ(iniValue(ini, "MinOnRun"), "1");
    // Minimize on Use: starting a program makes Program Manager an icon.
    openItem("Main", "Notepad");
    waitIdle("Notepad - (Untitled)");
    EXPECT_TRUE(window("Program Manager")->iconic);

    // The command is carried out although Program Manager is an icon at this point.
    client("[ExitProgman(1)]");
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    ASSERT_TRUE(menu("Program Manager", "Options>Auto Arrange").ok);
    waitIdle();
    // Choosing the entry switches it over, so ending unchecked shows that the restart had brought
    // it back checked. Minimize on Use, not touched since, is still checked below.
    EXPECT_EQ(flags(201) & MF_CHECKED, 0);
    EXPECT_EQ(flags(202) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "AutoArrange"), "0");
}

TEST_F(Progman, TheWindowMenuListsTheGroupsAndArrangesThem) {
    client("[CreateGroup(Tools,TOOLS.GRP)] [CreateGroup(Games,GAMES.GRP)]");
    auto pm = window("Program Manager");
    // Index 16 is where the group list begins, behind ten entries of File, two of Options, three
    // of Window and a separator. The groups are numbered in the order they were made, Main first.
    EXPECT_EQ(labels(*pm, 1, 16, 3), (std::vector<std::string>{"&1 Main", "&2 Tools", "&3 Games"}));
    ASSERT_TRUE(menu("Program Manager", "Window>2 Tools").ok);
    waitIdle();
    EXPECT_TRUE(group("Tools")->active);
    // The groups have ids from 310 on in the order of the list: 310 is Main, 311 is Tools.
    EXPECT_EQ(menuFlags(*window("Program Manager"), 311) & MF_CHECKED, MF_CHECKED);
    // A click in a group makes it the active one, checked at once.
    ASSERT_TRUE(click("Main", "Notepad").ok);
    waitIdle();
    EXPECT_EQ(menuFlags(*window("Program Manager"), 310) & MF_CHECKED, MF_CHECKED);
    // The mark moves with the active group, so the one before must lose it.
    EXPECT_EQ(menuFlags(*window("Program Manager"), 311) & MF_CHECKED, 0);

    // Tile: side by side, none over another; Cascade: each a step down and right of the last.
    ASSERT_TRUE(key("Program Manager", "Shift+F4").ok);  // Window > Tile
    waitIdle();
    auto gs = windowsOfClass("PMGroup");
    ASSERT_EQ(gs.size(), 3u);
    // Starting j at i + 1 takes each pair once and never compares a window with itself; three
    // windows give three pairs.
    for (size_t i = 0; i < gs.size(); i++)
        for (size_t j = i + 1; j < gs.size(); j++) {
            // Two windows are apart if one ends where the other begins, or sooner, in either
            // direction. Because of the <=, windows that share an edge pass: one at x 0 and 100
            // wide is apart from one at x 100.
            bool apart = gs[i].x + gs[i].w <= gs[j].x || gs[j].x + gs[j].w <= gs[i].x ||
                         gs[i].y + gs[i].h <= gs[j].y || gs[j].y + gs[j].h <= gs[i].y;
            EXPECT_TRUE(apart) << gs[i].title << " and " << gs[j].title << " overlap";
        }
    ASSERT_TRUE(menu("Program Manager", "Window>Cascade").ok);
    waitIdle();
    auto main = group("Main"), tools = group("Tools"), games = group("Games");
    // The two steps must be equal. The lines below add that they lead right and down, as equal
    // steps alone could also be zero.
    EXPECT_EQ(tools->x - main->x, games->x - tools->x);
    EXPECT_GT(tools->x, main->x);
    EXPECT_GT(tools->y, main->y);
    EXPECT_EQ(itemsOf("Tools"), std::vector<std::string>{});
    EXPECT_EQ(itemsOf("Main").size(), 3u);  // the items go with their windows
}

TEST_F(Progman, TheGroupWindowsGoWithProgramManagersWindow) {
    // Show command 7 makes Tools an icon without activating it. Main stays a normal window, so
    // there is one group in each state to bring back.
    client("[CreateGroup(Tools)] [ShowGroup(Tools,7)]");  // an icon
    ASSERT_TRUE(menu("Program Manager", "Mi&nimize").ok);
    waitIdle();
    EXPECT_TRUE(window("Program Manager")->iconic);
    // The groups are hidden, not turned into icons, so each can keep its own state for the
    // restore.
    for (auto &g : windowsOfClass("PMGroup")) EXPECT_FALSE(g.visible) << g.title;
    ASSERT_TRUE(menu("Program Manager", "&Restore").ok);
    waitIdle();
    EXPECT_TRUE(group("Main")->visible);
    EXPECT_FALSE(group("Main")->iconic);
    EXPECT_TRUE(group("Tools")->visible);
    EXPECT_TRUE(group("Tools")->iconic);  // each as it was
}

TEST_F(Progman, ExitWindowsAsksThenEndsTheSession) {
    ASSERT_TRUE(menu("Program Manager", "File>Exit Windows...").ok);
    waitIdle();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"This will end your Windows session."}));
    ASSERT_TRUE(click("Exit Windows", "Cancel").ok);
    waitIdle();
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(window("Program Manager"));

    // Every window is asked first, and one that says no keeps the session.
    EXPECT_GE(run("endquery refuse"), 32);
    waitIdle("End Query");
    ASSERT_TRUE(menu("Program Manager", "File>Exit Windows...").ok);
    waitIdle();
    ASSERT_TRUE(click("Exit Windows", "OK").ok);
    waitIdle();
    auto heard = readFile("ENDQUERY.INI");
    EXPECT_EQ(iniValue(heard, "Asked"), "1") << heard;
    // The window was asked and said no. It is then told that the session goes on, which is the 0.
    EXPECT_EQ(iniValue(heard, "EndSession"), "0") << heard;
    EXPECT_TRUE(window("Program Manager"));
    // The refusing window has to go, or it would stop the second exit as well.
    ASSERT_TRUE(menu("End Query", "&Close").ok);
    waitIdle();

    // Emptied so that the values read at the end can only come from the second run.
    writeFile("ENDQUERY.INI", "");
    EXPECT_GE(run("endquery"), 32);
    waitIdle("End Query");
    ASSERT_TRUE(menu("Program Manager", "File>Exit Windows...").ok);
    waitIdle();
    ASSERT_TRUE(click("Exit Windows", "OK").ok);
    // There is no session left to become idle after this OK, so the test waits for its end
    // instead.
    waitSessionEnded();
    struct stat st;
    // stat fails once the socket file is gone. The session directory itself remains, so
    // ENDQUERY.INI can still be read below.
    EXPECT_NE(stat((dir_ + "/socket").c_str(), &st), 0) << "the session's socket is still there";
    heard = readFile("ENDQUERY.INI");
    EXPECT_EQ(iniValue(heard, "Asked"), "1") << heard;
    EXPECT_EQ(iniValue(heard, "EndSession"), "1") << heard;
}

TEST_F(Progman, AboutShowsItsBox) {
    ASSERT_TRUE(menu("Program Manager", "Help>About Program Manager...").ok);
    waitIdle("About Program Manager");
    // Enter presses the box's default button, which closes it.
    ASSERT_TRUE(key("About Program Manager", "Enter").ok);
    waitIdle();
    EXPECT_FALSE(window("About Program Manager"));
}

}  // namespace
