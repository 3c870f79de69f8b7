/*
 * Turns console bytes and BIOS-style calls into changes of the cells and cursor that s_ points to;
 * the object holds no other state. write() expands tabs and hands each byte to teletype(), which
 * stores it, moves the cursor and, through newLine(), scrolls the whole screen once the bottom row
 * is passed. The cursor may lie off the screen, so code that indexes cells by it first clamps it
 * or gives up.
 */
#include "text_screen.h"

#include <algorithm>

namespace dos {
namespace {

bool onScreen(int row, int column) {
    return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

// The window with its corners brought onto the screen; false when nothing of it is left.
bool clip(Window &w) {
    w.top = std::max(w.top, 0);
    w.left = std::max(w.left, 0);
    w.bottom = std::min(w.bottom, kScreenRows - 1);
    w.right = std::min(w.right, kScreenColumns - 1);
    // A window wholly past an edge comes out with crossed corners: rows 30 to 40 become 30 to 24,
    // and the test fails.
    return w.top <= w.bottom && w.left <= w.right;
}

}  // namespace

void TextScreen::clear(std::uint8_t attribute) {
    for (int row = 0; row < kScreenRows; ++row) blankRow(row, 0, kScreenColumns - 1, attribute);
    s_->cursorRow = 0;
    s_->cursorColumn = 0;
}

void TextScreen::setCursor(int row, int column) {
    // The range is not checked here: -1 is kept as 255, which onScreen() rejects and teletype()
    // clamps to the last row.
    s_->cursorRow = static_cast<std::uint8_t>(row);
    s_->cursorColumn = static_cast<std::uint8_t>(column);
}

Cell TextScreen::at(int row, int column) const {
    if (!onScreen(row, column)) return Cell{' ', kNormalAttribute};
    return s_->cells[row][column];
}

void TextScreen::blankRow(int row, int left, int right, std::uint8_t attribute) {
    for (int column = left; column <= right; ++column) s_->cells[row][column] = {' ', attribute};
}

void TextScreen::newLine(std::uint8_t blank) {
    if (s_->cursorRow + 1 < kScreenRows) {
        ++s_->cursorRow;
        return;
    }
    // The cursor stays on the bottom row, now blank, and keeps its column: a line feed alone does
    // not return to column 0.
    scrollUp(Window{}, 1, blank);
}

void TextScreen::teletype(char c) {
    s_->cursorRow = static_cast<std::uint8_t>(std::min<int>(s_->cursorRow, kScreenRows - 1));
    s_->cursorColumn = static_cast<std::uint8_t>(std::min<int>(s_->cursorColumn, kScreenColumns - 1));
    Cell &here = s_->cells[s_->cursorRow][s_->cursorColumn];
    switch (c) {
    case '\r': s_->cursorColumn = 0; return;
    case '\n': newLine(here.attribute); return;
    case '\b':
        if (s_->cursorColumn > 0) --s_->cursorColumn;
        return;
    case '\a': return;
    default: break;
    }
    here.character = static_cast<std::uint8_t>(c);
    if (s_->cursorColumn + 1 < kScreenColumns) {
        ++s_->cursorColumn;
        return;
    }
    s_->cursorColumn = 0;
    // The attribute is passed by value, so the scroll may overwrite the cell behind the reference.
    newLine(here.attribute);
}

void TextScreen::write(std::string_view bytes) {
    for (char c : bytes) {
        if (c != '\t') {
            teletype(c);
            continue;
        }
        // At least one blank is written, so a tab at column 8 goes on to 16. From column 72 or
        // later the cursor wraps to column 0, which ends the loop too.
        do {
            teletype(' ');
        } while (s_->cursorColumn % 8 != 0);
    }
}

void TextScreen::writeCells(char c, std::uint8_t attribute, int count) {
    if (!onScreen(s_->cursorRow, s_->cursorColumn)) return;
    Cell *cell = &s_->cells[s_->cursorRow][s_->cursorColumn];
    // One past the last cell. Rows lie back to back, so stepping the pointer runs on into the next
    // row; from row 24, column 78, a count of 5 fills two cells.
    Cell *end = &s_->cells[0][0] + kScreenRows * kScreenColumns;
    for (; count > 0 && cell != end; --count, ++cell) {
        *cell = {static_cast<std::uint8_t>(c), attribute};
    }
}

void TextScreen::writeCharacters(char c, int count) {
    if (!onScreen(s_->cursorRow, s_->cursorColumn)) return;
    Cell *cell = &s_->cells[s_->cursorRow][s_->cursorColumn];
    Cell *end = &s_->cells[0][0] + kScreenRows * kScreenColumns;
    for (; count > 0 && cell != end; --count, ++cell) cell->character = static_cast<std::uint8_t>(c);
}

void TextScreen::scrollUp(Window w, int lines, std::uint8_t attribute) {
    if (!clip(w)) return;
    const int height = w.bottom - w.top + 1;
    // With lines equal to the height the copy loop never runs and every row is blanked.
    if (lines <= 0 || lines >= height) lines = height;
    const int width = w.right - w.left + 1;
    // Top row first, so each source row is read before it is overwritten.
    for (int row = w.top; row + lines <= w.bottom; ++row) {
        std::copy_n(&s_->cells[row + lines][w.left], width, &s_->cells[row][w.left]);
    }
    for (int row = w.bottom - lines + 1; row <= w.bottom; ++row) {
        blankRow(row, w.left, w.right, attribute);
    }
}

void TextScreen::scrollDown(Window w, int lines, std::uint8_t attribute) {
    if (!clip(w)) return;
    const int height = w.bottom - w.top + 1;
    if (lines <= 0 || lines >= height) lines = height;
    const int width = w.right - w.left + 1;
    // Bottom row first, the reverse of scrollUp(), for the same reason.
    for (int row = w.bottom; row - lines >= w.top; --row) {
        std::copy_n(&s_->cells[row - lines][w.left], width, &s_->cells[row][w.left]);
    }
    for (int row = w.top; row < w.top + lines; ++row) blankRow(row, w.left, w.right, attribute);
}

ScreenText TextScreen::text() const {
    ScreenText out;
    for (int row = 0; row < kScreenRows; ++row) {
        std::string &line = out.lines[row];
        for (int column = 0; column < kScreenColumns; ++column) {
            const std::uint8_t c = s_->cells[row][column].character;
            line += c == 0 ? ' ' : static_cast<char>(c);
        }
        // On an all-blank row the search gives npos, and npos + 1 is 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
    }
    out.cursorRow = s_->cursorRow;
    out.cursorColumn = s_->cursorColumn;
    return out;
}

}  // namespace dos
