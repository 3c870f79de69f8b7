// The DOS machine's text screen on its own: the teletype's control characters, attributes kept
// through writes and scrolls, the BIOS writes with a count, and the scroll windows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "text_screen.h"

namespace {

using dos::Cell;
using dos::ScreenState;
using dos::TextScreen;
using dos::Window;

struct Fresh {
    ScreenState state{};
    TextScreen screen{state};
    Fresh() { screen.clear(); }
};

// A row's characters from `column` on, `length` of them.
std::string cells(const TextScreen &s, int row, int column, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(s.at(row, column + i).character);
    return out;
}

TEST(TextScreen, ControlCharactersMoveTheCursorAsDosConsoleOutputDoes) {
    struct Case {
        const char *name;
        int row, column;  // where the cursor starts
        std::string bytes;
        int endRow, endColumn;
        int checkRow;        // a row that must read...
        std::string line;    // ...this (trailing blanks dropped)
    };
    const Case cases[] = {
        {"plain", 0, 0, "AB", 0, 2, 0, "AB"},
        {"CR to column 0, then over", 0, 0, "AB\rC", 0, 1, 0, "CB"},
        {"LF a row down, same column", 0, 0, "AB\nC", 1, 3, 1, "  C"},
        {"CR LF", 3, 5, "x\r\ny", 4, 1, 4, "y"},
        {"BS back, nothing erased", 0, 0, "ABC\b\bx", 0, 2, 0, "AxC"},
        {"BS stops at column 0", 2, 1, "\b\b\bz", 2, 1, 2, "z"},
        {"BEL changes nothing", 0, 0, "A\aB", 0, 2, 0, "AB"},
        {"TAB to the next multiple of 8", 0, 0, "A\tB", 0, 9, 0, "A       B"},
        {"TAB at a multiple of 8 goes a whole stop", 0, 8, "\tC", 0, 17, 0,
         std::string(16, ' ') + "C"},
        {"TAB blanks what it passes", 0, 0, "ABCDEFG\rx\ty", 0, 9, 0, "x       y"},
        {"TAB past the last stop wraps", 0, 77, "\tD", 1, 1, 1, "D"},
        {"last column wraps to the next row", 0, 79, "XY", 1, 1, 1, "Y"},
        {"LF on the bottom row scrolls", 24, 0, "A\nB", 24, 2, 23, "A"},
        {"wrap on the bottom row scrolls", 24, 78, "WXY", 24, 1, 24, "Y"},
        {"a cursor off the screen comes back to its edge", 30, 90, "Q", 24, 0, 23,
         std::string(79, ' ') + "Q"},
    };
    for (const Case &c : cases) {
        Fresh f;
        f.screen.setCursor(c.row, c.column);
        f.screen.write(c.bytes);
        EXPECT_EQ(f.screen.cursorRow(), c.endRow) << c.name;
        EXPECT_EQ(f.screen.cursorColumn(), c.endColumn) << c.name;
        EXPECT_EQ(f.screen.text().lines[c.checkRow], c.line) << c.name;
    }
}

TEST(TextScreen, TheBiosTeletypeWritesTabAsACharacter) {
    Fresh f;
    f.screen.teletype('\t');
    f.screen.teletype('x');
    EXPECT_EQ(cells(f.screen, 0, 0, 2), "\tx");
    EXPECT_EQ(f.screen.cursorColumn(), 2);
}

TEST(TextScreen, TeletypeKeepsAttributesAndScrollsInTheAttributeUnderTheCursor) {
    Fresh f;
    // The top row red on blue, the bottom row yellow on blue, blinking.
    f.screen.writeCells('.', 0x14, dos::kScreenColumns);
    f.screen.setCursor(24, 0);
    f.screen.writeCells('-', 0x9E, dos::kScreenColumns);
    f.screen.write("hi\r\n");
    // The bottom row went up with its attributes, and the row that came in is blank in them.
    EXPECT_EQ(f.screen.text().lines[23], "hi" + std::string(78, '-'));
    EXPECT_EQ(f.screen.at(23, 0).attribute, 0x9E);
    EXPECT_EQ(f.screen.text().lines[24], "");
    for (int column : {0, 40, 79}) EXPECT_EQ(f.screen.at(24, column).attribute, 0x9E) << column;
    // The top row went off the screen; the one below it, blank in the normal attribute, is first.
    EXPECT_EQ(f.screen.text().lines[0], "");
    EXPECT_EQ(f.screen.at(0, 0).attribute, dos::kNormalAttribute);
}

TEST(TextScreen, WritesWithACountRunAcrossRowsStopAtTheEndAndLeaveTheCursor) {
    Fresh f;
    f.screen.setCursor(0, 78);
    f.screen.writeCells('*', 0x4E, 4);
    EXPECT_EQ(cells(f.screen, 0, 78, 2), "**");
    EXPECT_EQ(cells(f.screen, 1, 0, 3), "** ");
    EXPECT_EQ(f.screen.at(1, 1).attribute, 0x4E);
    EXPECT_EQ(f.screen.at(1, 2).attribute, dos::kNormalAttribute);
    EXPECT_EQ(f.screen.cursorRow(), 0);
    EXPECT_EQ(f.screen.cursorColumn(), 78);

    f.screen.writeCharacters('\n', 3);  // a control character is a character here
    EXPECT_EQ(cells(f.screen, 0, 78, 2), "\n\n");
    EXPECT_EQ(cells(f.screen, 1, 0, 2), "\n*");
    EXPECT_EQ(f.screen.at(0, 78).attribute, 0x4E);  // the attribute stays

    f.screen.setCursor(24, 77);
    f.screen.writeCells('E', 0x70, 2000);
    EXPECT_EQ(cells(f.screen, 24, 77, 3), "EEE");
    EXPECT_EQ(f.screen.text().lines[0].substr(78), "\n\n");  // nothing wrapped round

    f.screen.setCursor(25, 0);  // off the screen: nothing to write on
    f.screen.writeCells('Z', 0x70, 5);
    for (int row = 0; row < dos::kScreenRows; ++row)
        EXPECT_EQ(f.screen.text().lines[row].find('Z'), std::string::npos) << row;
}

TEST(TextScreen, ScrollsMoveOnlyTheirWindow) {
    struct Case {
        const char *name;
        bool up;
        Window window;
        int lines;
        std::array<std::string, 6> rows;  // rows 0 to 5 after, columns 0 to 5
    };
    // Before: row r holds "rrrrrr" (digit r) in columns 0 to 5.
    const Case cases[] = {
        {"up one", true, {1, 1, 3, 3}, 1, {"000000", "122211", "233322", "3   33", "444444", "555555"}},
        {"down one", false, {1, 1, 3, 3}, 1, {"000000", "1   11", "211122", "322233", "444444", "555555"}},
        {"up two", true, {0, 0, 2, 5}, 2, {"222222", "      ", "      ", "333333", "444444", "555555"}},
        {"0 lines blanks the window", true, {1, 2, 2, 3}, 0, {"000000", "11  11", "22  22", "333333", "444444", "555555"}},
        {"more lines than rows blank it", false, {1, 2, 2, 3}, 9, {"000000", "11  11", "22  22", "333333", "444444", "555555"}},
        {"corners past the edge are the edge", true, {4, 0, 200, 200}, 1, {"000000", "111111", "222222", "333333", "555555", "666666"}},
        {"an empty window changes nothing", true, {3, 4, 2, 5}, 1, {"000000", "111111", "222222", "333333", "444444", "555555"}},
    };
    for (const Case &c : cases) {
        Fresh f;
        for (int row = 0; row < dos::kScreenRows; ++row) {
            f.screen.setCursor(row, 0);
            f.screen.writeCells(static_cast<char>('0' + row % 10), 0x07, 6);
        }
        if (c.up) {
            f.screen.scrollUp(c.window, c.lines, 0x5A);
        } else {
            f.screen.scrollDown(c.window, c.lines, 0x5A);
        }
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(cells(f.screen, row, 0, 6), c.rows[row]) << c.name << " row " << row;
            for (int column = 0; column < 6; ++column) {
                const bool blank = c.rows[row][column] == ' ';
                EXPECT_EQ(f.screen.at(row, column).attribute, blank ? 0x5A : 0x07)
                    << c.name << " row " << row << " column " << column;
            }
        }
    }
}

TEST(TextScreen, TextDropsTrailingBlanksAndTakesNulForABlank) {
    ScreenState state{};  // all NUL, as memory that was never written
    TextScreen screen(state);
    screen.setCursor(3, 4);
    screen.writeCharacters('k', 1);
    const dos::ScreenText text = screen.text();
    EXPECT_EQ(text.lines[0], "");
    EXPECT_EQ(text.lines[3], "    k");
    EXPECT_EQ(text.cursorRow, 3);
    EXPECT_EQ(text.cursorColumn, 4);

    screen.clear(0x1F);
    EXPECT_EQ(screen.text().lines[3], "");
    EXPECT_EQ(screen.at(24, 79).attribute, 0x1F);
    EXPECT_EQ(screen.cursorRow(), 0);
    EXPECT_EQ(screen.cursorColumn(), 0);
}

}  // namespace
