/*
 * Keeps an edit control's text as one string with an anchor and a caret, and derives the lines
 * from it on demand. Edits go through replace() and erase(), which take a snapshot for undo()
 * before they touch the text. set(), setWrap() and the edits call changed(), and lineStarts() then
 * rebuilds its table at the next question about lines. The line queries, the pixel measures and
 * the caret moves by line rest on that table, so code that alters the text or the wrap settings
 * must call changed() too.
 */
#include "edit_text.h"

#include <algorithm>

namespace w16 {

namespace {
bool blank(char ch) { return ch == ' ' || ch == '\t'; }
bool lineBreak(char ch) { return ch == '\r' || ch == '\n'; }
// 0 a letter of a word, 1 a blank, 2 a line end.
int kind(char ch) { return lineBreak(ch) ? 2 : blank(ch) ? 1 : 0; }
}  // namespace

void EditText::set(const std::string &s) {
    text_ = s;
    if (!multi_) text_ = text_.substr(0, text_.find_first_of("\r\n"));
    anchor_ = caret_ = 0;
    hasUndo_ = false;
    modified_ = false;
    changed();
}

void EditText::setWrap(int width, Advance advance, int tab) {
    wrapWidth_ = multi_ ? std::max(0, width) : 0;
    advance_ = advance;
    tab_ = std::max(1, tab);
    changed();
}

// from may be greater than to: the caret then stands before the anchor, and start() and end() put
// the two in order.
void EditText::select(size_t from, size_t to) {
    typingRun_ = false;
    anchor_ = std::min(from, text_.size());
    caret_ = std::min(to, text_.size());
}

void EditText::remember() {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    hasUndo_ = true;
    typingRun_ = false;
}

bool EditText::replace(std::string s, bool typing) {
    if (!multi_) s = s.substr(0, s.find_first_of("\r\n"));
    // The selection is about to go, so its characters do not count: with a limit of 10, 8
    // characters and 3 of them selected, 5 remain and room is 5. Text already over the limit,
    // which set() allows, gives 0 instead of an unsigned wraparound.
    size_t room = limit_ > text_.size() - (end() - start()) ? limit_ - (text_.size() - (end() - start())) : 0;
    bool cut = s.size() > room;
    if (cut) {
        s.resize(room);
        // A CR LF pair is not split.
        if (!s.empty() && s.back() == '\r') s.pop_back();
    }
    // Only an empty s with nothing selected stops here and leaves the undo alone; an empty s over
    // a selection deletes it.
    if (s.empty() && start() == end()) return !cut;
    // Within a typing run the snapshot from before its first character stays, so one undo takes
    // back the whole run. The test of hasUndo_ makes typing after set() or emptyUndo() take a new
    // snapshot.
    if (!(typing && typingRun_ && hasUndo_ && start() == end())) remember();
    size_t at = start();
    text_.replace(at, end() - at, s);
    anchor_ = caret_ = at + s.size();
    modified_ = true;
    typingRun_ = typing;
    changed();
    return !cut;
}

bool EditText::erase(bool forward) {
    if (start() == end()) {
        if (forward) {
            if (caret_ >= text_.size()) return false;
            // The anchor stays behind, so the character becomes a selection and the code below
            // deletes both cases alike.
            caret_ += lineEndAt(caret_) ? 2 : 1;
        } else {
            if (caret_ == 0) return false;
            caret_ -= caret_ >= 2 && lineEndAt(caret_ - 2) ? 2 : 1;
        }
    }
    remember();
    size_t at = start();
    text_.erase(at, end() - at);
    anchor_ = caret_ = at;
    modified_ = true;
    changed();
    return true;
}

bool EditText::undo() {
    if (!hasUndo_) return false;
    // The present state becomes the snapshot, so hasUndo_ stays true.
    std::swap(text_, undoText_);
    std::swap(anchor_, undoAnchor_);
    std::swap(caret_, undoCaret_);
    modified_ = true;
    typingRun_ = false;
    changed();
    return true;  // a second undo undoes the undo, as Windows' edit control does
}

int EditText::advanceOf(unsigned char ch, int x) const {
    // The distance to the next stop: with stops every 64, x = 70 gives 58, and x = 64 a full 64.
    // setWrap() keeps tab_ at 1 or more, so the remainder is defined.
    if (ch == '\t') return tab_ - x % tab_;
    return advance_ ? advance_(ch) : 8;
}

const std::vector<size_t> &EditText::lineStarts() const {
    if (laidOut_) return starts_;
    // The first start is there even for an empty text; lineOf() and positionAt() subtract 1 and
    // rely on it.
    starts_.assign(1, 0);
    for (size_t at = 0;;) {
        size_t nl = multi_ ? text_.find("\r\n", at) : std::string::npos;
        size_t hardEnd = nl == std::string::npos ? text_.size() : nl;
        if (wraps()) {
            // A line breaks before the word that would pass the width, after the blanks that
            // end the word before it (blanks may run past the edge); a word wider than the
            // whole line breaks where it reaches the edge.
            size_t lineStart = at, wordStart = std::string::npos;
            int x = 0;
            for (size_t i = at; i < hardEnd; ++i) {
                const char ch = text_[i];
                int w = advanceOf(static_cast<unsigned char>(ch), x);
                // With 8 pixels a character and a width of 32, "ab cd" reaches 40 at the d and
                // breaks at the c, giving starts 0 and 3. The test against lineStart leaves each
                // line at least one character, however narrow the width.
                if (!blank(ch) && x + w > wrapWidth_ && i > lineStart) {
                    size_t next = wordStart != std::string::npos && wordStart > lineStart ? wordStart : i;
                    starts_.push_back(next);
                    lineStart = next;
                    wordStart = std::string::npos;
                    x = 0;
                    // The part of the word already passed moves down with it, so x is measured
                    // again from the new line's left edge: 8 for the c in "ab cd".
                    for (size_t k = next; k < i; ++k)
                        x += advanceOf(static_cast<unsigned char>(text_[k]), x);
                    w = advanceOf(static_cast<unsigned char>(ch), x);
                }
                x += w;
                if (blank(ch)) wordStart = i + 1;
            }
        }
        if (nl == std::string::npos) break;
        at = nl + 2;
        // A text that ends in CR LF thus has an empty last line: "a" and CR LF give starts 0 and
        // 3.
        starts_.push_back(at);
    }
    laidOut_ = true;
    return starts_;
}

size_t EditText::lineCount() const { return lineStarts().size(); }

size_t EditText::lineStart(size_t line) const {
    const auto &s = lineStarts();
    return line < s.size() ? s[line] : text_.size();
}

size_t EditText::lineLength(size_t line) const {
    const auto &s = lineStarts();
    if (line >= s.size()) return 0;
    if (line + 1 == s.size()) return text_.size() - s[line];
    size_t next = s[line + 1];
    // The table does not mark the kind of break; the two characters before the next start tell it.
    bool hard = next >= 2 && lineEndAt(next - 2);
    return (hard ? next - 2 : next) - s[line];
}

size_t EditText::lineOf(size_t pos) const {
    const auto &s = lineStarts();
    pos = std::min(pos, text_.size());
    return static_cast<size_t>(std::upper_bound(s.begin(), s.end(), pos) - s.begin()) - 1;
}

std::string EditText::line(size_t n) const { return text_.substr(lineStart(n), lineLength(n)); }

std::string EditText::withSoftBreaks() const {
    const auto &s = lineStarts();
    std::string out;
    size_t from = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        // A hard break is skipped without moving from, so its CR LF is copied with the next
        // stretch.
        if (s[i] >= 2 && lineEndAt(s[i] - 2)) continue;
        out.append(text_, from, s[i] - from);
        out += "\r\r\n";
        from = s[i];
    }
    out.append(text_, from, std::string::npos);
    return out;
}

