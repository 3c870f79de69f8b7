// A window's menu bar and the popups open from it, as Windows 3.0 draws them: the bar under the
// caption, each item's mnemonic underlined, grey items grey, the selected item lit; a popup
// with its check marks, separators, the accelerator text after a tab at its right, the arrow
// of an item that opens a popup of its own, and its columns (MF_MENUBREAK, MF_MENUBARBREAK).
#include <algorithm>
#include <string_view>

#include "menu_path.h"
#include "painter.h"

namespace render::paint {

namespace {

constexpr size_t kNone = wire::kBarItems;

std::vector<size_t> itemsOf(const std::vector<MenuItem> &all, size_t parent) {
    return wire::menuItemsOf(all, parent);
}

std::string_view label(std::string_view text) {
    return text.substr(0, text.find('\t'));
}
std::string_view accelerator(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

// Grey is MF_GRAYED's look; an item that is only MF_DISABLED looks as any other.
bool grey(const MenuItem &m) {
    return m.flags & MF_GRAYED;
}
bool lit(const MenuItem &m) {
    return m.flags & MF_HILITE;
}

// Where each item of the bar lies: from the left, each as wide as its text and a pad on either
// side; an MF_HELP item and those after it at the right end.
std::vector<std::pair<size_t, Rect>> barSlots(const Element &w, const Rect &bar) {
    const Font &f = *fonts().system;
    const std::vector<size_t> items = itemsOf(w.menuBar, kNone);
    auto width = [&](size_t i) { return mnemonicWidth(f, label(w.menuBar[i].text)) + 2 * kBarItemPad; };
    size_t help = items.size();
    for (size_t k = 0; k < items.size() && help == items.size(); ++k)
        if (w.menuBar[items[k]].flags & MF_HELP) help = k;
    std::vector<std::pair<size_t, Rect>> out;
    int x = bar.x;
    for (size_t k = 0; k < help; ++k) {
        int cx = width(items[k]);
        out.push_back({items[k], {x, bar.y, cx, bar.h}});
        x += cx;
    }
    int right = bar.right();
    for (size_t k = help; k < items.size(); ++k) right -= width(items[k]);
    right = std::max(right, x);
    for (size_t k = help; k < items.size(); ++k) {
        int cx = width(items[k]);
        out.push_back({items[k], {right, bar.y, cx, bar.h}});
        right += cx;
    }
    return out;
}

// The arrow of an item that opens a popup: a solid triangle pointing right, centred on (cx, cy).
void rightArrow(Canvas &c, int cx, int cy, uint8_t ink) {
    for (int i = 0; i < 4; ++i) c.vline(cx - 1 + i, cy - (3 - i), 2 * (3 - i) + 1, ink);
}

}  // namespace

void Painter::menuBar(const Element &w, const WindowLayout &l) {
    const Font &f = *fonts().system;
    const Rect &bar = l.menuBar;
    Canvas::ClipGuard clip(c_, {bar.x, bar.y, bar.w, bar.h + 1});
    c_.fill(bar, sys::kMenu);
    c_.hline(bar.x, bar.bottom(), bar.w, sys::kWindowFrame);
    f_.hits.push_back({Hit::MenuBar, bar, w.handle, 0, -1});
    for (const auto &[i, r] : barSlots(w, bar)) {
        const MenuItem &m = w.menuBar[i];
        if (m.flags & MF_SEPARATOR) continue;
        if (lit(m)) c_.fill(r, sys::kHighlight);
        const uint8_t ink = grey(m) ? sys::kGrayText : lit(m) ? sys::kHighlightText : sys::kMenuText;
        Canvas::ClipGuard inItem(c_, r);
        drawMnemonic(c_, f, r.x + kBarItemPad, r.y + (r.h - f.height()) / 2, label(m.text), ink);
        f_.hits.push_back({Hit::BarItem, r.intersect(bar), w.handle, 0, static_cast<int>(i)});
    }
}

void Painter::menuPopups(const Element &w) {
    if (!w.trackedMenu.empty()) {
        // TrackPopupMenu's popup, and those open from it.
        PopupPlace place = popup(w.handle, w.trackedMenu, itemsOf(w.trackedMenu, kNone), w.trackX,
                                 w.trackY, Hit::kTrackedItem);
        for (const auto &[i, r] : place.rows)
            if (lit(w.trackedMenu[i])) {
                popupChain(w.handle, w.trackedMenu, i, place.rect.right() - 1, r.y - 1,
                           w.menuOpen - 1, Hit::kTrackedItem);
                break;
            }
        return;
    }
    const WindowLayout l = layoutWindow(w);
    if (l.menuBar.empty()) return;
    // Along the way of the lit items: the bar's opens the first popup, the lit item of each
    // popup the next, as many as are open.
    for (const auto &[i, r] : barSlots(w, l.menuBar))
        if (lit(w.menuBar[i])) {
            popupChain(w.handle, w.menuBar, i, r.x, l.menuBar.bottom(), w.menuOpen, 0);
            return;
        }
}

void Painter::popupChain(uint16_t window, const std::vector<MenuItem> &entries, size_t opener,
                         int x, int y, int levels, int idBase) {
    for (int level = 0; level < levels && opener != kNone; ++level) {
        if (!(entries[opener].flags & MF_POPUP)) return;
        PopupPlace place = popup(window, entries, itemsOf(entries, opener), x, y, idBase);
        opener = kNone;
        for (const auto &[i, r] : place.rows)
            if (lit(entries[i])) {
                opener = i;
                x = place.rect.right() - 1;
                y = r.y - 1;
                break;
            }
    }
}

Painter::PopupPlace Painter::popup(const Element &w, const std::vector<size_t> &items, int x,
                                   int y) {
    return popup(w.handle, w.menuBar, items, x, y, 0);
}

Painter::PopupPlace Painter::popup(uint16_t window, const std::vector<MenuItem> &entries,
                                   const std::vector<size_t> &items, int x, int y, int idBase) {
    const Font &f = *fonts().system;
    const int rowH = f.height() + 2 * kMenuItemPad;
    struct Column {
        std::vector<size_t> items;
        int labelW = 0, accelW = 0, height = 0;
        bool barBreak = false;  // a line between it and the column before
        int width() const {
            return kMenuLeft + labelW + (accelW ? kAcceleratorGap + accelW : 0) + kMenuRight;
        }
    };
    std::vector<Column> columns(1);
    for (size_t k = 0; k < items.size(); ++k) {
        const MenuItem &m = entries[items[k]];
        if (k > 0 && (m.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            columns.emplace_back();
            columns.back().barBreak = m.flags & MF_MENUBARBREAK;
        }
        Column &c = columns.back();
        c.items.push_back(items[k]);
        if (m.flags & MF_SEPARATOR) {
            c.height += kMenuSeparator;
            continue;
        }
        c.labelW = std::max(c.labelW, mnemonicWidth(f, label(m.text)));
        c.accelW = std::max(c.accelW, f.width(accelerator(m.text)));
        c.height += rowH;
    }
    int width = static_cast<int>(columns.size()) - 1, height = 0;  // a pixel between columns
    for (const Column &c : columns) {
        width += c.width();
        height = std::max(height, c.height);
    }
    PopupPlace place;
    Rect &r = place.rect;
    r = {x, y, width + 2, height + 2};
    // On the screen, the shadow too.
    r.x = std::clamp(r.x, 0, std::max(0, kScreenWidth - r.w - 2));
    r.y = std::clamp(r.y, 0, std::max(0, kScreenHeight - r.h - 2));
    c_.fill({r.x + 2, r.y + 2, r.w, r.h}, kDarkGrey);
    c_.fill(r, sys::kMenu);
    c_.frame(r, kBlack);
    f_.hits.push_back({Hit::MenuPopup, r, window, 0, -1});
    int cx = r.x + 1;
    for (size_t n = 0; n < columns.size(); ++n) {
        const Column &c = columns[n];
        if (n > 0) {
            if (c.barBreak) c_.vline(cx, r.y + 1, r.h - 2, kBlack);
            ++cx;
        }
        const int cw = c.width();
        int cy = r.y + 1;
        for (size_t i : c.items) {
            const MenuItem &m = entries[i];
            if (m.flags & MF_SEPARATOR) {
                c_.hline(cx, cy + kMenuSeparator / 2, cw, kBlack);
                cy += kMenuSeparator;
                continue;
            }
            const Rect row{cx, cy, cw, rowH};
            if (lit(m)) c_.fill(row, sys::kHighlight);
            const uint8_t ink =
                grey(m) ? sys::kGrayText : lit(m) ? sys::kHighlightText : sys::kMenuText;
            if (m.flags & MF_CHECKED) checkMark(row.x + 4, row.y + row.h / 2, ink);
            drawMnemonic(c_, f, row.x + kMenuLeft, row.y + kMenuItemPad, label(m.text), ink);
            std::string_view acc = accelerator(m.text);
            if (!acc.empty())
                f.draw(c_, row.right() - kMenuRight - f.width(acc), row.y + kMenuItemPad, acc, ink);
            if (m.flags & MF_POPUP) rightArrow(c_, row.right() - kMenuRight / 2, row.y + row.h / 2, ink);
            f_.hits.push_back({Hit::BarItem, row, window, 0, idBase + static_cast<int>(i)});
            place.rows.push_back({i, row});
            cy += rowH;
        }
        cx += cw;
    }
    return place;
}

}  // namespace render::paint
