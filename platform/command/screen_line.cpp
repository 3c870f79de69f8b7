/*
 * Keeps one line of text in memory and repaints it whole on the machine's screen after an edit.
 * Keystrokes come in through key(), ready-made text through show() and rewind(); they change the
 * text and the cursor index first, then draw() makes room, paints and sets the cursor. Positions
 * are indexes into the text and become rows and columns only by counting cells from the line's
 * start, which moves up when the screen scrolls.
 */
#include "screen_line.h"

#include <algorithm>

#include "bios_keys.h"
#include "machine_screen.h"

namespace command {

namespace {
constexpr int kColumns = dos::kScreenColumns, kRows = dos::kScreenRows;
// The longest line DOS takes at its prompt: a command tail's 127 characters.
constexpr std::size_t kMaxLine = 127;
}

// The history is held by reference: it must outlive this object and keep its size meanwhile, since
// recalled_ is compared with that size.
ScreenLine::ScreenLine(const std::vector<std::string> &history)
    : history_(history), recalled_(history.size()) {
    const dos::TextScreen &screen = dos::machineScreen();
    row_ = screen.cursorRow() < kRows ? screen.cursorRow() : kRows - 1;
    column_ = screen.cursorColumn() < kColumns ? screen.cursorColumn() : kColumns - 1;
}

void ScreenLine::placeCursor(std::size_t at) {
    // With 80 columns and a start in column 3, index 80 is cell 83: one row down, column 3.
    const std::size_t cell = static_cast<std::size_t>(column_) + at;
    dos::machineScreen().setCursor(row_ + static_cast<int>(cell / kColumns),
                                   static_cast<int>(cell % kColumns));
}

void ScreenLine::draw() {
    dos::TextScreen &screen = dos::machineScreen();
    // Room for the line and the cursor after it: the screen moves up as a terminal's does.
    const std::size_t cells = static_cast<std::size_t>(column_) + text_.size();
    // The cursor's cell after the text counts too, so a line that exactly fills its row already
    // needs the next one.
    const int lastRow = row_ + static_cast<int>(cells / kColumns);
    if (lastRow >= kRows) {
        const int up = lastRow - (kRows - 1);
        screen.scrollUp(dos::Window{}, up, dos::kNormalAttribute);
        // The line's start goes up with the screen's contents, or the characters would be painted
        // too low.
        row_ -= up;
    }
    // Going on to the old length blanks what a shorter text leaves behind: after 10 characters, a
    // text of 7 gets 3 blanks.
    const std::size_t width = std::max(text_.size(), drawn_);
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t cell = static_cast<std::size_t>(column_) + i;
        const int row = row_ + static_cast<int>(cell / kColumns);
        if (row < 0 || row >= kRows) continue;  // scrolled off the top
        screen.setCursor(row, static_cast<int>(cell % kColumns));
        screen.writeCharacters(i < text_.size() ? text_[i] : ' ', 1);
    }
    drawn_ = text_.size();
    placeCursor(cursor_);
    dos::screenChanged();
}

void ScreenLine::show(const std::string &text, std::size_t cursor) {
    if (text == text_ && cursor == cursor_) return;
    text_ = text.substr(0, kMaxLine + 80);
    cursor_ = std::min(cursor, text_.size());
    draw();
}

void ScreenLine::rewind() {
    if (drawn_ == 0) return;
    text_.clear();
    cursor_ = 0;
    draw();
}

ScreenLine::Outcome ScreenLine::key(uint16_t keystroke) {
    const unsigned char ch = static_cast<unsigned char>(keystroke & 0xFF);
    // With three older lines recalled_ starts at 3: Up saves the typed text and shows index 2, and
    // Down, back at 3, restores it. Edits to a recalled line are lost on the next move.
    auto recall = [&](std::size_t which) {
        if (recalled_ == history_.size()) typed_ = text_;
        recalled_ = which;
        text_ = which == history_.size() ? typed_ : history_[which];
        cursor_ = text_.size();
    };
    switch (keystroke) {
        case wire::kKeyEnter:
            // The cursor may stand mid-line; from the end, the line break comes below a wrapped
            // line's last row.
            placeCursor(text_.size());
            dos::machineScreen().write("\r\n");
            dos::screenChanged();
            return Outcome::Done;
        case wire::kKeyCtrlC:
            placeCursor(text_.size());
            dos::screenChanged();
            return Outcome::Interrupted;
        case wire::kKeyBackspace:
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            break;
        case wire::kKeyDelete:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            break;
        case wire::kKeyLeft:
            if (cursor_ > 0) --cursor_;
            break;
        case wire::kKeyRight:
            if (cursor_ < text_.size()) ++cursor_;
            break;
        case wire::kKeyHome: cursor_ = 0; break;
        case wire::kKeyEnd: cursor_ = text_.size(); break;
        case wire::kKeyUp:
            if (recalled_ > 0) recall(recalled_ - 1);
            break;
        case wire::kKeyDown:
            if (recalled_ < history_.size()) recall(recalled_ + 1);
            break;
        case wire::kKeyEscape:
            text_.clear();
            cursor_ = 0;
            // The next Up starts again from the newest line.
            recalled_ = history_.size();
            break;
        default:
            // A character of the line: any but the control characters (a tab is a blank).
            if (ch == '\t' && text_.size() < kMaxLine) {
                text_.insert(cursor_++, 1, ' ');
            } else if (text_.size() >= kMaxLine) {
                return Outcome::Editing;
            } else if (ch >= 0x20 && ch != 0x7F) {
                text_.insert(cursor_++, 1, static_cast<char>(ch));
            } else {
                return Outcome::Editing;
            }
    }
    draw();
    return Outcome::Editing;
}

}  // namespace command