// The last place the caret may take on a line: its end, or, where the line breaks softly, the
// place before the blank it breaks after (the end itself is the next line's start).
static size_t lastPlace(const EditText &t, size_t line) {
    size_t start = t.lineStart(line), len = t.lineLength(line);
    // A hard line's length falls 2 short of the next start, a soft one's reaches it.
    bool soft = line + 1 < t.lineCount() && t.lineLength(line) == t.lineStart(line + 1) - start;
    if (soft && len > 0 && blank(t.text()[start + len - 1])) return start + len - 1;
    return start + len;
}

size_t EditText::positionAt(size_t line, int x) const {
    line = std::min(line, lineCount() - 1);
    size_t a = lineStart(line), last = lastPlace(*this, line);
    int px = 0;
    for (size_t k = a; k < last; ++k) {
        int w = advanceOf(static_cast<unsigned char>(text_[k]), px);
        // The left half of a character gives the place before it, the right half the place after:
        // for a width of 7, x from 0 to 3 counts as left.
        if (x < px + w / 2 + w % 2) return k;
        px += w;
    }
    return last;
}

int EditText::xOf(size_t pos) const {
    pos = std::min(pos, text_.size());
    int x = 0;
    // A tab's width depends on where it stands, so the sum must begin at the line's start.
    for (size_t k = lineStart(lineOf(pos)); k < pos; ++k)
        x += advanceOf(static_cast<unsigned char>(text_[k]), x);
    return x;
}

