// Program Manager in a session, driven through DDE by the test client ddeclient, which records
// what it saw in a profile file of the session directory.
#include "progman_fixture.h"

namespace {

using progman_test::iniValue;
using progman_test::kInstall;
using progman_test::Progman;

// kInstall carries three commands in one execute, and the single ack in Events answers them all.
// The checks follow the result outwards: first the client's record, then the windows, then the two
// files, then what is left in memory.
TEST_F(Progman, InstallMakesTheGroupWindowItemAndFiles) {
    auto rec = client(kInstall);
    EXPECT_EQ(iniValue(rec, "Servers"), "1");
    EXPECT_EQ(iniValue(rec, "Server1"), "PROGMAN|PROGMAN");
    // 0x8000 is the positive bit of a DDE acknowledgement's status word; a refused execute gives
    // 0x0000.
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    EXPECT_EQ(iniValue(rec, "BlockBack"), "1");
    EXPECT_EQ(iniValue(rec, "Events"), "ack terminate");

    auto g = window("RelayHub");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->className, "PMGroup");
    EXPECT_TRUE(g->visible);
    auto items = children(g->hwnd);
    // An ASSERT, not an EXPECT: items[0] is read below and needs the size to be right.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].className, "BUTTON");
    EXPECT_EQ(items[0].title, "RelayHub");

    auto ini = readFile("PROGMAN.INI");
    EXPECT_EQ(iniValue(ini, "Group1"), "RELAYHUB.GRP") << ini;
    auto grp = readFile("RELAYHUB.GRP");
    // iniValue ignores section headers and returns the first match in the text, so Title and
    // Command below are those of the first item only.
    EXPECT_EQ(iniValue(grp, "Name"), "RelayHub") << grp;
    EXPECT_EQ(iniValue(grp, "Items"), "1") << grp;
    EXPECT_EQ(iniValue(grp, "Title"), "RelayHub") << grp;
    EXPECT_EQ(iniValue(grp, "Command"), "notepad README.TXT") << grp;
    // The status line is where a failed command leaves its reason, so an empty one goes with the
    // positive ack.
    EXPECT_EQ(status(), "");
    expectNothingLeft();
}

TEST_F(Progman, DoubleClickingAnItemStartsItsCommand) {
    client(kInstall);
    // The first click selects the item; the second, within the double-click time, starts it.
    auto r = click("RelayHub", "RelayHub");
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
    // The search text stops before the arrow, so it would match any start of this command,
    // whatever its result. Waiting for idle between the two clicks does not spoil the
    // double-click.
    EXPECT_TRUE(logged("winexec", "(PROGMAN): \"notepad README.TXT\"").empty());
    r = click("RelayHub", "RelayHub");
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle("Notepad - README.TXT");
    // Exactly one line: the pair of clicks starts the program once, not once for each click.
    EXPECT_EQ(logged("winexec", "(PROGMAN): \"notepad README.TXT\" -> ").size(), 1u);
}

TEST_F(Progman, AnInstallerThatDoesNotWaitIsStillServedInOrder) {
    // The execute and the terminate are posted together: the execute is carried out first.
    auto rec = client(std::string("-q ") + kInstall);
    // The record has to read the same as that of a client that waits, as in the install test
    // above.
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    EXPECT_EQ(iniValue(rec, "Events"), "ack terminate");
    EXPECT_TRUE(window("RelayHub"));
    expectNothingLeft();
}

