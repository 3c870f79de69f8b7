// What the library's controls hold, tested without a session: an edit control's text and
// selection (CR LF line ends, the limit, the undo), a list's items and selection, dialog
// templates as the resource compiler writes them, and the base units of the dialog fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "edit_text.h"
#include "font_units.h"
#include "list_model.h"

namespace {

using w16::EditText;
using w16::ListModel;

// true makes a field of several lines; with false, set() keeps only the first line.
EditText multiLine(const std::string &text) {
    EditText e(true);
    e.set(text);
    return e;
}

// ---- EditText ----

TEST(EditText, LinesEndInCrLf) {
    // Offsets count both characters of a line end: "one" starts at 0, "two" at 5, the empty line
    // at 10 and "four" at 12.
    EditText e = multiLine("one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(e.lineCount(), 4u);
    EXPECT_EQ(e.lineStart(1), 5u);
    EXPECT_EQ(e.lineStart(3), 12u);
    // A line number past the last gives the end of the text.
    EXPECT_EQ(e.lineStart(9), e.text().size());
    EXPECT_EQ(e.lineLength(2), 0u);
    EXPECT_EQ(e.line(3), "four");
    // The CR of a line end belongs to its line; the character after the LF to the next.
    EXPECT_EQ(e.lineOf(3), 0u);
    EXPECT_EQ(e.lineOf(4), 0u);
    EXPECT_EQ(e.lineOf(5), 1u);
    // An offset past the end belongs to the last line.
    EXPECT_EQ(e.lineOf(100), 3u);
    // Even an empty text has one line, and a line end at the very end opens another, empty one.
    EXPECT_EQ(multiLine("").lineCount(), 1u);
    EXPECT_EQ(multiLine("a\r\n").lineCount(), 2u);
}

TEST(EditText, ALineEndIsOneCharacterToTheCaretAndToDeleting) {
    EditText e = multiLine("ab\r\ncd");
    e.select(2, 2);
    // From 2, before the CR, to 4, after the LF; the caret must not stop at 3 between them.
    e.moveChar(1, false);
    EXPECT_EQ(e.caret(), 4u);
    e.moveChar(-1, false);
    EXPECT_EQ(e.caret(), 2u);
    // true deletes forward and false backward; either way both characters of the line end go at
    // once.
    EXPECT_TRUE(e.erase(true));
    EXPECT_EQ(e.text(), "abcd");
    e = multiLine("ab\r\ncd");
    e.select(4, 4);
    EXPECT_TRUE(e.erase(false));
    EXPECT_EQ(e.text(), "abcd");
    EXPECT_EQ(e.caret(), 2u);
    e.select(0, 0);
    // Nothing lies before the caret, and the false tells the caller that the text is unchanged.
    EXPECT_FALSE(e.erase(false));
}

TEST(EditText, UpAndDownKeepTheColumnOrEndAShorterLine) {
    // The lines start at 0, 8 and 12, so the caret at 5 is in column 5 of the first one.
    EditText e = multiLine("abcdef\r\nab\r\nabcdef");
    e.select(5, 5);
    e.moveLine(1, false);
    EXPECT_EQ(e.caret(), 10u);  // the end of "ab"
    e.moveLine(1, false);
    EXPECT_EQ(e.caret(), 14u);  // column 2 of the last line: the column of the line it left
    // Going further than there are lines stops at the last one, and the column stays.
    e.moveLine(5, true);
    EXPECT_EQ(e.caret(), 14u);
    // true extends the selection: the caret goes up to column 2 of the first line while the anchor
    // stays at 14.
    e.moveLine(-10, true);
    EXPECT_EQ(e.caret(), 2u);
    EXPECT_EQ(e.start(), 2u);
    EXPECT_EQ(e.end(), 14u);
}

TEST(EditText, WithoutShiftAnArrowCollapsesTheSelection) {
    EditText e(false);
    e.set("hello");
    e.select(1, 4);
    // The caret goes to the near end of the selection, 1, and not one character on from where it
    // was. To the right it goes to 4 in the same way.
    e.moveChar(-1, false);
    EXPECT_EQ(e.start(), 1u);
    EXPECT_EQ(e.end(), 1u);
    e.select(1, 4);
    e.moveChar(1, false);
    EXPECT_EQ(e.caret(), 4u);
    EXPECT_EQ(e.anchor(), 4u);
}

TEST(EditText, ReplacingKeepsToTheLimit) {
    EditText e(true);
    e.setLimit(6);
    e.set("abcd");
    e.select(4, 4);
    // Only two of the six places are free. False means that something was cut, even though a part
    // went in.
    EXPECT_FALSE(e.replace("xyz"));  // cut to "xy", and the parent is to hear of it
    EXPECT_EQ(e.text(), "abcdxy");
    EXPECT_FALSE(e.replace("q"));
    EXPECT_EQ(e.text(), "abcdxy");
    // Replacing a selection frees its room first.
    e.select(0, 2);
    // Taking out "ab" leaves four characters, so both new ones fit and nothing is cut.
    EXPECT_TRUE(e.replace("12"));
    EXPECT_EQ(e.text(), "12cdxy");
    // A line end that would not fit whole is not split.
    e.set("abcde");
    e.select(5, 5);
    // One place is free, enough for the CR alone, so neither character is put in.
    EXPECT_FALSE(e.replace("\r\n"));
    EXPECT_EQ(e.text(), "abcde");
    // The limit is on what is put in, not on text that is set.
    e.set("longer than six");
    EXPECT_EQ(e.text(), "longer than six");
}

TEST(EditText, ASingleLineFieldKeepsOneLine) {
    EditText e(false);
    e.set("first\r\nsecond");
    EXPECT_EQ(e.text(), "first");
    e.select(5, 5);
    // What follows the line end is dropped without a false, unlike text cut by the limit.
    EXPECT_TRUE(e.replace(" and\r\nmore"));
    EXPECT_EQ(e.text(), "first and");
}

TEST(EditText, UndoTakesBackTheLastChangeAndUndoesItself) {
    EditText e(false);
    e.set("Hello");
    EXPECT_FALSE(e.canUndo());
    EXPECT_FALSE(e.modified());
    e.select(1, 3);
    e.replace("EY");
    EXPECT_TRUE(e.modified());
    // Undo brings back the selection along with the text, and a second undo swaps in the changed
    // text again: "Hello", "HEYlo".
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "Hello");
    EXPECT_EQ(e.start(), 1u);
    EXPECT_EQ(e.end(), 3u);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "HEYlo");
    e.emptyUndo();
    EXPECT_FALSE(e.undo());
}

