#include "draw.h"

#include <algorithm>
#include <map>

#include "palette.h"

namespace render {

namespace {

constexpr int kCaptionHeight = 20;  // with the line under it
constexpr int kSizingFrame = 4;     // black, two of the border colour, black
constexpr int kDialogFrame = 5;     // black, three of the caption colour, black
constexpr int kIconSpacing = 76;
constexpr int kMenuItemPad = 3;
constexpr int kMenuSeparator = 9;
constexpr int kMenuLeft = 16;  // room for a check mark

const Fonts &fonts() {
    return Fonts::get();
}

bool hasCaption(const Element &w) {
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

// A raised 3-D face: light grey, white above and left, dark grey below and right.
void raised(Canvas &c, const Rect &r, int shadow) {
    c.fill(r, sys::kButtonFace);
    c.hline(r.x, r.y, r.w - 1, sys::kButtonHighlight);
    c.vline(r.x, r.y, r.h - 1, sys::kButtonHighlight);
    for (int i = 0; i < shadow; ++i) {
        c.hline(r.x + i, r.bottom() - 1 - i, r.w - i, sys::kButtonShadow);
        c.vline(r.right() - 1 - i, r.y + i, r.h - i, sys::kButtonShadow);
    }
}

// Triangles of the minimize and maximize boxes, pointing down or up, centred on (cx, cy).
void triangle(Canvas &c, int cx, int cy, bool up) {
    for (int i = 0; i < 4; ++i) {
        int row = up ? cy - 2 + i : cy + 1 - i;
        c.hline(cx - i, row, 2 * i + 1, kBlack);
    }
}

}  // namespace

const Hit *Frame::at(int x, int y) const {
    // Parts are recorded as they are drawn, a window's frame before its caption boxes, client
    // area and controls, and a window before the ones above it: the last that holds the point
    // is the one seen there.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (it->rect.contains(x, y)) return &*it;
    return nullptr;
}

std::optional<Rect> Frame::rectOf(uint16_t handle, Hit::Part part) const {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (part == Hit::Control ? (it->part == Hit::Control && it->control == handle)
                                 : (it->window == handle && it->part == part))
            return it->rect;
        if (part == Hit::Window && it->part == Hit::Control && it->control == handle)
            return it->rect;
    }
    return std::nullopt;
}

Rect dialogToPixels(const Rect &du, BaseUnits base) {
    return {du.x * base.x / 4, du.y * base.y / 8, du.w * base.x / 4, du.h * base.y / 8};
}

Rect iconSlot(int n) {
    const int perRow = kScreenWidth / kIconSpacing;
    int col = n % perRow, row = n / perRow;
    int x = col * kIconSpacing + (kIconSpacing - Icon::kSize) / 2;
    int y = kScreenHeight - (row + 1) * 64 + 8;
    return {x, y, Icon::kSize, Icon::kSize};
}

int mnemonicWidth(const Font &font, std::string_view text) {
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        w += font.advance(static_cast<unsigned char>(text[i]));
    }
    return w;
}

int drawMnemonic(Canvas &canvas, const Font &font, int x, int y, std::string_view text,
                 uint8_t colour) {
    const int x0 = x;
    for (size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            underline = text[i] != '&';
        }
        unsigned char ch = static_cast<unsigned char>(text[i]);
        font.draw(canvas, x, y, std::string_view(&text[i], 1), colour);
        if (underline) canvas.hline(x, y + font.ascent() + 1, font.advance(ch), colour);
        x += font.advance(ch);
    }
    return x - x0;
}