// Names are matched whole and without regard to case: 'progman' and 'Progman' are answered, while
// PROGMAN9, which only begins with the right name, is not. One wrong name is enough for silence,
// even when the other is right.
TEST_F(Progman, AnswersOnlyItsOwnNames) {
    struct Case {
        const char *app, *topic;
        const char *servers;
    } cases[] = {
        {"PROGMAN", "PROGMAN", "1"},  {"progman", "-", "1"},     {"-", "-", "1"},
        {"-", "Progman", "1"},        {"OTHER", "PROGMAN", "0"}, {"PROGMAN", "OTHER", "0"},
        {"PROGMAN9", "PROGMAN", "0"},
    };
    for (auto &c : cases) {
        auto rec = client(std::string("-a ") + c.app + " -t " + c.topic);
        EXPECT_EQ(iniValue(rec, "Servers"), c.servers) << c.app << " " << c.topic;
        // Server1 is looked at only in the rows that expect an answer. The names are put in
        // capitals first, so the check does not depend on the case in which the server gives them.
        if (std::string(c.servers) == "1") {
            std::string names = iniValue(rec, "Server1");
            for (auto &ch : names) ch = static_cast<char>(toupper(ch));
            EXPECT_EQ(names, "PROGMAN|PROGMAN");
        }
    }
    expectNothingLeft();
}

// The rows share one session, so none may leave a group behind. The AddItem row depends on this:
// it expects 'no current group' right after the unclosed CreateGroup(x, which therefore must not
// have made or chosen a group.
TEST_F(Progman, RefusedCommandsGiveANegativeAckAndSayWhy) {
    struct Case {
        const char *text, *status;
    } cases[] = {
        {"[Frobnicate(x)]", "DDE execute: Frobnicate: unknown command"},
        {"[CreateGroup(x)", "DDE execute: the arguments of 'CreateGroup' are not closed by ')'"},
        {"[AddItem(notepad)]", "DDE execute: AddItem: no current group"},
        {"[ShowGroup(Nowhere,1)]", "DDE execute: ShowGroup: no group 'Nowhere'"},
        {"[DeleteGroup()]", "DDE execute: DeleteGroup: takes 1 to 1 arguments, not 0"},
        {"[CreateGroup(G,..\\G.GRP)]", "DDE execute: CreateGroup: the group file '..\\G.GRP'"},
        {"[CreateGroup(,G.GRP)]", "DDE execute: CreateGroup: the group name is empty"},
        {"[ExitProgman(2)]", "DDE execute: ExitProgman: the save state '2' is not 0 or 1"},
    };
    for (auto &c : cases) {
        auto rec = client(c.text);
        EXPECT_EQ(iniValue(rec, "Ack"), "0x0000") << c.text;
        EXPECT_EQ(iniValue(rec, "BlockBack"), "1") << c.text;
        // rfind with position 0 matches only at the start, so the table needs just the beginning
        // of each message. The AddItem row, for one, leaves out any advice that follows 'no
        // current group'.
        EXPECT_EQ(status().rfind(c.status, 0), 0u) << c.text << " -> " << status();
    }
    // None of the eight refusals may have added an entry to the group list.
    EXPECT_EQ(readFile("PROGMAN.INI"), "");
    EXPECT_EQ(window("Program Manager")->title, "Program Manager");  // still running
    expectNothingLeft();
}

// An execute is not undone as a whole. CreateGroup succeeds, ShowGroup fails on the show command
// 9, and AddItem is never reached; the client still gets one negative ack for all three.
TEST_F(Progman, TheFirstFailingCommandStopsTheRest) {
    auto rec = client("[CreateGroup(Tools)] [ShowGroup(Tools,9)] [AddItem(notepad)]");
    EXPECT_EQ(iniValue(rec, "Ack"), "0x0000");
    EXPECT_EQ(status(), "DDE execute: ShowGroup: the show command '9' is not a number from 1 to 8");
    auto g = window("Tools");
    ASSERT_TRUE(g);  // what ran before the failure stays done
    // An empty group is the proof that AddItem did not run, since Tools would have been the
    // current group for it.
    EXPECT_TRUE(children(g->hwnd).empty());
    // CreateGroup was given no file name here, so the file is named after the group, in capitals:
    // Tools gives TOOLS.GRP.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "TOOLS.GRP");
}