TEST(EditText, CharactersTypedInARunAreUndoneTogether) {
    EditText e = multiLine("ab");
    e.select(2, 2);
    for (const char *c : {"c", "d", "\r\n", "e"}) e.replace(c, true);
    EXPECT_EQ(e.text(), "abcd\r\ne");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "ab");
    EXPECT_EQ(e.caret(), 2u);
    // A paste, a move of the caret or a deletion ends the run.
    e = multiLine("ab");
    e.select(2, 2);
    e.replace("c", true);
    e.replace("PASTED");
    e.replace("d", true);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abcPASTED");
    e = multiLine("ab");
    e.select(2, 2);
    e.replace("c", true);
    e.moveChar(-1, false);
    e.moveChar(1, false);
    e.replace("d", true);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abc");
    e.replace("x", true);
    e.erase(false);
    e.replace("y", true);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abc");  // the y alone: the run began after the Backspace
}

// Every character 10 pixels wide: what a line holds is plain to count.
int tenPixels(unsigned char) { return 10; }

EditText wrapped(const std::string &text, int width) {
    EditText e(true);
    e.set(text);
    e.setWrap(width, tenPixels, 80);
    return e;
}

TEST(EditText, WordsWrapBeforeTheWordThatWouldPassTheWidth) {
    struct Case {
        const char *text;
        int width;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {"one two three", 130, {0}},          // 13 characters fit in 130 pixels
        {"one two three", 120, {0, 8}},       // "three" goes down, the blank stays behind
        {"one two   three", 80, {0, 10}},     // blanks may run past the edge
        {"abcdefghij", 40, {0, 4, 8}},        // a word wider than the line breaks at the edge
        {"ab cd\r\nef gh ij", 50, {0, 7, 13}},  // hard breaks begin lines of their own
        {"a\tb", 50, {0, 2}},                // a tab reaches the stop at 80
        {"one two", 0, {0}},                  // no width: no wrapping
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EditText e = wrapped(c.text, c.width);
        EXPECT_EQ(e.lineStarts(), c.starts);
    }
    // A single-line field never wraps.
    EditText single(false);
    single.set("one two three");
    single.setWrap(20, tenPixels, 80);
    EXPECT_EQ(single.lineCount(), 1u);
}

