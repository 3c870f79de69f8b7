// A DOS machine's 80x25 text screen: cells of a character and an attribute, and a cursor, with
// the writes that the BIOS video calls and DOS's console output make on it.
#ifndef PLATFORM_DOS_TEXT_SCREEN_H
#define PLATFORM_DOS_TEXT_SCREEN_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Light grey on black, what a cleared screen holds.
inline constexpr std::uint8_t kNormalAttribute = 0x07;

// One character cell as text-mode video memory holds it: the character (a code page 437 byte),
// then its attribute: bits 0-3 the foreground (16 colours), bits 4-6 the background (8 colours),
// bit 7 blink.
struct Cell {
    std::uint8_t character;
    std::uint8_t attribute;
};

// The whole screen, of a fixed layout with no pointers, so that it can live in a mapping that
// several processes share. The cursor may be set off the screen (programs hide it so).
struct ScreenState {
    Cell cells[kScreenRows][kScreenColumns];
    std::uint8_t cursorRow;
    std::uint8_t cursorColumn;
};

// The screen as text: each row's characters with the trailing blanks dropped (a NUL cell counts
// as a blank), and the cursor.
struct ScreenText {
    std::array<std::string, kScreenRows> lines;
    int cursorRow = 0;
    int cursorColumn = 0;
};

// A rectangle of the screen, rows and columns inclusive, as the BIOS scroll calls give it.
struct Window {
    int top = 0;
    int left = 0;
    int bottom = kScreenRows - 1;
    int right = kScreenColumns - 1;
};

// Operations on a ScreenState that someone else owns.
class TextScreen {
  public:
    explicit TextScreen(ScreenState &state) : s_(&state) {}

    // Every cell blank in `attribute`, the cursor at the top left.
    void clear(std::uint8_t attribute = kNormalAttribute);

    void setCursor(int row, int column);
    int cursorRow() const { return s_->cursorRow; }
    int cursorColumn() const { return s_->cursorColumn; }

    // The cell at a place on the screen; a blank in the normal attribute off it.
    Cell at(int row, int column) const;

    // The BIOS teletype: CR to column 0, LF a row down, BS a column back (never past column 0;
    // nothing is erased), BEL leaves the screen as it is; any other byte is written at the
    // cursor in the attribute its cell has, and the cursor moves on, to the next row after the
    // last column. Below the bottom row the screen scrolls up one row, the new row blank in the
    // attribute of the cell under the cursor. A cursor off the screen is first brought back to
    // its last row and column.
    void teletype(char c);

    // DOS's console output: the teletype, with TAB written as blanks up to the next column that
    // is a multiple of 8.
    void write(std::string_view bytes);

    // INT 10h AH=09h and 0Ah: `count` copies of `c` from the cursor on, row after row up to
    // the screen's end, with `attribute` or keeping each cell's own; control characters are
    // written as characters. The cursor does not move.
    void writeCells(char c, std::uint8_t attribute, int count);
    void writeCharacters(char c, int count);

    // INT 10h AH=06h and 07h: the window's rows move up (or down) by `lines`, the rows left
    // free blank in `attribute`; 0 lines, or as many as the window has or more, blank the whole
    // window. Corners beyond the screen are taken as its edge; an empty window changes nothing.
    void scrollUp(Window window, int lines, std::uint8_t attribute);
    void scrollDown(Window window, int lines, std::uint8_t attribute);

    ScreenText text() const;

  private:
    void newLine(std::uint8_t blank);
    void blankRow(int row, int left, int right, std::uint8_t attribute);

    ScreenState *s_;
};

}  // namespace dos

#endif