// The commands in their documented forms, each against a group of its own; what each made is
// read back through the request for the group's contents.
TEST_F(Progman, EveryCommandInItsDocumentedForms) {
    // A contents line has another order than AddItem's arguments: title, command, directory, icon
    // path, x, y, icon index, hot key, minimize flag. The Full row shows it, as each of its
    // arguments differs. Items without a place of their own stand in cells 76 apart, at 0,4 then
    // 76,4. In the Del row Three is added third but is expected at 76,4, so the cells close up
    // once Two is deleted.
    struct Case {
        const char *commands, *group;
        std::vector<std::string> items;  // the group window's item titles afterwards
        const char *line;                // a line of the group's contents, or ""
    } cases[] = {
        {"[CreateGroup(Del)] [AddItem(notepad,One)] [AddItem(clipbrd,Two)] [AddItem(command,Three)]"
         " [DeleteItem(two)]",
         "Del",
         {"One", "Three"},
         "\"Three\",\"command\",,,76,4,0,0,0"},
        // ReplaceItem keeps the replaced item's place for the next AddItem.
        {"[CreateGroup(Rep)] [AddItem(notepad,One)] [AddItem(clipbrd,Two)] [ShowGroup(Rep,1)]"
         " [ReplaceItem(One)] [AddItem(command,New)]",
         "Rep",
         {"New", "Two"},
         "\"New\",\"command\",,,0,4,0,0,0"},
        // Quotes keep commas, blanks and parentheses in an argument.
        {"[CreateGroup(\"Q(1)\")] [AddItem(\"notepad A.TXT\",\"Edit, A\")]",
         "Q(1)",
         {"Edit, A"},
         "\"Edit, A\",\"notepad A.TXT\",,,0,4,0,0,0"},
        // All nine arguments: icon path and index, place, directory, hot key, run minimized.
        {"[CreateGroup(Full)] [AddItem(notepad,X,clipbrd,2,100,50,C:\\WORK,1345,1)]",
         "Full",
         {"X"},
         "\"X\",\"notepad\",C:\\WORK,clipbrd,100,50,2,1345,1"},
        // A place of -1, -1 or empty arguments take the defaults: the next cell.
        {"[CreateGroup(Defaults)] [AddItem(notepad,A,,,-1,-1)] [AddItem(notepad,B,,,,,,,)]",
         "Defaults",
         {"A", "B"},
         "\"B\",\"notepad\",,,76,4,0,0,0"},
        // Reload reads a group file that changed behind Program Manager's back.
        {"[Reload(Filed)]", "Filed", {"From File", "Added"}, "\"Added\",\"notepad\",,,76,4,0,0,0"},
    };
    for (auto &c : cases) {
        // Compared as strings, because == on two char pointers would compare addresses. Only this
        // row needs a group made beforehand, since Reload works on one that Program Manager
        // already knows.
        if (std::string(c.group) == "Filed") {
            // The group as Program Manager knows it, then its file rewritten.
            client("[CreateGroup(Filed,FILED.GRP)] [AddItem(command,Old)]");
            // The file now disagrees with the window, which still shows Old. The row passes only
            // if Reload drops Old and takes both items from the file.
            writeFile("FILED.GRP",
                      "[Group]\r\nName=Filed\r\nItems=2\r\n[Item1]\r\nTitle=From "
                      "File\r\nCommand=clipbrd\r\n[Item2]\r\nTitle=Added\r\n"
                      "Command=notepad\r\n");
        }
        auto rec = client(c.commands);
        EXPECT_EQ(iniValue(rec, "Ack"), "0x8000") << c.commands << ": " << status();
        // The titles are compared in order, which is what shows that New took the place of One,
        // ahead of Two.
        EXPECT_EQ(itemsOf(c.group), c.items) << c.commands;
        std::string contents = iniValue(request(c.group), "Data");
        // The client writes the answer on one line of its profile file, with each line end spelled
        // out as backslash letters, hence the doubled backslashes. Having them on both sides of
        // the text makes it match a whole line and never the group's own first line.
        EXPECT_NE(contents.find(std::string("\\r\\n") + c.line + "\\r\\n"), std::string::npos)
            << c.commands << "\n"
            << contents;
    }
    // A group file may be named by its DOS path in the Windows directory.
    EXPECT_EQ(iniValue(client("[CreateGroup(Pathed,d:\\PATHED.GRP)]"), "Ack"), "0x8000");
    // The path comes back in capitals, d:\PATHED.GRP as D:\PATHED.GRP. The number after it is the
    // count of items, 0 for this new group.
    EXPECT_EQ(iniValue(request("Pathed"), "Data"),
              "Pathed|1|0|1|\"Pathed\",D:\\PATHED.GRP,0\\r\\n");
    // Drive D: is the session directory: the file named by its DOS path is found directly in it.
    EXPECT_TRUE(fileExists("PATHED.GRP"));

    // The run-minimized item starts as an icon.
    openItem("Full", "X");
    waitIdle("Notepad - (Untitled)");
    EXPECT_TRUE(window("Notepad - (Untitled)")->iconic);
    expectNothingLeft();
}

