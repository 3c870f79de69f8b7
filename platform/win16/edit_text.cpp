/*
 * Edits one string in place, with an anchor and a caret as offsets into it; replace and erase take
 * out the range between them. Both save the text and the offsets through remember before changing
 * the text, which gives undo its one step. The line functions search for CR LF at each call and
 * keep no index, so their cost grows with the text. Caret moves end in moveTo, which clamps the
 * position.
 */
#include "edit_text.h"

#include <algorithm>

namespace w16 {

void EditText::set(const std::string &s) {
    text_ = s;
    if (!multi_) text_ = text_.substr(0, text_.find_first_of("\r\n"));
    anchor_ = caret_ = 0;
    hasUndo_ = false;
    modified_ = false;
}

void EditText::select(size_t from, size_t to) {
    anchor_ = std::min(from, text_.size());
    caret_ = std::min(to, text_.size());
}

void EditText::remember() {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    hasUndo_ = true;
}

bool EditText::replace(std::string s) {
    if (!multi_) s = s.substr(0, s.find_first_of("\r\n"));
    // Room counts the selection as already gone: with a limit of 10, 8 characters and 3 of them
    // selected, 5 stay and 5 may come in. The comparison comes first because the sizes are
    // unsigned and a text already over the limit would wrap.
    size_t room = limit_ > text_.size() - (end() - start()) ? limit_ - (text_.size() - (end() - start())) : 0;
    bool cut = s.size() > room;
    if (cut) {
        s.resize(room);
        // A CR LF pair is not split.
        if (!s.empty() && s.back() == '\r') s.pop_back();
    }
    // With nothing to insert or delete, the earlier undo step and the modified flag stay as they
    // were.
    if (s.empty() && start() == end()) return !cut;
    remember();
    size_t at = start();
    text_.replace(at, end() - at, s);
    anchor_ = caret_ = at + s.size();
    modified_ = true;
    return !cut;
}

bool EditText::erase(bool forward) {
    if (start() == end()) {
        if (forward) {
            if (caret_ >= text_.size()) return false;
            // With no selection, the caret moves over the character to make one, so the code below
            // deletes both cases alike.
            caret_ += text_.compare(caret_, 2, "\r\n") == 0 ? 2 : 1;
        } else {
            if (caret_ == 0) return false;
            caret_ -= caret_ >= 2 && text_.compare(caret_ - 2, 2, "\r\n") == 0 ? 2 : 1;
        }
    }
    // Saved after the caret has moved, so undo brings a single deleted character back selected.
    remember();
    size_t at = start();
    text_.erase(at, end() - at);
    anchor_ = caret_ = at;
    modified_ = true;
    return true;
}

bool EditText::undo() {
    if (!hasUndo_) return false;
    // Swapping leaves the undone state in the undo fields, ready for the next call.
    std::swap(text_, undoText_);
    std::swap(anchor_, undoAnchor_);
    std::swap(caret_, undoCaret_);
    modified_ = true;
    return true;  // a second undo undoes the undo, as Windows' edit control does
}

size_t EditText::lineCount() const {
    size_t n = 1;
    for (size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2))
        ++n;
    return n;
}

size_t EditText::lineStart(size_t line) const {
    size_t at = 0;
    for (size_t i = 0; i < line; ++i) {
        size_t nl = text_.find("\r\n", at);
        // A line past the last starts at the end of the text, which makes its length 0.
        if (nl == std::string::npos) return text_.size();
        at = nl + 2;
    }
    return at;
}

size_t EditText::lineLength(size_t line) const {
    size_t at = lineStart(line);
    size_t nl = text_.find("\r\n", at);
    return (nl == std::string::npos ? text_.size() : nl) - at;
}

size_t EditText::lineOf(size_t pos) const {
    size_t line = 0;
    pos = std::min(pos, text_.size());
    for (size_t at = text_.find("\r\n"); at != std::string::npos && at + 2 <= pos;
         at = text_.find("\r\n", at + 2))
        ++line;
    return line;
}

std::string EditText::line(size_t n) const { return text_.substr(lineStart(n), lineLength(n)); }

void EditText::moveTo(size_t pos, bool extend) {
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
}

void EditText::moveChar(int by, bool extend) {
    // Without Shift, an arrow collapses a selection onto its end in that direction.
    if (!extend && start() != end()) return moveTo(by < 0 ? start() : end(), false);
    size_t pos = caret_;
    for (; by < 0 && pos > 0; ++by)
        pos -= pos >= 2 && text_.compare(pos - 2, 2, "\r\n") == 0 ? 2 : 1;
    for (; by > 0 && pos < text_.size(); --by)
        pos += text_.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    moveTo(pos, extend);
}

void EditText::moveLine(int by, bool extend) {
    size_t line = lineOf(caret_);
    size_t column = caret_ - lineStart(line);
    long target = static_cast<long>(line) + by;
    target = std::clamp<long>(target, 0, static_cast<long>(lineCount()) - 1);
    auto t = static_cast<size_t>(target);
    moveTo(lineStart(t) + std::min(column, lineLength(t)), extend);
}

void EditText::home(bool extend) { moveTo(lineStart(lineOf(caret_)), extend); }

void EditText::endOfLine(bool extend) {
    size_t line = lineOf(caret_);
    moveTo(lineStart(line) + lineLength(line), extend);
}

void EditText::textStart(bool extend) { moveTo(0, extend); }
void EditText::textEnd(bool extend) { moveTo(text_.size(), extend); }

}  // namespace w16
