// The text of an edit control and what is done to it: the selection, typing, deleting, moving
// the caret by characters, lines and pages, the limit, the undo of the last change. Lines end in
// CR LF, as a multi-line edit control keeps them; a single-line control holds one line. Pure, so
// that it is tested without a session.
#pragma once

#include <cstddef>
#include <string>

namespace w16 {

class EditText {
  public:
    explicit EditText(bool multiLine = false) : multi_(multiLine) {}

    const std::string &text() const { return text_; }
    // Replaces the whole text (WM_SETTEXT): the caret goes to the start, nothing is selected,
    // and the undo and the modified flag are cleared. A single-line control keeps its first line.
    void set(const std::string &s);

    // The selection: anchor and caret, in characters; start() <= end().
    size_t anchor() const { return anchor_; }
    size_t caret() const { return caret_; }
    size_t start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    // EM_SETSEL: both ends clamped to the text; an end past it (0x7FFF, -1) is its end.
    void select(size_t from, size_t to);

    // Replaces the selection with s, as much of it as the limit lets in; false when s had to be
    // cut (the parent hears EN_MAXTEXT). The caret goes after what was put in.
    bool replace(std::string s);
    // Backspace and Delete: the selection, else the character (a CR LF pair as one) before or
    // after the caret. False when there was nothing to delete.
    bool erase(bool forward);
    bool undo();
    bool canUndo() const { return hasUndo_; }
    void emptyUndo() { hasUndo_ = false; }

    size_t limit() const { return limit_; }
    void setLimit(size_t n) { limit_ = n; }
    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }

    // Lines: their count (at least 1), where one starts, its length, the line of a character.
    size_t lineCount() const;
    size_t lineStart(size_t line) const;
    size_t lineLength(size_t line) const;
    size_t lineOf(size_t pos) const;
    std::string line(size_t line) const;

    // Caret moves; with extend the anchor stays, else the selection collapses onto the caret.
    void moveChar(int by, bool extend);
    void moveLine(int by, bool extend);  // to the same column, or the end of a shorter line
    void home(bool extend);
    void endOfLine(bool extend);
    void textStart(bool extend);
    void textEnd(bool extend);

  private:
    void moveTo(size_t pos, bool extend);
    void remember();

    bool multi_;
    std::string text_;
    size_t anchor_ = 0, caret_ = 0;
    size_t limit_ = 30000;  // Windows 3.0's default limit for what a user types
    bool modified_ = false;
    bool hasUndo_ = false;
    std::string undoText_;
    size_t undoAnchor_ = 0, undoCaret_ = 0;
};

}  // namespace w16