// The rows run in sequence on the same window, and their order matters. Commands 5 (SW_SHOW) and 8
// (SW_SHOWNA) keep the state they find, so they come after 7 and expect the icon it made. Commands
// 1 and 4 restore a window, so each follows a row that left an icon, 2 and 6.
TEST_F(Progman, ShowGroupTakesTheShowCommandsOfShowWindow) {
    client("[CreateGroup(Tools)] [CreateGroup(Other)]");
    struct Case {
        int cmd;
        bool iconic, maximized, active;
    } cases[] = {
        {2, true, false, true},  {1, false, false, true},  {3, false, true, true},
        {6, true, false, false}, {4, false, false, false}, {7, true, false, false},
        {5, true, false, true},  {8, true, false, false},
    };
    for (auto &c : cases) {
        // Other is activated first, so that Tools is active afterwards only if its own show
        // command activates it. Without that step the rows for 4, 6, 7 and 8 could find Tools
        // still active from the row before.
        client("[ShowGroup(Other,1)] [ShowGroup(Tools," + std::to_string(c.cmd) + ")]");
        auto g = group("Tools");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->visible, 1) << c.cmd;
        EXPECT_EQ(g->iconic != 0, c.iconic) << c.cmd;
        EXPECT_EQ(g->maximized != 0, c.maximized) << c.cmd;
        EXPECT_EQ(g->active != 0, c.active) << c.cmd;
    }
}

TEST_F(Progman, TheNewCommandsRefuseWhatIsWrongAndChangeNothing) {
    // The order of the rows counts. The first two need a session without a current group; the
    // third makes E before it fails, and the AddItem and ReplaceItem rows after it work on E. The
    // lengths lie just past the limits: a title of 129 characters against 128, and a command line
    // of 8 for 'notepad ' plus 505, which is 513 against 511.
    struct Case {
        std::string text, status;
    } cases[] = {
        // Before any group is current.
        {"[DeleteItem(x)]",
         "DDE execute: DeleteItem: no current group (CreateGroup or ShowGroup first)"},
        {"[ReplaceItem(x)]",
         "DDE execute: ReplaceItem: no current group (CreateGroup or ShowGroup first)"},
        {"[CreateGroup(E)] [DeleteItem(Nope)]",
         "DDE execute: DeleteItem: no item 'Nope' in the group 'E'"},
        {"[ReplaceItem(Nope)]", "DDE execute: ReplaceItem: no item 'Nope' in the group 'E'"},
        {"[AddItem(notepad,X,,,5)]", "DDE execute: AddItem: the position needs both x and y"},
        {"[AddItem(notepad,X,,two)]", "DDE execute: AddItem: the icon index 'two' is not a number"},
        {"[AddItem(notepad,X,,,1,y)]", "DDE execute: AddItem: the y position 'y' is not a number"},
        {"[AddItem(notepad,X,,,,,,F1)]", "DDE execute: AddItem: the hot key 'F1' is not a number"},
        {"[AddItem(notepad,X,,,,,,,2)]",
         "DDE execute: AddItem: the minimize flag '2' is not 0 or 1"},
        {"[AddItem(a,b,c,d,e,f,g,h,i,j)]", "DDE execute: AddItem: takes 1 to 9 arguments, not 10"},
        {"[Reload(Nowhere)]", "DDE execute: Reload: no group 'Nowhere'"},
        {"[ShowGroup(E,1)] [AddItem(notepad," + std::string(129, 't') + ")]",
         "DDE execute: AddItem: the title of 129 characters is longer than 128"},
        {"[AddItem(notepad " + std::string(505, 'a') + ",T)]",
         "DDE execute: AddItem: the command line of 513 characters is longer than 511"},
        {"[CreateGroup(Far,C:\\FAR.GRP)]",
         "DDE execute: CreateGroup: the group file 'C:\\FAR.GRP' is not in the Windows "
         "directory D:\\"},
        {"[CreateGroup(" + std::string(129, 'x') + ")]",
         "DDE execute: CreateGroup: the group name of 129 characters is longer than 128"},
        {"[Reload(a,b)]", "DDE execute: Reload: takes 0 to 1 arguments, not 2"},
    };
    for (auto &c : cases) {
        auto rec = client(c.text);
        EXPECT_EQ(iniValue(rec, "Ack"), "0x0000") << c.text;
        // Here the whole message is compared, unlike the beginnings checked in the test of refused
        // commands above.
        EXPECT_EQ(status(), c.status) << c.text;
    }
    // E was current for many refused AddItems. Neither its window nor its file may show a trace of
    // them.
    EXPECT_EQ(itemsOf("E"), std::vector<std::string>{});
    EXPECT_EQ(iniValue(readFile("E.GRP"), "Items"), "0");
    expectNothingLeft();
}