TEST(EditText, AWrappedLineIsALineToTheLineCallsAndToTheCaret) {
    EditText e = wrapped("one two three\r\nfour", 80);  // "one two " / "three" / "four"
    ASSERT_EQ(e.lineStarts(), (std::vector<size_t>{0, 8, 15}));
    EXPECT_EQ(e.lineLength(0), 8u);  // up to the next line's start: no CR LF to leave out
    EXPECT_EQ(e.lineLength(1), 5u);
    EXPECT_EQ(e.line(1), "three");
    EXPECT_EQ(e.lineOf(8), 1u);  // the place at a soft break is the next line's
    // End stops before the blank the line breaks after; Down keeps the column.
    e.select(2, 2);
    e.endOfLine(false);
    EXPECT_EQ(e.caret(), 7u);
    e.select(2, 2);
    e.moveLine(1, false);
    EXPECT_EQ(e.caret(), 10u);
    e.moveLine(1, false);
    EXPECT_EQ(e.caret(), 17u);
    // Typing lays the text out anew.
    e.select(0, 0);
    e.replace("zero ");
    EXPECT_EQ(e.lineStarts(), (std::vector<size_t>{0, 9, 13, 20}));
    EXPECT_EQ(e.withSoftBreaks(), "zero one \r\r\ntwo \r\r\nthree\r\nfour");
}

TEST(EditText, CtrlArrowsGoFromWordToWord) {
    struct Case {
        size_t from;
        int by;
        size_t to;
    };
    // "one  two\r\n  three": words at 0, 5 and 12; line ends at 8.
    const Case cases[] = {
        {0, 1, 5},  {2, 1, 5},   {5, 1, 8},   {8, 1, 10},  {10, 1, 12}, {12, 1, 17},
        {17, 1, 17}, {17, -1, 12}, {12, -1, 10}, {10, -1, 8}, {8, -1, 5},  {6, -1, 5},
        {5, -1, 0}, {3, -1, 0},  {0, -1, 0},  {0, 2, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.by));
        EditText e = multiLine("one  two\r\n  three");
        e.select(c.from, c.from);
        e.moveWord(c.by, false);
        EXPECT_EQ(e.caret(), c.to);
        EXPECT_EQ(e.anchor(), c.to);
    }
    EditText e = multiLine("one two");
    e.moveWord(1, true);
    EXPECT_EQ(e.start(), 0u);
    EXPECT_EQ(e.end(), 4u);
}

TEST(EditText, AClickFallsOnTheNearestPlaceAndADoubleClickTakesAWord) {
    EditText e = wrapped("one two three\r\nfour", 80);  // lines at 0, 8 and 15
    EXPECT_EQ(e.positionAt(0, 0), 0u);
    EXPECT_EQ(e.positionAt(0, 4), 0u);    // the left half of the first character
    EXPECT_EQ(e.positionAt(0, 5), 1u);    // its right half
    EXPECT_EQ(e.positionAt(0, 500), 7u);  // past the end: before the blank it breaks after
    EXPECT_EQ(e.positionAt(1, 500), 13u);
    EXPECT_EQ(e.positionAt(2, 15), 17u);
    EXPECT_EQ(e.positionAt(9, 0), 15u);  // below the last line: the last line
    struct Case {
        size_t at;
        size_t start, end;
    };
    const Case words[] = {{1, 0, 3}, {3, 3, 4}, {9, 8, 13}, {13, 8, 13}, {15, 15, 19}, {19, 15, 19}};
    for (const Case &c : words) {
        SCOPED_TRACE(c.at);
        e.selectWord(c.at);
        EXPECT_EQ(e.start(), c.start);
        EXPECT_EQ(e.end(), c.end);
    }
    EXPECT_EQ(e.xOf(10), 20);  // two characters into "three"
    EXPECT_EQ(e.xOf(15), 0);
    EditText tabbed = wrapped("a\tb", 0);
    EXPECT_EQ(tabbed.xOf(2), 80);  // the tab reaches its stop
    EditText empty = multiLine("a\r\n\r\nb");
    empty.selectWord(3);  // an empty line: nothing
    EXPECT_EQ(empty.start(), 3u);
    EXPECT_EQ(empty.end(), 3u);
}

// ---- ListModel ----

std::vector<std::string> items(const ListModel &l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.count(); ++i) v.push_back(l.text(i));
    return v;
}