std::vector<std::string> wrapText(const Font &font, std::string_view text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Tabs stop every eight characters, as DrawText expands them.
        std::string expanded;
        for (char ch : raw) {
            if (ch != '\t') {
                expanded += ch;
                continue;
            }
            do expanded += ' ';
            while (expanded.size() % 8);
        }
        std::string_view para = expanded;
        // Break the paragraph at blanks, or within a word too long for a line.
        std::string line;
        size_t i = 0;
        if (para.empty()) lines.emplace_back();
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            std::string_view word =
                para.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i + 1);
            std::string candidate = line + std::string(word);
            std::string_view trimmed(candidate);
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
            if (mnemonicWidth(font, trimmed) <= width || line.empty()) {
                if (line.empty() && mnemonicWidth(font, trimmed) > width) {
                    // A word longer than the line: as much of it as fits.
                    size_t n = 1;
                    while (n < word.size() && mnemonicWidth(font, word.substr(0, n + 1)) <= width)
                        ++n;
                    lines.emplace_back(word.substr(0, n));
                    i += n;
                    continue;
                }
                line = candidate;
                i += word.size();
            } else {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

namespace {

// A message box's size and the places of its parts, in its client area.
struct BoxLayout {
    int clientW = 0, clientH = 0;
    Rect icon;
    Rect text;
    std::vector<std::string> lines;
    std::vector<Rect> buttons;
};

BoxLayout layoutMessageBox(const Element &w) {
    const Font &f = *fonts().system;
    BoxLayout b;
    const int margin = 16;
    int textX = margin;
    if (w.stock != StockIcon::None) {
        b.icon = {margin, margin, Icon::kSize, Icon::kSize};
        textX = margin + Icon::kSize + margin;
    }
    b.lines = wrapText(f, w.text, 400);
    int textW = 0;
    for (auto &l : b.lines) textW = std::max(textW, f.width(l));
    int textH = static_cast<int>(b.lines.size()) * f.height();
    int textY = margin;
    if (w.stock != StockIcon::None && textH < Icon::kSize)
        textY = margin + (Icon::kSize - textH) / 2;
    b.text = {textX, textY, textW, textH};

    const int buttonW = 64, buttonH = f.height() + 10, gap = 12;
    int n = 0;
    for (auto &c : w.children)
        if (c.kind == Kind::PushButton || c.kind == Kind::DefPushButton) ++n;
    int rowW = n * buttonW + std::max(0, n - 1) * gap;
    int top = std::max(b.text.bottom(), w.stock != StockIcon::None ? b.icon.bottom() : 0) + margin;
    b.clientW = std::max({textX + textW + margin, rowW + 2 * margin,
                          f.width(w.title) + 2 * kCaptionHeight + 2 * margin});
    b.clientH = top + buttonH + margin;
    int x = (b.clientW - rowW) / 2;
    for (int i = 0; i < n; ++i)
        b.buttons.push_back({x + i * (buttonW + gap), top, buttonW, buttonH});
    return b;
}

BaseUnits dialogUnits() {
    return fonts().dialog->baseUnits();
}

}  // namespace

WindowLayout layoutWindow(const Element &w) {
    WindowLayout l;
    const bool caption = hasCaption(w);
    if (w.kind == Kind::Dialog || w.kind == Kind::MessageBox) {
        l.border = kDialogFrame;
        int cw = w.rect.w, ch = w.rect.h;
        int x = w.rect.x, y = w.rect.y;
        if (w.kind == Kind::Dialog && w.du) {
            Rect px = dialogToPixels(*w.du, dialogUnits());
            cw = px.w;
            ch = px.h;
        } else if (w.kind == Kind::MessageBox) {
            BoxLayout b = layoutMessageBox(w);
            cw = b.clientW;
            ch = b.clientH;
        }
        int ow = cw + 2 * l.border, oh = ch + 2 * l.border + (caption ? kCaptionHeight : 0);
        if (w.kind == Kind::MessageBox) {  // centred on the screen
            x = (kScreenWidth - ow) / 2;
            y = (kScreenHeight - oh) / 2;
        }
        l.outer = {x, y, ow, oh};
    } else if (w.maximized) {
        l.border = (w.style & WS_THICKFRAME) ? kSizingFrame : 1;
        l.outer = {-l.border, -l.border, kScreenWidth + 2 * l.border, kScreenHeight + 2 * l.border};
    } else {
        l.outer = w.rect;
        l.border = (w.style & WS_THICKFRAME)              ? kSizingFrame
                   : (w.style & (WS_BORDER | WS_CAPTION)) ? 1
                                                          : 0;
    }
    Rect inner = l.outer.inset(l.border);
    if (caption) {
        l.caption = {inner.x, inner.y, inner.w, kCaptionHeight - 1};
        const int box = kCaptionHeight - 1;
        if (w.style & WS_SYSMENU) l.sysBox = {inner.x, inner.y, box, box};
        int right = inner.right();
        if (w.style & WS_MAXIMIZEBOX) {
            l.maxBox = {right - box, inner.y, box, box};
            right -= box;
        }
        if (w.style & WS_MINIMIZEBOX) l.minBox = {right - box, inner.y, box, box};
        l.client = {inner.x, inner.y + kCaptionHeight, inner.w, inner.h - kCaptionHeight};
    } else {
        l.client = inner;
    }
    return l;
}

namespace {

class Painter {
  public:
    explicit Painter(Frame &f) : f_(f), c_(f.canvas) {}

    void window(const Element &w, int iconIndex, bool menuOpen) {
        if (!w.visible) return;
        if (w.iconic) {
            icon(w, iconIndex);
            return;
        }
        WindowLayout l = layoutWindow(w);
        f_.hits.push_back({Hit::Window, l.outer, w.handle});
        frame(w, l);
        if (!l.caption.empty()) caption(w, l, menuOpen);
        f_.hits.push_back({Hit::Client, l.client, w.handle});
        Canvas::ClipGuard clip(c_, l.client);
        c_.fill(l.client, sys::kWindow);
        if (w.kind == Kind::MessageBox) {
            messageBox(w, l.client);
            return;
        }
        const bool dialog = w.kind == Kind::Dialog;
        const Font &font = dialog ? *fonts().dialog : *fonts().system;
        if (w.kind == Kind::Overlapped && isGroup(w)) {
            programItems(w, l.client);
            return;
        }
        for (const Element &c : w.children) child(w, c, l.client, font, dialog);
    }

    void menu(const Element &w, int highlight, int iconIndex) {
        const Font &f = *fonts().system;
        int width = 0, height = 2;
        for (auto &item : w.sysMenu) {
            if (item.flags & MF_SEPARATOR) {
                height += kMenuSeparator;
                continue;
            }
            width = std::max(width, mnemonicWidth(f, item.text));
            height += f.height() + 2 * kMenuItemPad;
        }
        width += kMenuLeft + 24 + 2;
        Rect r;
        if (w.iconic) {
            Rect slot = iconSlot(iconIndex);
            r = {slot.x, slot.y - height - 2, width, height};
        } else {
            WindowLayout l = layoutWindow(w);
            r = {l.sysBox.x, l.sysBox.bottom(), width, height};
        }
        r.x = std::clamp(r.x, 0, kScreenWidth - width - 2);
        r.y = std::clamp(r.y, 0, kScreenHeight - height - 2);
        // The shadow the menu casts, then the menu.
        c_.fill({r.x + 2, r.y + 2, r.w, r.h}, kDarkGrey);
        c_.fill(r, sys::kMenu);
        c_.frame(r, kBlack);
        int y = r.y + 1;
        for (size_t i = 0; i < w.sysMenu.size(); ++i) {
            const MenuItem &item = w.sysMenu[i];
            if (item.flags & MF_SEPARATOR) {
                c_.hline(r.x + 1, y + kMenuSeparator / 2, r.w - 2, kBlack);
                y += kMenuSeparator;
                continue;
            }
            Rect row{r.x + 1, y, r.w - 2, f.height() + 2 * kMenuItemPad};
            bool grey = item.flags & (MF_GRAYED | MF_DISABLED);
            bool lit = static_cast<int>(i) == highlight;
            if (lit) c_.fill(row, sys::kHighlight);
            uint8_t ink = lit ? sys::kHighlightText : grey ? sys::kGrayText : sys::kMenuText;
            if (item.flags & MF_CHECKED) checkMark(row.x + 4, row.y + row.h / 2, ink);
            drawMnemonic(c_, f, row.x + kMenuLeft, row.y + kMenuItemPad, item.text, ink);
            f_.hits.push_back({Hit::MenuItem, row, w.handle, 0, static_cast<int>(i)});
            y += row.h;
        }
    }

  private:
    static bool isGroup(const Element &w) {
        return std::any_of(w.children.begin(), w.children.end(),
                           [](const Element &c) { return c.kind == Kind::ProgramItem; });
    }

    void checkMark(int x, int cy, uint8_t ink) {
        for (int i = 0; i < 3; ++i) c_.fill({x + i, cy + i - 1, 1, 2}, ink);
        for (int i = 0; i < 5; ++i) c_.fill({x + 3 + i, cy + 1 - i, 1, 2}, ink);
    }

    void frame(const Element &w, const WindowLayout &l) {
        const Rect &o = l.outer;
        if (l.border == 0) return;
        c_.frame(o, sys::kWindowFrame);
        if (l.border == 1) return;
        Rect band = o.inset(1);
        if (w.kind == Kind::Dialog || w.kind == Kind::MessageBox) {
            c_.frame(band, w.active ? sys::kActiveCaption : sys::kInactiveBorder, l.border - 2);
        } else {
            c_.frame(band, w.active ? sys::kActiveBorder : sys::kInactiveBorder, l.border - 2);
            // The sizing frame's corners are marked off where a drag sizes both ways.
            const int k = kCaptionHeight + l.border;
            for (int t = 0; t < l.border; ++t) {
                c_.set(o.x + k, o.y + t, kBlack);
                c_.set(o.right() - 1 - k, o.y + t, kBlack);
                c_.set(o.x + k, o.bottom() - 1 - t, kBlack);
                c_.set(o.right() - 1 - k, o.bottom() - 1 - t, kBlack);
                c_.set(o.x + t, o.y + k, kBlack);
                c_.set(o.x + t, o.bottom() - 1 - k, kBlack);
                c_.set(o.right() - 1 - t, o.y + k, kBlack);
                c_.set(o.right() - 1 - t, o.bottom() - 1 - k, kBlack);
            }
        }
        c_.frame(o.inset(l.border - 1), sys::kWindowFrame);
    }

    void caption(const Element &w, const WindowLayout &l, bool menuOpen) {
        const Font &f = *fonts().system;
        const uint8_t bg = w.active ? sys::kActiveCaption : sys::kInactiveCaption;
        const uint8_t ink = w.active ? sys::kCaptionText : sys::kInactiveCaptionText;
        c_.fill(l.caption, bg);
        c_.hline(l.caption.x, l.caption.bottom(), l.caption.w, sys::kWindowFrame);
        f_.hits.push_back({Hit::Caption, l.caption, w.handle});
        int left = l.caption.x, right = l.caption.right();
        if (!l.sysBox.empty()) {
            const Rect &b = l.sysBox;
            c_.fill(b, menuOpen ? sys::kHighlight : sys::kButtonFace);
            c_.vline(b.right(), b.y, b.h, sys::kWindowFrame);
            // The bar: long for a main window, short for a dialog box.
            const bool dialogBar = w.kind == Kind::Dialog || w.kind == Kind::MessageBox;
            int barW = dialogBar ? 9 : 13, barX = b.x + (b.w - barW) / 2, barY = b.y + b.h / 2 - 2;
            c_.fill({barX + 1, barY + 1, barW, 3}, sys::kButtonShadow);
            c_.fill({barX, barY, barW, 3}, kWhite);
            c_.frame({barX, barY, barW, 3}, kBlack);
            left = b.right() + 1;
            f_.hits.push_back({Hit::SysMenuBox, b, w.handle});
        }
        if (!l.maxBox.empty()) {
            captionButton(l.maxBox);
            if (w.maximized) {
                triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + 5, true);
                triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + 13, false);
            } else {
                triangle(c_, l.maxBox.x + l.maxBox.w / 2, l.maxBox.y + l.maxBox.h / 2, true);
            }
            right = l.maxBox.x - 1;
            f_.hits.push_back({Hit::MaximizeBox, l.maxBox, w.handle});
        }
        if (!l.minBox.empty()) {
            captionButton(l.minBox);
            triangle(c_, l.minBox.x + l.minBox.w / 2, l.minBox.y + l.minBox.h / 2, false);
            right = l.minBox.x - 1;
            f_.hits.push_back({Hit::MinimizeBox, l.minBox, w.handle});
        }
        Rect text{left, l.caption.y, right - left, l.caption.h};
        Canvas::ClipGuard clip(c_, text);
        int tw = f.width(w.title);
        f.draw(c_, text.x + std::max(2, (text.w - tw) / 2), text.y + (text.h - f.height()) / 2 + 1,
               w.title, ink);
    }

    void captionButton(const Rect &b) {
        c_.vline(b.x - 1, b.y, b.h, sys::kWindowFrame);
        raised(c_, b, 2);
    }

    void icon(const Element &w, int n) {
        Rect slot = iconSlot(n);
        const Icon &img = w.icon ? *w.icon : stockIcon(StockIcon::Application);
        img.draw(c_, slot.x, slot.y);
        const Font &f = *fonts().dialog;
        int tw = f.width(w.title);
        Rect title{slot.x + slot.w / 2 - tw / 2 - 2, slot.bottom() + 3, tw + 4, f.height() + 1};
        if (w.active) c_.fill(title, sys::kHighlight);
        f.draw(c_, title.x + 2, title.y, w.title,
               w.active ? sys::kHighlightText : sys::kWindowText);
        Rect all{std::min(slot.x, title.x), slot.y,
                 std::max(slot.right(), title.right()) - std::min(slot.x, title.x),
                 title.bottom() - slot.y};
        f_.hits.push_back({Hit::Icon, all, w.handle});
    }

    // A control of a window: `client` is its parent's client area on the screen.
    void child(const Element &top, const Element &c, const Rect &client, const Font &font,
               bool dialog) {
        if (!c.visible) return;
        Rect r = (dialog && c.du) ? dialogToPixels(*c.du, dialogUnits()) : c.rect;
        r.x += client.x;
        r.y += client.y;
        f_.hits.push_back({Hit::Control, r, top.handle, c.handle, c.id});
        control(c, r, font);
        for (const Element &g : c.children) child(top, g, r, font, false);
    }

    void control(const Element &c, const Rect &r, const Font &font) {
        Canvas::ClipGuard clip(c_, r);
        const uint8_t ink = c.enabled ? sys::kWindowText : sys::kGrayText;
        switch (c.kind) {
            case Kind::PushButton:
            case Kind::DefPushButton:
                pushButton(c, r, font);
                break;
            case Kind::CheckBox:
            case Kind::RadioButton: {
                const int box = std::min(12, r.h);
                Rect b{r.x, r.y + (r.h - box) / 2, box, box};
                if (c.kind == Kind::RadioButton) {
                    c_.fill(b.inset(1), sys::kWindow);
                    c_.frame(b, sys::kWindowFrame);
                    if (c.checked) c_.fill(b.inset(3), sys::kWindowFrame);
                } else {
                    c_.fill(b, sys::kWindow);
                    c_.frame(b, sys::kWindowFrame);
                    if (c.checked)
                        for (int i = 1; i < box - 1; ++i) {
                            c_.set(b.x + i, b.y + i, sys::kWindowFrame);
                            c_.set(b.right() - 1 - i, b.y + i, sys::kWindowFrame);
                        }
                }
                int tx = b.right() + 4, ty = r.y + (r.h - font.height()) / 2;
                int tw = drawMnemonic(c_, font, tx, ty, c.title, ink);
                if (c.focus)
                    c_.dottedFrame({tx - 1, ty - 1, tw + 2, font.height() + 2}, sys::kWindowFrame);
                break;
            }
            case Kind::GroupBox: {
                int lineY = r.y + font.height() / 2;
                c_.frame({r.x, lineY, r.w, r.h - (lineY - r.y)}, sys::kWindowFrame);
                int tw = mnemonicWidth(font, c.title);
                if (tw > 0) {
                    c_.fill({r.x + 8, r.y, tw + 4, font.height()}, sys::kWindow);
                    drawMnemonic(c_, font, r.x + 10, r.y, c.title, ink);
                }
                break;
            }
            case Kind::Text: {
                int y = r.y;
                for (const std::string &line : wrapText(font, c.title, r.w)) {
                    int w = mnemonicWidth(font, line);
                    int x = c.align == Align::Centre  ? r.x + (r.w - w) / 2
                            : c.align == Align::Right ? r.right() - w
                                                      : r.x;
                    drawMnemonic(c_, font, x, y, line, ink);
                    y += font.height();
                }
                break;
            }
            case Kind::StaticIcon:
                if (c.icon) c.icon->draw(c_, r.x, r.y);
                break;
            case Kind::Edit:
            case Kind::ListBox: {
                c_.fill(r, sys::kWindow);
                if (c.style & WS_BORDER) c_.frame(r, sys::kWindowFrame);
                Rect inner = r.inset((c.style & WS_BORDER) ? 2 : 1);
                Canvas::ClipGuard in(c_, inner);
                int y = inner.y;
                for (const std::string &line : wrapText(font, c.text, inner.w)) {
                    font.draw(c_, inner.x, y, line, ink);
                    y += font.height();
                    if (y > inner.bottom()) break;
                }
                break;
            }
            case Kind::ProgramItem:
            case Kind::Overlapped:
            case Kind::Dialog:
            case Kind::MessageBox:
            case Kind::Other:
                break;
        }
    }

    void pushButton(const Element &c, const Rect &r, const Font &font) {
        const bool def = c.kind == Kind::DefPushButton;
        const int edge = def ? 2 : 1;
        // The black outline, its corners left out: Windows 3.0's rounded button.
        for (int i = 0; i < edge; ++i) {
            c_.hline(r.x + 1, r.y + i, r.w - 2, sys::kWindowFrame);
            c_.hline(r.x + 1, r.bottom() - 1 - i, r.w - 2, sys::kWindowFrame);
            c_.vline(r.x + i, r.y + 1, r.h - 2, sys::kWindowFrame);
            c_.vline(r.right() - 1 - i, r.y + 1, r.h - 2, sys::kWindowFrame);
        }
        raised(c_, r.inset(edge), 2);
        int tw = mnemonicWidth(font, c.title);
        int tx = r.x + (r.w - tw) / 2, ty = r.y + (r.h - font.height()) / 2;
        drawMnemonic(c_, font, tx, ty, c.title, c.enabled ? sys::kButtonText : sys::kGrayText);
        if (c.focus) c_.dottedFrame({tx - 2, ty - 1, tw + 4, font.height() + 2}, sys::kWindowFrame);
    }

    void messageBox(const Element &w, const Rect &client) {
        BoxLayout b = layoutMessageBox(w);
        const Font &f = *fonts().system;
        if (w.stock != StockIcon::None)
            stockIcon(w.stock).draw(c_, client.x + b.icon.x, client.y + b.icon.y);
        int y = client.y + b.text.y;
        for (auto &line : b.lines) {
            f.draw(c_, client.x + b.text.x, y, line, sys::kWindowText);
            y += f.height();
        }
        size_t i = 0;
        for (const Element &c : w.children) {
            if (c.kind != Kind::PushButton && c.kind != Kind::DefPushButton) continue;
            if (i >= b.buttons.size()) break;
            Rect r = b.buttons[i++];
            r.x += client.x;
            r.y += client.y;
            f_.hits.push_back({Hit::Control, r, w.handle, c.handle, c.id});
            Canvas::ClipGuard clip(c_, r);
            pushButton(c, r, f);
        }
    }

    // A Program Manager group: its items' icons in rows, each with its title under it.
    void programItems(const Element &w, const Rect &client) {
        const Font &f = *fonts().dialog;
        const int cellW = 76, cellH = 64;
        const int perRow = std::max(1, client.w / cellW);
        int n = 0;
        for (const Element &c : w.children) {
            if (c.kind != Kind::ProgramItem || !c.visible) continue;
            int col = n % perRow, row = n / perRow;
            ++n;
            Rect cell{client.x + col * cellW, client.y + row * cellH + 4, cellW, cellH};
            int ix = cell.x + (cellW - Icon::kSize) / 2;
            const Icon &img = c.icon ? *c.icon : stockIcon(StockIcon::Application);
            img.draw(c_, ix, cell.y + 4);
            std::vector<std::string> lines = wrapText(f, c.title, cellW - 4);
            int y = cell.y + 4 + Icon::kSize + 3;
            for (auto &line : lines) {
                int tw = f.width(line);
                if (c.focus)
                    c_.fill({cell.x + (cellW - tw) / 2 - 1, y, tw + 2, f.height()},
                            sys::kHighlight);
                f.draw(c_, cell.x + (cellW - tw) / 2, y, line,
                       c.focus ? sys::kHighlightText : sys::kWindowText);
                y += f.height();
            }
            f_.hits.push_back({Hit::Control, cell, w.handle, c.handle, c.id});
        }
    }

    Frame &f_;
    Canvas &c_;
};