TEST_F(Progman, ReloadWithoutANameReadsEveryGroupAgain) {
    client("[CreateGroup(Tools,TOOLS.GRP)] [AddItem(notepad,Pad)]");
    // The file now has no items while the window still shows Pad, so an empty Tools after the
    // reload can only come from the file.
    writeFile("TOOLS.GRP", "[Group]\r\nName=Tools\r\nItems=0\r\n");
    // The Main group changed is read from its file; as shipped it is made as shipped.
    client("[ShowGroup(Main,1)] [DeleteItem(DOS Prompt)]");
    // Empty parentheses count as no argument, which for Reload means all groups.
    EXPECT_EQ(iniValue(client("[Reload()]"), "Ack"), "0x8000");
    EXPECT_EQ(itemsOf("Tools"), std::vector<std::string>{});
    // Two items, not the three of the Main group as shipped: the deletion above was written to
    // Main's file and read back from it.
    EXPECT_EQ(itemsOf("Main"), (std::vector<std::string>{"Notepad", "Clipboard Viewer"}));
    // Tools and Main once each. A reload must not leave a second window for a group.
    EXPECT_EQ(windowsOfClass("PMGroup").size(), 2u);
    // The current group is still there, and still current.
    EXPECT_EQ(iniValue(client("[AddItem(notepad)]"), "Ack"), "0x8000");
    EXPECT_EQ(itemsOf("Main").size(), 3u);
    expectNothingLeft();
}