// add() returns the index where the item landed. "APPLE" equals "apple" without regard to case, so
// it goes behind it, at 1.
TEST(ListModel, ASortedListSortsWithoutRegardToCaseAndPutsEqualItemsAfter) {
    ListModel l(true);
    EXPECT_EQ(l.add("Pear"), 0);
    EXPECT_EQ(l.add("apple"), 0);
    EXPECT_EQ(l.add("Banana"), 1);
    EXPECT_EQ(l.add("APPLE"), 1);
    EXPECT_EQ(l.insert(0, "zz"), 0);  // inserting does not sort
    EXPECT_EQ(items(l), (std::vector<std::string>{"zz", "apple", "APPLE", "Banana", "Pear"}));
    // An index beyond the end is refused, while -1 appends: five items are there, so the new one
    // gets 5.
    EXPECT_EQ(l.insert(9, "x"), ListModel::kErr);
    EXPECT_EQ(l.insert(-1, "end"), 5);
}

TEST(ListModel, TheSelectionStaysWithItsItemAsOthersComeAndGo) {
    ListModel l;
    for (auto s : {"a", "b", "c", "d"}) l.add(s);
    EXPECT_EQ(l.setCurrent(2), 2);
    // Current item and top are kept as indexes, so each insertion or removal before them has to
    // move them by one.
    l.setTop(2);
    l.insert(0, "new");
    EXPECT_EQ(l.current(), 3);
    EXPECT_EQ(l.top(), 3);
    // remove() returns how many items are left, not an index.
    EXPECT_EQ(l.remove(1), 4);
    EXPECT_EQ(l.current(), 2);
    EXPECT_EQ(l.text(l.current()), "c");
    // This removes the selected item "c" itself; the selection is cleared and does not pass to a
    // neighbour.
    EXPECT_EQ(l.remove(2), 3);
    EXPECT_EQ(l.current(), ListModel::kErr);
    // Three items are left, so 3 is one past the last index.
    EXPECT_EQ(l.remove(3), ListModel::kErr);
}

// Matches the start of an item without regard to case. The search begins after the given index, so
// -1 begins at the first item; from 2 it passes "Carol" and comes round to "Bob" at 0. A text
// longer than the item does not match, and an empty one matches the first item.
TEST(ListModel, FindGoesOnFromAnItemAndRoundToTheStart) {
    ListModel l;
    for (auto s : {"Bob", "alice", "bill", "Carol"}) l.add(s);
    EXPECT_EQ(l.find(-1, "b"), 0);
    EXPECT_EQ(l.find(0, "B"), 2);
    EXPECT_EQ(l.find(2, "b"), 0);
    EXPECT_EQ(l.find(-1, "AL"), 1);
    EXPECT_EQ(l.find(-1, "alicex"), ListModel::kErr);
    EXPECT_EQ(l.find(-1, ""), 0);
    EXPECT_EQ(ListModel().find(-1, "a"), ListModel::kErr);
}

TEST(ListModel, SingleAndMultipleSelectionAnswerAsWindowsDoes) {
    ListModel single;
    for (auto s : {"a", "b", "c"}) single.add(s);
    EXPECT_EQ(single.setSelected(1, true), ListModel::kErr);
    EXPECT_EQ(single.selectRange(0, 2, true), ListModel::kErr);
    EXPECT_EQ(single.setCurrent(-1), ListModel::kErr);  // clears, and says LB_ERR
    EXPECT_EQ(single.current(), ListModel::kErr);
    EXPECT_EQ(single.setCurrent(1), 1);
    // An index out of range is refused but still clears the selection that was on 1.
    EXPECT_EQ(single.setCurrent(7), ListModel::kErr);
    EXPECT_EQ(single.current(), ListModel::kErr);

    ListModel multi(false, true);
    for (auto s : {"a", "b", "c", "d"}) multi.add(s);
    EXPECT_EQ(multi.setCurrent(1), ListModel::kErr);
    // The ends may come in either order; 3 to 1 selects 1, 2 and 3.
    EXPECT_EQ(multi.selectRange(3, 1, true), 0);
    EXPECT_EQ(multi.selection(), (std::vector<int>{1, 2, 3}));
    // -1 stands for all items at once.
    EXPECT_EQ(multi.setSelected(-1, false), 0);
    EXPECT_TRUE(multi.selection().empty());
    EXPECT_EQ(multi.setSelected(9, true), ListModel::kErr);
}

TEST(ListModel, ShowingAnItemMovesTheTopAsLittleAsItCan) {
    ListModel l;
    for (int i = 0; i < 20; ++i) l.add(std::to_string(i));
    // Five rows fit, so item 12 becomes the last one shown with the top at 12 - 5 + 1 = 8. Item 10
    // is then in view and moves nothing, while 3 lies above and becomes the top.
    l.show(12, 5);
    EXPECT_EQ(l.top(), 8);
    l.show(10, 5);
    EXPECT_EQ(l.top(), 8);
    l.show(3, 5);
    EXPECT_EQ(l.top(), 3);
}