void EditText::selectWord(size_t pos) {
    size_t p = std::min(pos, text_.size());
    if (p == text_.size() || lineBreak(text_[p])) {
        if (p == 0 || lineBreak(text_[p - 1])) return select(p, p);
        --p;  // just after a word: that word
    }
    int k = kind(text_[p]);
    size_t a = p, b = p;
    while (a > 0 && kind(text_[a - 1]) == k) --a;
    while (b < text_.size() && kind(text_[b]) == k) ++b;
    select(a, b);
}

void EditText::moveTo(size_t pos, bool extend) {
    // Ends the typing run, so what is typed after a caret move is undone separately.
    typingRun_ = false;
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
}

void EditText::moveChar(int by, bool extend) {
    // Without Shift, an arrow collapses a selection onto its end in that direction.
    if (!extend && start() != end()) return moveTo(by < 0 ? start() : end(), false);
    size_t pos = caret_;
    for (; by < 0 && pos > 0; ++by) pos -= pos >= 2 && lineEndAt(pos - 2) ? 2 : 1;
    for (; by > 0 && pos < text_.size(); --by) pos += lineEndAt(pos) ? 2 : 1;
    moveTo(pos, extend);
}

void EditText::moveWord(int by, bool extend) {
    size_t p = caret_;
    const size_t n = text_.size();
    for (; by > 0 && p < n; --by) {
        // A line end is a word of its own; else past the word and the blanks after it.
        if (lineEndAt(p)) {
            p += 2;
            continue;
        }
        while (p < n && kind(text_[p]) == 0) ++p;
        while (p < n && blank(text_[p])) ++p;
    }
    // Backwards the blanks come first: in "one  two", position 5 goes to 0, while forwards 0 goes
    // to 5.
    for (; by < 0 && p > 0; ++by) {
        if (p >= 2 && lineEndAt(p - 2)) {
            p -= 2;
            continue;
        }
        while (p > 0 && blank(text_[p - 1])) --p;
        while (p > 0 && kind(text_[p - 1]) == 0) --p;
    }
    moveTo(p, extend);
}

void EditText::moveLine(int by, bool extend) {
    size_t line = lineOf(caret_);
    // The column counts characters and is taken anew from the caret at each call, so a pass
    // through a shorter line shortens it for the next move.
    size_t column = caret_ - lineStart(line);
    // Signed, so that a move above the first line goes negative and is clamped to 0.
    long target = static_cast<long>(line) + by;
    target = std::clamp<long>(target, 0, static_cast<long>(lineCount()) - 1);
    auto t = static_cast<size_t>(target);
    moveTo(std::min(lineStart(t) + column, lastPlace(*this, t)), extend);
}

void EditText::home(bool extend) { moveTo(lineStart(lineOf(caret_)), extend); }

void EditText::endOfLine(bool extend) { moveTo(lastPlace(*this, lineOf(caret_)), extend); }

void EditText::textStart(bool extend) { moveTo(0, extend); }
void EditText::textEnd(bool extend) { moveTo(text_.size(), extend); }

}  // namespace w16