TEST_F(Progman, RequestsAnswerTheGroupsAndAGroupsContentsInText) {
    client(kInstall);
    // Both 'PROGMAN' and 'groups' ask for the list of groups; another item is taken as a group's
    // name, in any case. The record repeats the item as it was asked for, so 'relayhub' stands in
    // front while the data itself says RelayHub.
    struct Case {
        const char *item;
        int format;
        const char *data;  // "" for a refusal
    } cases[] = {
        {"PROGMAN", 1, "PROGMAN|1|0|1|Main\\r\\nRelayHub\\r\\n"},
        {"groups", 1, "groups|1|0|1|Main\\r\\nRelayHub\\r\\n"},
        {"relayhub", 1,
         "relayhub|1|0|1|\"RelayHub\",D:\\RELAYHUB.GRP,1\\r\\n"
         "\"RelayHub\",\"notepad README.TXT\",,,0,4,0,0,0\\r\\n"},
        {"Main", 1,
         "Main|1|0|1|\"Main\",D:\\MAIN.GRP,3\\r\\n\"Notepad\",\"notepad\",,,0,4,0,0,0\\r\\n"
         "\"Clipboard Viewer\",\"clipbrd\",,,76,4,0,0,0\\r\\n"
         "\"DOS Prompt\",\"command\",,,152,4,0,0,0\\r\\n"},
        {"Nowhere", 1, ""},
        {"PROGMAN", 2, ""},  // only CF_TEXT is served
    };
    for (auto &c : cases) {
        auto rec = request(c.item, c.format);
        // An empty string in the table marks a refusal. A request that is served gets data and no
        // ack; one that is refused gets a negative ack and no data. Each branch checks both
        // halves.
        if (*c.data) {
            EXPECT_EQ(iniValue(rec, "Data"), c.data) << c.item;
            EXPECT_EQ(iniValue(rec, "RequestAck"), "(none)") << c.item;
        } else {
            EXPECT_EQ(iniValue(rec, "Data"), "(none)") << c.item;
            EXPECT_EQ(iniValue(rec, "RequestAck"), "0x0000") << c.item;
            EXPECT_EQ(iniValue(rec, "RequestAtomBack"), "1") << c.item;
        }
    }
    expectNothingLeft();
}

TEST_F(Progman, CreateGroupOfAnExistingGroupActivatesIt) {
    client("[CreateGroup(Tools)] [AddItem(notepad)] [CreateGroup(Other)]");
    // The existing group is found without regard to case, and the file name given with it is not
    // used. Other was current until now, so the item lands in Tools only if CreateGroup also makes
    // the group it found current.
    auto rec = client("[CreateGroup(TOOLS,IGNORED.GRP)] [AddItem(notepad A.TXT,Edit A)]");
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    auto g = window("Tools");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->active);
    auto items = children(g->hwnd);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "notepad");  // the default title is the program's base name
    EXPECT_EQ(items[1].title, "Edit A");
    EXPECT_FALSE(fileExists("IGNORED.GRP"));
    EXPECT_TRUE(children(window("Other")->hwnd).empty());
}

TEST_F(Progman, DeleteGroupRemovesWindowKeyAndFile) {
    client(kInstall);
    // A second group, to see that deleting the first does not renumber the list: Tools stays
    // Group2 and leaves a gap at Group1.
    client("[CreateGroup(Tools,TOOLS.GRP)]");
    ASSERT_TRUE(fileExists("RELAYHUB.GRP"));
    auto rec = client("[DeleteGroup(relayhub)]");
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    EXPECT_FALSE(window("RelayHub"));
    EXPECT_FALSE(fileExists("RELAYHUB.GRP"));
    auto ini = readFile("PROGMAN.INI");
    EXPECT_EQ(iniValue(ini, "Group1"), "(none)") << ini;
    EXPECT_EQ(iniValue(ini, "Group2"), "TOOLS.GRP") << ini;
    // Deleted means gone: adding to it now fails, and its number is taken by the next group.
    EXPECT_EQ(iniValue(client("[ShowGroup(RelayHub,1)]"), "Ack"), "0x0000");
    client("[CreateGroup(Games,GAMES.GRP)]");
    // The lowest free number is used, so Games fills the gap at 1 instead of becoming Group3.
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "GAMES.GRP");
    expectNothingLeft();
}

TEST_F(Progman, GroupsSurviveARestart) {
    client(kInstall);
    auto rec = client("[ExitProgman(1)]");
    // The client gets its answer although the command ends the program that has to give it.
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    EXPECT_FALSE(window("Program Manager"));
    EXPECT_FALSE(window("RelayHub"));

    // As with WinExec, a result below 32 is an error.
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    auto g = window("RelayHub");
    ASSERT_TRUE(g);
    auto items = children(g->hwnd);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "RelayHub");
    // The title alone would not show that the command line came back too, so the item is started
    // as well.
    openItem("RelayHub", "RelayHub");
    waitIdle("Notepad - README.TXT");
    expectNothingLeft();
}