// The order of minimized windows along the bottom: by handle, which is the order they were
// made in, so that an icon keeps its place while windows change places above it.
std::map<uint16_t, int> iconOrder(const Scene &scene) {
    std::vector<uint16_t> handles;
    for (auto &w : scene.windows)
        if (w.visible && w.iconic) handles.push_back(w.handle);
    std::sort(handles.begin(), handles.end());
    std::map<uint16_t, int> order;
    for (size_t i = 0; i < handles.size(); ++i) order[handles[i]] = static_cast<int>(i);
    return order;
}

}  // namespace

Frame draw(const Scene &scene) {
    Frame frame;
    frame.canvas.fill({0, 0, kScreenWidth, kScreenHeight}, sys::kDesktop);
    Painter p(frame);
    auto order = iconOrder(scene);
    for (auto it = scene.windows.rbegin(); it != scene.windows.rend(); ++it) {
        bool open = scene.menu && scene.menu->window == it->handle;
        p.window(*it, order.count(it->handle) ? order[it->handle] : 0, open);
    }
    if (scene.menu)
        for (auto &w : scene.windows)
            if (w.handle == scene.menu->window && w.visible) {
                p.menu(w, scene.menu->highlight, order.count(w.handle) ? order[w.handle] : 0);
                break;
            }
    return frame;
}

std::optional<Canvas> drawWindow(const Scene &scene, uint16_t handle) {
    for (const Element &w : scene.windows) {
        if (w.handle != handle || !w.visible) continue;
        Scene alone;
        alone.windows.push_back(w);
        if (scene.menu && scene.menu->window == handle) alone.menu = scene.menu;
        Frame f = draw(alone);
        Rect r;
        if (w.iconic) {
            auto hit = f.rectOf(handle, Hit::Icon);
            if (!hit) return std::nullopt;
            r = *hit;
        } else {
            r = layoutWindow(w).outer;
        }
        r = r.intersect({0, 0, kScreenWidth, kScreenHeight});
        if (r.empty()) return std::nullopt;
        Canvas out(r.w, r.h);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) out.set(x, y, f.canvas.at(r.x + x, r.y + y));
        return out;
    }
    return std::nullopt;
}

}  // namespace render
