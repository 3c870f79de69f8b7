// Notepad in a session: a file that is not there is said to be missing, and the answer to its
// question decides what Notepad goes on with; the keys of its edit field; its menus open, save,
// cut, paste and find, and ask before changed text is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"

namespace {

using testing_session::SessionTest;

class Notepad : public SessionTest {
  protected:
    void SetUp() override { startSession(); }

    // The text of Notepad's edit field, or "(none)" without a Notepad window of that title.
    std::string editText(const std::string &title) {
        auto w = window(title);
        if (!w) return "(none)";
        auto kids = children(w->hwnd);
        return kids.empty() ? "(no edit field)" : kids.front().title;
    }
    // Notepad's edit field.
    wire::WindowSnap edit(const std::string &title) {
        auto w = window(title);
        EXPECT_TRUE(w) << "no window " << title;
        if (!w) return {};
        auto kids = children(w->hwnd);
        EXPECT_EQ(kids.size(), 1u);
        return kids.empty() ? wire::WindowSnap{} : kids.front();
    }
    wire::TextRange selection(const std::string &title) {
        auto e = edit(title);
        return e.facts.editSelection ? *e.facts.editSelection : wire::TextRange{-1, -1};
    }
    // Notepad started on a file of the session directory, its text as given.
    std::string open(const std::string &name, const std::string &text) {
        writeFile(name, text);
        EXPECT_GE(run("notepad " + dir_ + "/" + name), 32);
        std::string title = "Notepad - " + name;
        waitIdle(title);
        return title;
    }
    void press(const std::string &title, const std::string &k) {
        auto r = key(title, k);
        EXPECT_TRUE(r.ok) << k << ": " << r.error;
        waitIdle();
    }
    void typeIn(const std::string &title, const std::string &text) {
        auto r = type(title, text);
        EXPECT_TRUE(r.ok) << r.error;
        waitIdle();
    }
    void choose(const std::string &title, const std::string &item) {
        auto r = menu(title, item);
        EXPECT_TRUE(r.ok) << item << ": " << r.error;
        waitIdle();
    }
    void clickIn(const std::string &title, const std::string &control) {
        auto r = click(title, control);
        EXPECT_TRUE(r.ok) << control << ": " << r.error;
        waitIdle();
    }
    // The text of the message box Notepad shows, "" with none.
    std::string question() {
        auto box = window("Notepad");
        return box && box->facts.text ? *box->facts.text : "";
    }
    std::string clipboardText() {
        auto f = clipboardFormat(1);
        if (!f) return "(none)";
        std::string s(f->bytes.begin(), f->bytes.end());
        return s.substr(0, s.find('\0'));
    }
    bool notepadRuns() {
        for (auto &t : snapshot().tasks)
            if (t.module == "NOTEPAD") return true;
        return false;
    }
};

TEST_F(Notepad, AFileThatIsThereIsShownAndNothingIsAsked) {
    writeFile("THERE.TXT", "first line\r\nsecond\r\n");
    ASSERT_GE(run("notepad " + dir_ + "/THERE.TXT"), 32);
    waitIdle("Notepad - THERE.TXT");
    EXPECT_EQ(editText("Notepad - THERE.TXT"), "first line\r\nsecond\r\n");
    EXPECT_FALSE(window("Notepad"));
}

// Made with CW_USEDEFAULT, each Notepad lies a caption's height down and right of the one
// before, at three quarters of the screen, and its edit field fills its client area (inside the
// sizing frame of 4, under the caption of 20 and the menu bar of 18).
TEST_F(Notepad, NotepadsAreCascadedAndTheirEditFieldsFillTheirWindows) {
    writeFile("ONE.TXT", "one\r\n");
    writeFile("TWO.TXT", "two\r\n");
    ASSERT_GE(run("notepad " + dir_ + "/ONE.TXT"), 32);
    waitIdle("Notepad - ONE.TXT");
    ASSERT_GE(run("notepad " + dir_ + "/TWO.TXT"), 32);
    waitIdle("Notepad - TWO.TXT");
    int at = 0;
    for (const char *title : {"Notepad - ONE.TXT", "Notepad - TWO.TXT"}) {
        SCOPED_TRACE(title);
        auto w = window(title);
        ASSERT_TRUE(w);
        EXPECT_EQ((std::vector<int32_t>{w->x, w->y, w->w, w->h}),
                  (std::vector<int32_t>{at, at, 480, 360}));
        auto kids = children(w->hwnd);
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ((std::vector<int32_t>{kids[0].x, kids[0].y, kids[0].w, kids[0].h}),
                  (std::vector<int32_t>{0, 0, 480 - 8, 360 - 8 - 20 - 18}));
        at += 20;
    }
}

TEST_F(Notepad, TheEditFieldFollowsTheWindowMaximisedAndRestored) {
    std::string title = open("SIZE.TXT", "some text\r\n");
    auto rect = [](const wire::WindowSnap &w) {
        return std::vector<int32_t>{w.x, w.y, w.w, w.h};
    };
    choose(title, "Ma&ximize");
    ASSERT_TRUE(window(title));
    EXPECT_TRUE(window(title)->maximized);
    // The whole screen less the caption and the menu bar; the frame lies off the screen.
    EXPECT_EQ(rect(edit(title)), (std::vector<int32_t>{0, 0, 640, 480 - 20 - 18}));
    choose(title, "&Restore");
    EXPECT_FALSE(window(title)->maximized);
    EXPECT_EQ(rect(*window(title)), (std::vector<int32_t>{0, 0, 480, 360}));
    EXPECT_EQ(rect(edit(title)), (std::vector<int32_t>{0, 0, 480 - 8, 360 - 8 - 20 - 18}));
    EXPECT_EQ(editText(title), "some text\r\n");
}

struct Answer {
    const char *button;
    const char *title;  // of Notepad's window afterwards, "" when Notepad has ended
};

class NotepadAnswer : public Notepad, public ::testing::WithParamInterface<Answer> {};

TEST_P(NotepadAnswer, AMissingFileIsSaidToBeMissingAndTheAnswerDecides) {
    ASSERT_GE(run("notepad " + dir_ + "/NEW.TXT"), 32);
    waitIdle("Notepad");
    auto box = window("Notepad");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->facts.kind.get(), wire::WindowKind::MessageBox);
    EXPECT_EQ(box->facts.text.get(),
              "Cannot find the NEW.TXT file.\n\nDo you want to create a new file?");
    EXPECT_EQ(box->facts.icon.get(), "exclamation");
    EXPECT_EQ(box->facts.buttons.get(), (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
    // The question is asked over Notepad's window, titled with the name until it is answered.
    auto main = window("Notepad - NEW.TXT");
    ASSERT_TRUE(main);
    EXPECT_EQ(box->facts.owner.get(), main->hwnd);

    ASSERT_TRUE(click("Notepad", GetParam().button).ok);
    waitIdle();
    EXPECT_FALSE(window("Notepad"));
    std::string title = GetParam().title;
    if (title.empty()) {
        EXPECT_FALSE(window("Notepad - NEW.TXT"));
        auto now = snapshot();
        for (auto &w : now.windows) EXPECT_NE(w.module, "NOTEPAD") << w.title;
        for (auto &t : now.tasks) EXPECT_NE(t.module, "NOTEPAD") << "Notepad still runs";
    } else {
        EXPECT_EQ(editText(title), "");
        auto w = window(title);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->visible);
        EXPECT_TRUE(w->enabled);
        EXPECT_TRUE(w->active);
    }
    // Nothing is made on disk before the document is saved.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/NEW.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Answers, NotepadAnswer,
                         ::testing::Values(Answer{"Yes", "Notepad - NEW.TXT"},
                                           Answer{"No", "Notepad - (Untitled)"},
                                           Answer{"Cancel", ""}),
                         [](const auto &info) { return std::string(info.param.button); });

// ---- The edit field's keys ----

struct Keys {
    const char *name;
    const char *text;                // the file
    std::vector<std::string> steps;  // keys by name; "=text" types the text
    const char *after;               // the text afterwards
    wire::TextRange selection;       // and the selection
};

class NotepadKeys : public Notepad, public ::testing::WithParamInterface<Keys> {};

TEST_P(NotepadKeys, AKeyEditsTheTextAndMovesTheSelection) {
    const Keys &k = GetParam();
    std::string title = open("KEYS.TXT", k.text);
    for (const std::string &step : k.steps) {
        if (step.size() > 1 && step[0] == '=')
            typeIn(title, step.substr(1));
        else
            press(title, step);
    }
    EXPECT_EQ(editText(title), k.after);
    EXPECT_EQ(selection(title), k.selection);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotepadKeys,
    ::testing::Values(
        Keys{"TypingGoesInAtTheCaret", "abc", {"Right", "=XY"}, "aXYbc", {3, 3}},
        Keys{"EnterBreaksTheLineWithCrLf", "abcd", {"Right", "Right", "Enter"}, "ab\r\ncd", {4, 4}},
        Keys{"BackspaceJoinsLines", "ab\r\ncd", {"Down", "Home", "Backspace"}, "abcd", {2, 2}},
        Keys{"DeleteTakesTheNextCharacter", "abc", {"Delete"}, "bc", {0, 0}},
        Keys{"DeleteTakesTheSelection", "abcdef", {"Right", "Shift+Right", "Shift+Right", "Delete"},
             "adef", {1, 1}},
        Keys{"ShiftEndSelectsToTheLineEnd", "hello world\r\nmore", {"Shift+End"},
             "hello world\r\nmore", {0, 11}},
        Keys{"ShiftLeftSelectsBack", "abc", {"End", "Shift+Left", "Shift+Left"}, "abc", {1, 3}},
        Keys{"CtrlRightGoesByWords", "one two three", {"Ctrl+Right", "Ctrl+Shift+Right"},
             "one two three", {4, 8}},
        Keys{"CtrlLeftGoesByWords", "one two three", {"End", "Ctrl+Left", "Ctrl+Left"},
             "one two three", {4, 4}},
        Keys{"CtrlShiftHomeSelectsToTheStart", "ab\r\ncd", {"Ctrl+End", "Ctrl+Shift+Home"},
             "ab\r\ncd", {0, 6}},
        // Down to a shorter line ends it; the next Down keeps the column it ended at.
        Keys{"UpAndDownKeepTheColumn", "abcdef\r\nab\r\nabcdef",
             {"End", "Left", "Down", "Down", "Up"}, "abcdef\r\nab\r\nabcdef", {10, 10}},
        Keys{"TypingReplacesTheSelection", "hello world", {"Ctrl+Shift+Right", "=Hi "},
             "Hi world", {3, 3}},
        Keys{"ShiftDeleteCuts", "one two", {"Ctrl+Shift+Right", "Shift+Delete"}, "two", {0, 0}},
        Keys{"CtrlInsertCopiesAndShiftInsertPastes", "one two",
             {"Ctrl+Shift+Right", "Ctrl+Insert", "End", "Shift+Insert"}, "one twoone ", {11, 11}},
        Keys{"AltBackspaceUndoes", "abc", {"=X", "Alt+Backspace"}, "abc", {0, 0}},
        Keys{"AltBackspaceUndoesWhatWasTypedInARun", "abc", {"End", "=XYZ", "Enter", "=W", "Alt+Backspace"},
             "abc", {3, 3}},
        Keys{"AltBackspaceUndoesTheUndo", "abc", {"=X", "Alt+Backspace", "Alt+Backspace"}, "Xabc",
             {1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The menus ----

TEST_F(Notepad, TypedTextIsSavedInCrLf) {
    // Lines ended by a line feed alone are read as lines and written back with CR LF.
    std::string title = open("SAVE.TXT", "first\nsecond\n");
    press(title, "Ctrl+End");
    typeIn(title, "third\r");
    typeIn(title, "fourth");
    choose(title, "File>Save");
    EXPECT_EQ(readFile("SAVE.TXT"), "first\r\nsecond\r\nthird\r\nfourth");
    // Saved: leaving asks nothing.
    choose(title, "File>Exit");
    EXPECT_EQ(question(), "");
    EXPECT_FALSE(notepadRuns());
}

TEST_F(Notepad, CutTextIsOnTheClipboardAndAnotherNotepadPastesIt) {
    std::string one = open("ONE.TXT", "alpha beta gamma");
    press(one, "Ctrl+Right");
    press(one, "Ctrl+Shift+Right");
    choose(one, "Edit>Cut");
    EXPECT_EQ(editText(one), "alpha gamma");
    EXPECT_EQ(clipboardText(), "beta ");
    // The clipboard's owner is the field that cut.
    EXPECT_EQ(snapshot().clipOwner, edit(one).hwnd);

    std::string two = open("TWO.TXT", "[]");
    press(two, "Right");
    choose(two, "Edit>Paste");
    EXPECT_EQ(editText(two), "[beta ]");
    // Copy leaves the text; the second copy replaces the first on the clipboard.
    press(two, "Home");
    press(two, "Shift+End");
    choose(two, "Edit>Copy");
    EXPECT_EQ(editText(two), "[beta ]");
    EXPECT_EQ(clipboardText(), "[beta ]");
    choose(two, "Edit>Delete");
    EXPECT_EQ(editText(two), "");
    choose(two, "Edit>Undo");
    EXPECT_EQ(editText(two), "[beta ]");
}

TEST_F(Notepad, TheEditMenuOffersWhatCanBeDoneNow) {
    std::string title = open("MENU.TXT", "text");
    auto state = [&](uint16_t id) -> int {
        auto w = window(title);
        if (!w || !w->facts.menuBar) return -1;
        for (const auto &e : w->facts.menuBar->items)
            if (e.id == id) return e.flags & 0x0009;  // MF_GRAYED | MF_CHECKED
        return -1;
    };
    // Nothing selected, nothing to undo, nothing looked for: Undo, Cut, Copy, Delete and
    // Find Next are grey; they follow the selection and the edits as they change.
    for (uint16_t id : {20, 21, 22, 24, 31}) EXPECT_EQ(state(id), 0x0001) << id;
    EXPECT_EQ(state(23), 0);  // Paste
    EXPECT_FALSE(menu(title, "Edit>Cut").ok);
    press(title, "Shift+Right");
    for (uint16_t id : {21, 22, 24}) EXPECT_EQ(state(id), 0) << id;
    press(title, "Left");
    EXPECT_EQ(state(21), 0x0001);
    choose(title, "Edit>Select All");
    EXPECT_EQ(selection(title), (wire::TextRange{0, 4}));
    EXPECT_EQ(state(21), 0);
    typeIn(title, "new");
    EXPECT_EQ(state(20), 0);  // Undo
    EXPECT_EQ(state(27), 0);
    choose(title, "Edit>Word Wrap");
    EXPECT_EQ(state(27), 0x0008);  // checked while on
}

TEST_F(Notepad, FindSelectsTheTextAndF3FindsItAgain) {
    std::string title = open("FIND.TXT", "one Two\r\ntwo three two");
    choose(title, "Search>Find...");
    ASSERT_TRUE(window("Find"));
    typeIn("Find", "two");
    clickIn("Find", "OK");
    EXPECT_FALSE(window("Find"));
    EXPECT_EQ(selection(title), (wire::TextRange{4, 7}));  // "Two": case does not matter
    press(title, "F3");
    EXPECT_EQ(selection(title), (wire::TextRange{9, 12}));
    press(title, "F3");
    EXPECT_EQ(selection(title), (wire::TextRange{19, 22}));
    press(title, "F3");
    EXPECT_EQ(question(), "Cannot find \"two\"");
    clickIn("Notepad", "OK");
    EXPECT_EQ(selection(title), (wire::TextRange{19, 22}));
    // Matching case, backward from the selection.
    choose(title, "Search>Find...");
    typeIn("Find", "Two");
    clickIn("Find", "Match Upper/Lowercase");
    clickIn("Find", "Backward");
    clickIn("Find", "OK");
    EXPECT_EQ(selection(title), (wire::TextRange{4, 7}));
}

TEST_F(Notepad, TimeAndDateGoInAtTheCaret) {
    std::string title = open("TIME.TXT", "");
    press(title, "F5");
    std::string t = editText(title);
    // "1:05 PM 1/4/27": the time in hours and minutes, AM or PM, then the date.
    int h = 0, m = 0, mon = 0, d = 0, y = 0;
    char ampm[3] = {};
    ASSERT_EQ(std::sscanf(t.c_str(), "%d:%2d %2s %d/%d/%d", &h, &m, ampm, &mon, &d, &y), 6) << t;
    EXPECT_TRUE(h >= 1 && h <= 12 && m >= 0 && m < 60) << t;
    EXPECT_TRUE(std::string(ampm) == "AM" || std::string(ampm) == "PM") << t;
    EXPECT_EQ(selection(title).start, static_cast<int32_t>(t.size()));
}

struct ExitAnswer {
    const char *button;
    bool saved;      // the file holds the typed text
    bool goesOn;     // Notepad still runs
};

class NotepadExit : public Notepad, public ::testing::WithParamInterface<ExitAnswer> {};

TEST_P(NotepadExit, ChangedTextIsAskedAboutOnExit) {
    std::string title = open("EXIT.TXT", "old");
    typeIn(title, "new ");
    choose(title, "File>Exit");
    EXPECT_EQ(question(),
              "The text in the EXIT.TXT file has changed.\n\nDo you want to save the changes?");
    auto box = window("Notepad");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->facts.buttons.get(), (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
    EXPECT_EQ(box->facts.icon.get(), "exclamation");
    clickIn("Notepad", GetParam().button);
    EXPECT_EQ(readFile("EXIT.TXT"), GetParam().saved ? "new old" : "old");
    EXPECT_EQ(notepadRuns(), GetParam().goesOn);
    if (GetParam().goesOn) {
        EXPECT_EQ(editText(title), "new old");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, NotepadExit,
                         ::testing::Values(ExitAnswer{"Yes", true, false},
                                           ExitAnswer{"No", false, false},
                                           ExitAnswer{"Cancel", false, true}),
                         [](const auto &info) { return std::string(info.param.button); });

// Ending Windows asks about changed text as Exit does; Cancel keeps the session and the text.
TEST_F(Notepad, EndingWindowsAsksAboutChangedText) {
    std::string title = open("END.TXT", "old");
    typeIn(title, "new ");
    ASSERT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    choose("Program Manager", "File>Exit Windows...");
    clickIn("Exit Windows", "OK");
    EXPECT_EQ(question(),
              "The text in the END.TXT file has changed.\n\nDo you want to save the changes?");
    clickIn("Notepad", "Cancel");
    EXPECT_TRUE(window("Program Manager"));
    EXPECT_EQ(editText(title), "new old");
    EXPECT_EQ(readFile("END.TXT"), "old");
}

TEST_F(Notepad, AnUntitledTextIsSavedUnderTheNameAskedFor) {
    ASSERT_GE(run("notepad"), 32);
    const std::string title = "Notepad - (Untitled)";
    waitIdle(title);
    typeIn(title, "hello\r");
    choose(title, "File>New");
    EXPECT_EQ(question(),
              "The text in the [Untitled] file has changed.\n\nDo you want to save the changes?");
    // Yes asks for a name first; a name without an extension is given .TXT.
    clickIn("Notepad", "Yes");
    ASSERT_TRUE(window("File Save As"));
    typeIn("File Save As", dir_ + "/FRESH");
    clickIn("File Save As", "OK");
    EXPECT_FALSE(window("File Save As"));
    EXPECT_EQ(readFile("FRESH.TXT"), "hello\r\n");
    // Then New: an empty untitled text.
    EXPECT_TRUE(window(title));
    EXPECT_EQ(editText(title), "");
    // Open takes the file back; a name that is not there is said to be missing.
    choose(title, "File>Open...");
    typeIn("File Open", dir_ + "/NOSUCH.TXT");
    clickIn("File Open", "OK");
    EXPECT_NE(question().find("Cannot find the " + dir_ + "/NOSUCH.TXT file."), std::string::npos)
        << question();
    clickIn("Notepad", "OK");
    ASSERT_TRUE(window("File Open"));
    clickIn("File Open", "Cancel");
    choose(title, "File>Open...");
    typeIn("File Open", dir_ + "/FRESH.TXT");
    clickIn("File Open", "OK");
    EXPECT_EQ(editText("Notepad - FRESH.TXT"), "hello\r\n");
    // Save As over a file that is there asks first.
    writeFile("OTHER.TXT", "keep");
    choose("Notepad - FRESH.TXT", "File>Save As...");
    typeIn("File Save As", dir_ + "/OTHER.TXT");
    clickIn("File Save As", "OK");
    EXPECT_EQ(question(), "Replace existing " + dir_ + "/OTHER.TXT?");
    clickIn("Notepad", "No");
    EXPECT_EQ(readFile("OTHER.TXT"), "keep");
    clickIn("File Save As", "Cancel");
    EXPECT_TRUE(window("Notepad - FRESH.TXT"));
}

// File Open lists a directory's files that match the name's pattern, its directories and the
// drives; a directory given as the name is listed in turn, and a file's name opens it.
TEST_F(Notepad, FileOpenListsADirectoryAndOpensAFileOfIt) {
    writeFile("A.TXT", "a");
    writeFile("B.TXT", "b");
    writeFile("C.DOC", "c");
    std::filesystem::create_directory(dir_ + "/SUB");
    writeFile("SUB/D.TXT", "d\r\n");
    ASSERT_GE(run("notepad"), 32);
    waitIdle("Notepad - (Untitled)");
    choose("Notepad - (Untitled)", "File>Open...");
    auto control = [&](int id) {
        auto box = window("File Open");
        EXPECT_TRUE(box);
        if (box)
            for (auto &c : children(box->hwnd))
                if (c.id == id) return c;
        return wire::WindowSnap{};
    };
    auto items = [&] {
        auto list = control(102);
        return list.facts.items ? list.facts.items->texts : std::vector<std::string>{};
    };
    EXPECT_EQ(control(100).title, "*.TXT");
    // The session directory is D:, the Windows directory.
    typeIn("File Open", "D:\\*.TXT");
    clickIn("File Open", "OK");
    EXPECT_EQ(control(101).title, "d:\\");
    EXPECT_EQ(control(100).title, "*.TXT");
    auto listed = items();
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 3),
              (std::vector<std::string>{"[-c-]", "[-d-]", "[-s-]"}));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "[sub]"), listed.end());
    EXPECT_EQ(std::vector<std::string>(listed.end() - 2, listed.end()),
              (std::vector<std::string>{"a.txt", "b.txt"}));
    typeIn("File Open", "sub");
    clickIn("File Open", "OK");
    EXPECT_EQ(control(101).title, "d:\\sub");
    EXPECT_EQ(items(), (std::vector<std::string>{"[-c-]", "[-d-]", "[-s-]", "[..]", "d.txt"}));
    typeIn("File Open", "d");
    clickIn("File Open", "OK");
    EXPECT_FALSE(window("File Open"));
    EXPECT_EQ(editText("Notepad - D.TXT"), "d\r\n");
}

// A save that cannot be made says so, and the text that was to be saved is not lost: Exit does
// not go on.
TEST_F(Notepad, ASaveThatFailsLosesNothing) {
    ASSERT_GE(run("notepad"), 32);
    const std::string title = "Notepad - (Untitled)";
    waitIdle(title);
    typeIn(title, "keep me");
    choose(title, "File>Exit");
    clickIn("Notepad", "Yes");
    ASSERT_TRUE(window("File Save As"));
    const std::string bad = dir_ + "/NODIR/X.TXT";
    typeIn("File Save As", bad);
    clickIn("File Save As", "OK");
    EXPECT_EQ(question(), "Cannot create the " + bad +
                              " file.\n\nMake sure that the path and file name are correct.");
    clickIn("Notepad", "OK");
    EXPECT_TRUE(notepadRuns());
    EXPECT_EQ(editText(title), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/NODIR"));
}

TEST_F(Notepad, AFileLargerThanTheEditFieldTakesIsRefused) {
    writeFile("BIG.TXT", std::string(30001, 'x'));
    ASSERT_GE(run("notepad " + dir_ + "/BIG.TXT"), 32);
    waitIdle();
    EXPECT_EQ(question(), "The file is too large for Notepad.\n\nUse another editor to edit the file.");
    clickIn("Notepad", "OK");
    EXPECT_EQ(editText("Notepad - (Untitled)"), "");
    // A file of the limit exactly is taken, its line feeds made CR LF within it.
    writeFile("FULL.TXT", std::string(29998, 'y') + "\n");
    std::string title = "Notepad - (Untitled)";
    choose(title, "File>Open...");
    typeIn("File Open", dir_ + "/FULL.TXT");
    clickIn("File Open", "OK");
    EXPECT_EQ(editText("Notepad - FULL.TXT").size(), 30000u);
    writeFile("OVER.TXT", std::string(29999, 'y') + "\n");
    choose("Notepad - FULL.TXT", "File>Open...");
    typeIn("File Open", dir_ + "/OVER.TXT");
    clickIn("File Open", "OK");
    EXPECT_EQ(question(), "The file is too large for Notepad.\n\nUse another editor to edit the file.");
    clickIn("Notepad", "OK");
    EXPECT_TRUE(window("Notepad - FULL.TXT"));
}

TEST_F(Notepad, WordWrapBreaksLongLinesAtTheWindowsWidth) {
    std::string line;
    for (int i = 0; i < 20; ++i) line += "word" + std::to_string(i) + " ";
    std::string title = open("WRAP.TXT", line + "\r\nend");
    EXPECT_EQ(edit(title).facts.lines.get(), 2);
    EXPECT_FALSE(edit(title).facts.lineStarts);
    choose(title, "Edit>Word Wrap");
    auto e = edit(title);
    EXPECT_EQ(e.title, line + "\r\nend");  // the text itself is unchanged
    ASSERT_TRUE(e.facts.lineStarts);
    const auto &starts = *e.facts.lineStarts;
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(e.facts.lines.get(), static_cast<int32_t>(starts.size()));
    // Each soft break is at the start of a word, and the last line is "end".
    for (size_t i = 1; i + 1 < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line.substr(static_cast<size_t>(starts[i]), 4), "word");
        EXPECT_EQ(line[static_cast<size_t>(starts[i]) - 1], ' ');
    }
    EXPECT_EQ(starts.back(), static_cast<int32_t>(line.size() + 2));
    // Off again: one line of text a line.
    choose(title, "Edit>Word Wrap");
    EXPECT_EQ(edit(title).facts.lines.get(), 2);
}

// Without word wrap a line longer than the window scrolls sideways to keep the caret in view,
// and back as the caret goes back.
TEST_F(Notepad, ALongLineScrollsSidewaysWithTheCaret) {
    std::string title = open("LONG.TXT", "");
    // The field is 472 wide; its text has 472 - 17 (the scroll bar) - 3 of it.
    const int width = 472 - 17 - 3;
    typeIn(title, std::string(100, 'm'));  // 11 pixels each in the system font
    auto scrolled = [&] { return edit(title).facts.textScroll.get(); };
    EXPECT_GT(scrolled(), 1100 - width);
    EXPECT_LE(scrolled(), 1100);
    press(title, "Home");
    EXPECT_EQ(scrolled(), 0);
    press(title, "End");
    EXPECT_GT(scrolled(), 1100 - width);
    // Word wrap has nothing to scroll.
    choose(title, "Edit>Word Wrap");
    EXPECT_FALSE(edit(title).facts.textScroll);
}

TEST_F(Notepad, AboutNotepadIsADialogThatOkCloses) {
    std::string title = open("ABOUT.TXT", "");
    choose(title, "Help>About Notepad...");
    ASSERT_TRUE(window("About Notepad"));
    clickIn("About Notepad", "OK");
    EXPECT_FALSE(window("About Notepad"));
    EXPECT_TRUE(window(title)->enabled);
}

}  // namespace