// ---- Base units ----

TEST(FontUnits, TheFontsOfWindows3AtVga) {
    struct Case {
        const char *face;
        int points;
        w16::BaseUnits want;
    };
    const Case cases[] = {
        {"Helv", 8, {6, 13}},  // RelayHub's dialogs are laid out on it
        {"helv", 8, {6, 13}},
        {"Helv", 10, {7, 16}},
        {"Helv", 9, {6, 13}},  // the nearer size; a tie goes to the smaller
        {"Tms Rmn", 10, {6, 16}},
        {"Courier", 10, {8, 13}},
        {"System", 10, {8, 16}},
        {"MS Sans Serif", 8, {6, 13}},  // a face Windows 3.0 does not have: Helv's metrics
    };
    for (const Case &c : cases)
        EXPECT_EQ(w16::fontBaseUnits(c.face, c.points), c.want) << c.face << " " << c.points;
    // The same units as "System" at 10 points in the table above.
    EXPECT_EQ(w16::systemBaseUnits(), (w16::BaseUnits{8, 16}));
}

// ---- Dialog templates ----

// A template as llvm-windres-14 writes one, built word by word.
class TemplateBytes {
  public:
    TemplateBytes &word(uint16_t w) {
        // Low byte first, whatever the byte order of the machine the test runs on.
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
        return *this;
    }
    TemplateBytes &dword(uint32_t d) { return word(static_cast<uint16_t>(d)).word(static_cast<uint16_t>(d >> 16)); }
    TemplateBytes &text(const std::string &s) {
        // Each character takes a whole word. The cast keeps a char above 0x7F from being widened
        // with its sign, which would make the high byte 0xFF.
        for (char c : s) word(static_cast<uint8_t>(c));
        return word(0);
    }
    // Each item of a template starts on a multiple of 4 bytes, so this comes before every item.
    TemplateBytes &align() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    std::vector<uint8_t> b;
};

TEST(DialogTemplate, MenuClassFontAndItems) {
    TemplateBytes t;
    // Style, extended style, number of items, then x, y, width and height. The 0x40 in the style
    // is DS_SETFONT; because of it a point size and a face follow the caption.
    t.dword(0x80C80040).dword(0).word(2).word(10).word(20).word(100).word(50);
    // 0xFFFF says that a number follows in place of a text, so the menu reads back as "#300".
    t.word(0xFFFF).word(300).text("MyClass").text("Caption").word(8).text("Helv");
    t.align().dword(0x50010001).dword(0).word(1).word(2).word(40).word(14).word(1);
    // The class is given as a number too: 0x0085 is the combo box. The last word is the length of
    // the creation data, none here.
    t.word(0xFFFF).word(0x0085).text("").word(0);
    t.align().dword(0x50000000).dword(0).word(5).word(6).word(7).word(8).word(9);
    // The other way round from the first item: the class is a text and the title a number, read
    // back as "#7".
    t.text("Custom").word(0xFFFF).word(7).word(0);
    std::string error;
    auto tpl = w16::parseTemplate(t.b, &error);
    ASSERT_TRUE(tpl) << error;
    EXPECT_EQ(tpl->menu.text(), "#300");
    EXPECT_EQ(tpl->className.text(), "MyClass");
    EXPECT_EQ(tpl->caption, "Caption");
    EXPECT_EQ(tpl->pointSize, 8);
    EXPECT_EQ(tpl->face, "Helv");
    ASSERT_EQ(tpl->items.size(), 2u);
    EXPECT_EQ(tpl->items[0].className, "COMBOBOX");
    EXPECT_EQ(tpl->items[1].className, "Custom");
    EXPECT_EQ(tpl->items[1].title.text(), "#7");
    EXPECT_EQ(tpl->items[1].id, 9);
}

TEST(DialogTemplate, CutShortSaysWhere) {
    TemplateBytes t;
    // The header announces one item, but the bytes end after the caption, at 26. Without 0x40 in
    // the style no font is expected, so the item is what is found missing.
    t.dword(0x80C80000).dword(0).word(1).word(0).word(0).word(10).word(10).word(0).word(0).text("x");
    std::string error;
    EXPECT_FALSE(w16::parseTemplate(t.b, &error));
    EXPECT_EQ(error, "the template ends at byte " + std::to_string(t.b.size()) + ", inside item 1 of 1");
}

}  // namespace
