// The controls that show text fields, lists and scroll bars, as Windows 3.0 draws them: edit
// fields (single- and multi-line), list boxes, the three kinds of combo box and scroll bars.
#include <algorithm>

#include "painter.h"

namespace render::paint {

namespace {

constexpr uint32_t kComboKind = 0x03, kComboSimple = 0x01, kComboDropDownList = 0x03;
constexpr uint32_t kScrollVertical = 0x01;
constexpr uint32_t kEditMultiLine = 0x0004;

bool bordered(const Element &c) {
    return (c.style & WS_BORDER) != 0;
}

// A small solid triangle pointing left or right, centred on (cx, cy).
void sideTriangle(Canvas &c, int cx, int cy, bool left) {
    for (int i = 0; i < 4; ++i) {
        int col = left ? cx - 2 + i : cx + 1 - i;
        c.vline(col, cy - i, 2 * i + 1, kBlack);
    }
}

struct EditLine {
    size_t start;  // the position of its first character in the text
    std::string_view text;
};

// The lines of an edit control's text: they end in CR LF, as the control keeps them, and, in a
// control that wraps, where it says they begin.
std::vector<EditLine> editLines(std::string_view text, const std::vector<int> &starts) {
    std::vector<EditLine> lines;
    if (!starts.empty()) {
        for (size_t i = 0; i < starts.size(); ++i) {
            size_t a = std::min(text.size(), static_cast<size_t>(std::max(0, starts[i])));
            size_t b = i + 1 < starts.size()
                           ? std::min(text.size(), static_cast<size_t>(std::max(0, starts[i + 1])))
                           : text.size();
            b = std::max(a, b);
            std::string_view t = text.substr(a, b - a);
            if (t.size() >= 2 && t.substr(t.size() - 2) == "\r\n") t.remove_suffix(2);
            lines.push_back({a, t});
        }
        return lines;
    }
    size_t at = 0;
    for (size_t nl = text.find("\r\n"); nl != std::string_view::npos; nl = text.find("\r\n", at)) {
        lines.push_back({at, text.substr(at, nl - at)});
        at = nl + 2;
    }
    lines.push_back({at, text.substr(at)});
    return lines;
}

}  // namespace

int comboFieldHeight(const Font &font) {
    return font.height() + 6;
}

bool listDropped(const Element &c) {
    return c.kind == Kind::ComboBox && (c.style & kComboKind) != kComboSimple && c.dropped;
}

Rect Painter::visibleRect(const Element &c, const Rect &r, const Font &font) {
    if (c.kind != Kind::ComboBox || (c.style & kComboKind) == kComboSimple || c.dropped) return r;
    return {r.x, r.y, r.w, std::min(r.h, comboFieldHeight(font))};
}

void Painter::scrollBar(const Rect &r, const ScrollPos &s, bool vertical, bool enabled) {
    const int length = vertical ? r.h : r.w;
    const int side = std::min(vertical ? r.w : r.h, length / 2);
    c_.fill(r, sys::kScrollBar);
    c_.frame(r, sys::kWindowFrame);
    auto box = [&](int at) {
        return vertical ? Rect{r.x, r.y + at, r.w, side} : Rect{r.x + at, r.y, side, r.h};
    };
    auto button = [&](const Rect &b) {
        c_.frame(b, sys::kWindowFrame);
        raised(c_, b.inset(1), 1);
    };
    Rect first = box(0), last = box(length - side);
    button(first);
    button(last);
    if (vertical) {
        triangle(c_, first.x + first.w / 2, first.y + first.h / 2, true);
        triangle(c_, last.x + last.w / 2, last.y + last.h / 2, false);
    } else {
        sideTriangle(c_, first.x + first.w / 2, first.y + first.h / 2, true);
        sideTriangle(c_, last.x + last.w / 2, last.y + last.h / 2, false);
    }
    // The thumb, where the position lies between the arrows; none when the range is empty.
    const int shaft = length - 2 * side;
    if (!enabled || s.max <= s.min || shaft < side) return;
    int pos = std::clamp(s.pos, s.min, s.max);
    int at =
        side + static_cast<int>(static_cast<long>(pos - s.min) * (shaft - side) / (s.max - s.min));
    button(box(at));
}

void Painter::editText(const Element &c, const Rect &field, const Font &font, bool multi) {
    Canvas::ClipGuard clip(c_, field);
    const uint8_t ink = c.enabled ? sys::kWindowText : sys::kGrayText;
    const int tab = 8 * std::max(1, font.averageWidth());
    std::string shown;
    if (c.password && !multi) shown.assign(c.text.size(), c.password);
    std::string_view text = (c.password && !multi) ? std::string_view(shown) : c.text;
    std::vector<EditLine> lines =
        multi ? editLines(text, c.lineStarts)
              : std::vector<EditLine>{{0, text.substr(0, text.find("\r\n"))}};
    int y = multi ? field.y : field.y + (field.h - font.height()) / 2;
    // The selection is shown while the control has the focus, as is the caret.
    const bool showSel = c.focus && c.selEnd > c.selStart;
    size_t from = multi ? static_cast<size_t>(std::max(0, c.firstLine)) : 0;
    for (size_t i = from; i < lines.size() && y < field.bottom(); ++i) {
        const int origin = field.x + 1 - std::max(0, c.textScroll);
        int x = origin;
        const std::string_view line = lines[i].text;
        // The caret at a soft break is drawn at the start of the next line.
        const bool softEnd = i + 1 < lines.size() && lines[i + 1].start == lines[i].start + line.size();
        for (size_t k = 0; k <= line.size(); ++k) {
            const long at = static_cast<long>(lines[i].start + k);
            if (c.focus && !showSel && at == c.selStart && !(softEnd && k == line.size()))
                c_.vline(x, y, font.height(), ink);
            if (k == line.size() || x >= field.right()) break;
            unsigned char ch = static_cast<unsigned char>(line[k]);
            int w = ch == '\t' ? tab - (x - origin) % tab : font.advance(ch);
            bool sel = showSel && at >= c.selStart && at < c.selEnd;
            if (sel) c_.fill({x, y, w, font.height()}, sys::kHighlight);
            if (ch != '\t') font.draw(c_, x, y, line.substr(k, 1), sel ? sys::kHighlightText : ink);
            x += w;
        }
        y += font.height();
    }
}

void Painter::edit(const Element &c, const Rect &r, const Font &font) {
    const bool multi = (c.style & kEditMultiLine) != 0;
    c_.fill(r, sys::kWindow);
    if (bordered(c)) c_.frame(r, sys::kWindowFrame);
    Rect field = bordered(c) ? r.inset(1) : r;
    if (multi && (c.style & WS_VSCROLL)) {
        Rect bar{r.right() - kScrollBarSize, r.y, kScrollBarSize, r.h};
        scrollBar(bar, c.vscroll.value_or(ScrollPos{}), true, c.enabled);
        field.w = bar.x - field.x;
    }
    editText(c, field.inset(1), font, multi);
}

void Painter::listRows(const Element &c, const Rect &area, const Font &font) {
    Canvas::ClipGuard clip(c_, area);
    const uint8_t ink = c.enabled ? sys::kWindowText : sys::kGrayText;
    // The focus rectangle lies round the caret item: a multiple-selection list's own, a
    // single-selection list's selected item. A combo box's list shows none.
    int caret = c.caret >= 0 ? c.caret : c.selected.empty() ? -1 : c.selected.front();
    int y = area.y;
    for (size_t i = static_cast<size_t>(std::max(0, c.top)); i < c.items.size(); ++i) {
        if (y >= area.bottom()) break;
        bool sel = std::find(c.selected.begin(), c.selected.end(), static_cast<int>(i)) !=
                   c.selected.end();
        Rect row{area.x, y, area.w, font.height()};
        if (sel) c_.fill(row, sys::kHighlight);
        font.draw(c_, area.x + 2, y, c.items[i], sel ? sys::kHighlightText : ink);
        if (c.kind == Kind::ListBox && c.focus && static_cast<int>(i) == caret)
            c_.invertedDottedFrame(row);
        y += font.height();
    }
}

void Painter::list(const Element &c, const Rect &r, const Font &font, bool framed) {
    c_.fill(r, sys::kWindow);
    if (framed) c_.frame(r, sys::kWindowFrame);
    Rect area = framed ? r.inset(1) : r;
    // Windows 3.0 shows a list's scroll bar only when there are more items than rows.
    const int rows = std::max(1, area.h / std::max(1, font.height()));
    const int count = static_cast<int>(c.items.size());
    if ((c.style & WS_VSCROLL) && count > rows) {
        Rect bar{r.right() - kScrollBarSize, r.y, kScrollBarSize, r.h};
        scrollBar(bar, ScrollPos{c.top, 0, count - rows}, true, c.enabled);
        area.w = bar.x - area.x;
    }
    listRows(c, area, font);
}

void Painter::comboBox(const Element &c, const Rect &r, const Font &font) {
    const uint32_t kind = c.style & kComboKind;
    const int fieldH = std::min(r.h, comboFieldHeight(font));
    Rect field{r.x, r.y, r.w, fieldH};
    if (kind != kComboSimple) {
        // The button with the arrow at the right: beside a drop-down's edit field, inside a
        // drop-down list's.
        Rect button{r.right() - kScrollBarSize, r.y, kScrollBarSize, fieldH};
        c_.frame(button, sys::kWindowFrame);
        raised(c_, button.inset(1), 1);
        int cx = button.x + button.w / 2, cy = button.y + button.h / 2 - 1;
        triangle(c_, cx, cy, false);
        c_.hline(cx - 3, cy + 4, 7, kBlack);
        field.w = kind == kComboDropDownList ? button.x + 1 - r.x : button.x - 2 - r.x;
    }
    c_.fill(field, sys::kWindow);
    c_.frame(field, sys::kWindowFrame);
    if (kind == kComboDropDownList) {
        // No edit field: the selected item, lit while the control has the focus.
        Rect text = field.inset(2);
        if (c.focus) c_.fill(text, sys::kHighlight);
        Canvas::ClipGuard clip(c_, text);
        font.draw(c_, text.x + 1, text.y + (text.h - font.height()) / 2, c.text,
                  c.focus ? sys::kHighlightText : (c.enabled ? sys::kWindowText : sys::kGrayText));
    } else {
        Element shown = c;
        shown.style &= ~kEditMultiLine;
        editText(shown, field.inset(2), font, false);
    }
    if (kind == kComboSimple) list(c, {r.x, r.y + fieldH - 1, r.w, r.h - fieldH + 1}, font, true);
}

void Painter::droppedList(const Element &c, const Rect &r, const Font &font) {
    const int fieldH = std::min(r.h, comboFieldHeight(font));
    if (r.h - fieldH < font.height()) return;
    list(c, {r.x, r.y + fieldH, r.w, r.h - fieldH}, font, true);
}

}  // namespace render::paint
