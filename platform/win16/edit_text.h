// The text of an edit control and what is done to it: the selection, typing, deleting, moving
// the caret by characters, words, lines and pages, the limit, the undo of the last change. Lines
// end in CR LF, as a multi-line edit control keeps them; a single-line control holds one line.
// A multi-line control that wraps breaks its lines also where a word would pass its width
// (soft breaks, which are no characters of the text); its lines are then the lines shown. Pure,
// so that it is tested without a session.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace w16 {

class EditText {
  public:
    // A character's advance in pixels: the width the control lays text out with.
    using Advance = int (*)(unsigned char);

    explicit EditText(bool multiLine = false) : multi_(multiLine) {}

    const std::string &text() const { return text_; }
    // Replaces the whole text (WM_SETTEXT): the caret goes to the start, nothing is selected,
    // and the undo and the modified flag are cleared. A single-line control keeps its first line.
    void set(const std::string &s);

    // Word wrap at `width` pixels, characters measured by `advance` and tabs stopping every
    // `tab` pixels; a width of 0 (or a single-line control) wraps nothing.
    void setWrap(int width, Advance advance, int tab);
    bool wraps() const { return wrapWidth_ > 0 && multi_; }

    // The selection: anchor and caret, in characters; start() <= end().
    size_t anchor() const { return anchor_; }
    size_t caret() const { return caret_; }
    size_t start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    std::string selected() const { return text_.substr(start(), end() - start()); }
    // EM_SETSEL: both ends clamped to the text; an end past it (0x7FFF, -1) is its end.
    void select(size_t from, size_t to);

    // Replaces the selection with s, as much of it as the limit lets in; false when s had to be
    // cut (the parent hears EN_MAXTEXT). The caret goes after what was put in. Characters typed
    // one after another (typing, with nothing selected, where the last typed one went) are one
    // change to the undo.
    bool replace(std::string s, bool typing = false);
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

    // Lines: their count (at least 1), where one starts, its length (without its CR LF), the
    // line of a character, a line's text. A position at a soft break is the next line's start.
    size_t lineCount() const;
    size_t lineStart(size_t line) const;
    size_t lineLength(size_t line) const;
    size_t lineOf(size_t pos) const;
    std::string line(size_t line) const;
    // Where the lines begin, the first at 0.
    const std::vector<size_t> &lineStarts() const;
    // The text with each soft break as CR CR LF (EM_FMTLINES).
    std::string withSoftBreaks() const;

    // The character position nearest to x pixels into a line (the caret's place for a click),
    // and how far into its line a position lies, in pixels.
    size_t positionAt(size_t line, int x) const;
    int xOf(size_t pos) const;
    // A word: the run of letters (neither blank nor line end) round pos; at a blank, the run of
    // blanks; at a line end, nothing.
    void selectWord(size_t pos);

    // Caret moves; with extend the anchor stays, else the selection collapses onto the caret.
    void moveChar(int by, bool extend);
    void moveWord(int by, bool extend);  // to the start of the next or the previous word
    void moveLine(int by, bool extend);  // to the same column, or the end of a shorter line
    void moveTo(size_t pos, bool extend);
    void home(bool extend);
    void endOfLine(bool extend);
    void textStart(bool extend);
    void textEnd(bool extend);

  private:
    void remember();
    void changed() { laidOut_ = false; }
    bool lineEndAt(size_t pos) const { return text_.compare(pos, 2, "\r\n") == 0; }
    int advanceOf(unsigned char ch, int x) const;

    bool multi_;
    std::string text_;
    size_t anchor_ = 0, caret_ = 0;
    size_t limit_ = 30000;  // Windows 3.0's default limit for what a user types
    bool modified_ = false;
    bool hasUndo_ = false;
    std::string undoText_;
    size_t undoAnchor_ = 0, undoCaret_ = 0;
    bool typingRun_ = false;  // the last change was typing that ended at the caret

    int wrapWidth_ = 0, tab_ = 64;
    Advance advance_ = nullptr;
    mutable bool laidOut_ = false;
    mutable std::vector<size_t> starts_;
};

}  // namespace w16