TEST_F(Progman, ADamagedGroupListIsReportedAndKept) {
    // Program Manager is ended first, because it is at its next start that it reads the files
    // written here.
    client("[ExitProgman(0)]");
    writeFile("PROGMAN.INI", "[Groups]\nGroup1=MISSING.GRP\nGroup2=OK.GRP\n");
    writeFile("OK.GRP", "[Group]\nName=Fine\nItems=1\n[Item1]\nTitle=Pad\nCommand=notepad\n");
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    EXPECT_EQ(status(), "PROGMAN.INI: Group1=MISSING.GRP is missing or has no [Group] Name");
    // A bad first entry must not stop the reading: the group in Group2 is loaded all the same.
    ASSERT_TRUE(window("Fine"));
    EXPECT_EQ(children(window("Fine")->hwnd).size(), 1u);
    // The broken entry is left for the user; a new group takes the next free number.
    client("[CreateGroup(New)]");
    auto ini = readFile("PROGMAN.INI");
    EXPECT_EQ(iniValue(ini, "Group1"), "MISSING.GRP");
    // An entry whose file is missing still holds its number, so 1 and 2 are both taken. A group
    // that was deleted gives its number up.
    EXPECT_EQ(iniValue(ini, "Group3"), "NEW.GRP");
}

TEST_F(Progman, AGroupFileThatClaimsTooManyItemsIsReadToItsBounds) {
    client("[ExitProgman(0)]");
    // Sixty items: a group holds fifty.
    std::string big = "[Group]\nName=Big\nItems=60\n";
    // The titles are numbered so that the ends of the list show which items were kept: the first
    // fifty, T1 to T50, and not some other fifty.
    for (int i = 1; i <= 60; i++)
        big +=
            "[Item" + std::to_string(i) + "]\nTitle=T" + std::to_string(i) + "\nCommand=notepad\n";
    writeFile("BIG.GRP", big);
    // A count of two thousand million, and one item: the numbers looked at are bounded.
    writeFile("CLAIM.GRP",
              "[Group]\nName=Claim\nItems=2000000000\n[Item1]\nTitle=One\n"
              "Command=notepad\n[Item5000]\nTitle=Far\nCommand=notepad\n");
    writeFile("PROGMAN.INI", "[Groups]\nGroup1=BIG.GRP\nGroup2=CLAIM.GRP\n");
    EXPECT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    auto items = itemsOf("Big");
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items.front(), "T1");
    EXPECT_EQ(items.back(), "T50");
    // Item5000 is within the claimed count but beyond the numbers that are looked at, so it is
    // left out, and the missing items between add no entries of their own.
    EXPECT_EQ(itemsOf("Claim"), std::vector<std::string>{"One"});
}

TEST_F(Progman, AnItemThatCannotStartSaysSo) {
    client("[CreateGroup(Tools)] [AddItem(nosuchprogram.exe,Broken)]");
    openItem("Tools", "Broken");
    waitIdle("Program Manager");
    // Each call takes a new snapshot, so the same check serves before and after the box is closed.
    // It goes by the text because the box shares its title with the main window.
    auto box = [&] {
        for (auto &w : snapshot().windows)
            if (w.facts.text.get() ==
                "Cannot find file nosuchprogram.exe (or one of its components). Check to ensure "
                "the path and filename are correct and that all required libraries are "
                "available.")
                return true;
        return false;
    };
    EXPECT_TRUE(box());
    // 2 is the WinExec error for a file that was not found.
    EXPECT_EQ(logged("winexec", "(PROGMAN): \"nosuchprogram.exe\" -> 2").size(), 1u);
    // The box is on top and titled like the main window; Enter closes it.
    ASSERT_TRUE(key("Program Manager", "Enter").ok);
    waitIdle();
    EXPECT_FALSE(box());
    // With the box closed, Program Manager must be back to serving DDE.
    EXPECT_EQ(iniValue(client("[ShowGroup(Tools,1)]"), "Ack"), "0x8000");
}

}  // namespace
