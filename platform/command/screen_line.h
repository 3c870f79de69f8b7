// A line edited on the machine's screen with the keys typed into its window, for a prompt that
// has no terminal: characters go in at the cursor, Backspace and Delete take them out, Left,
// Right, Home and End move, Up and Down go through the lines typed before, Escape empties the
// line, Enter ends it, Ctrl-C breaks it off. The line is drawn where the screen's cursor was
// when it began (after the prompt), the screen scrolled up first when it would run past the
// bottom row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace command {

class ScreenLine {
  public:
    // The lines typed before, oldest first, for Up and Down.
    explicit ScreenLine(const std::vector<std::string> &history);

    enum class Outcome { Editing, Done, Interrupted };
    // One key (a BIOS keystroke). Done: the line is text(), and the cursor on the screen's next
    // line; Interrupted: the cursor is after the line.
    Outcome key(uint16_t keystroke);
    const std::string &text() const { return text_; }

    // For a line that someone else edits (the terminal's editor): shows `text` in its place,
    // the cursor at `cursor`; rewind() takes it off again, the cursor back where it began.
    void show(const std::string &text, std::size_t cursor);
    void rewind();

  private:
    void draw();
    void placeCursor(std::size_t at);

    const std::vector<std::string> &history_;
    std::size_t recalled_;  // the history's line shown; history_.size() for the one being typed
    std::string typed_;     // the line being typed, while an older one is shown
    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t drawn_ = 0;  // the characters on the screen from the last draw
    int row_, column_;       // where the line begins on the screen
};

}  // namespace command
