/*
 * Turns a scene into a picture and, in the same pass, into the list of rectangles that says what
 * lies where. Geometry comes first: layoutWindow works out a window's parts without painting, and
 * both the painting and the cutting out of a single window rely on it. The scene lists its windows
 * front first, so draw walks them backwards: icons, then open windows, then menu bar popups, then
 * the system menu. Painting and recording must keep the same order, because a point is resolved by
 * searching the records from the last to the first.
 */
#include "draw.h"

#include <algorithm>
#include <map>

#include "painter.h"
#include "text_helpers.h"

namespace render {

using namespace paint;

// The pointer leads into hits, so it holds only while the frame lives and nothing more is added to
// the list.
const Hit *Frame::at(int x, int y) const {
    // Parts are recorded as they are drawn, a window's frame before its caption boxes, client
    // area and controls, and a window before the ones above it: the last that holds the point
    // is the one seen there.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (it->rect.contains(x, y)) return &*it;
    return nullptr;
}

// Searches from the last record back, so a control recorded twice, as one with its list dropped
// is, gives the later rectangle.
std::optional<Rect> Frame::rectOf(uint16_t handle, Hit::Part part) const {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (part == Hit::Control ? (it->part == Hit::Control && it->control == handle)
                                 : (it->window == handle && it->part == part))
            return it->rect;
        // Window is the default part, so a caller may pass a control's handle without saying that
        // it is one.
        if (part == Hit::Window && it->part == Hit::Control && it->control == handle)
            return it->rect;
    }
    return std::nullopt;
}

// With base units of 8 by 16, the rectangle {10, 20, 50, 14} becomes {20, 40, 100, 28}. The
// product is taken before the division, so only the final fraction is lost: 3 units at a base of 7
// are 21 / 4 = 5 pixels.
Rect dialogToPixels(const Rect &du, BaseUnits base) {
    return {du.x * base.x / 4, du.y * base.y / 8, du.w * base.x / 4, du.h * base.y / 8};
}

// Slots fill from the left, and a full row continues in the one above it. On a screen 480 high the
// first row's icons have their top at 424, the second row's at 360.
Rect iconSlot(int n) {
    const int perRow = kScreenWidth / kIconSpacing;
    int col = n % perRow, row = n / perRow;
    int x = col * kIconSpacing + (kIconSpacing - Icon::kSize) / 2;
    int y = kScreenHeight - (row + 1) * 64 + 8;
    return {x, y, Icon::kSize, Icon::kSize};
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

// Every place is relative to the client area's corner. layoutWindow calls this for the size and
// messageBox again for the painting, so the result must depend on nothing but the element and the
// fonts.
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
    // Text shorter than the icon is centred against it; taller text starts at the top margin and
    // pushes the buttons down.
    if (w.stock != StockIcon::None && textH < Icon::kSize)
        textY = margin + (Icon::kSize - textH) / 2;
    b.text = {textX, textY, textW, textH};

    const int buttonW = 64, buttonH = f.height() + 10, gap = 12;
    int n = 0;
    for (auto &c : w.children)
        if (c.kind == Kind::PushButton || c.kind == Kind::DefPushButton) ++n;
    // Two buttons take 2 * 64 + 12 = 140 pixels. Without the max, a box with no buttons would have
    // a row of -12.
    int rowW = n * buttonW + std::max(0, n - 1) * gap;
    int top = std::max(b.text.bottom(), w.stock != StockIcon::None ? b.icon.bottom() : 0) + margin;
    // The widest of the text, the button row and the title decides. For the 140-pixel row of two
    // buttons that is at least 172, and the row then starts at (172 - 140) / 2 = 16.
    b.clientW = std::max({textX + textW + margin, rowW + 2 * margin,
                          f.width(w.title) + 2 * kCaptionHeight + 2 * margin});
    b.clientH = top + buttonH + margin;
    int x = (b.clientW - rowW) / 2;
    for (int i = 0; i < n; ++i)
        b.buttons.push_back({x + i * (buttonW + gap), top, buttonW, buttonH});
    return b;
}

// A dialog that names no font counts as using the system font. dialogFont and dialogUnits both ask
// here, so the letters and the base units they fall back on are chosen by the same rule.
bool systemFont(const Element &w) {
    return w.fontFace.empty() || common::equalsIgnoreCase(w.fontFace, "System");
}

// A dialog's font for its text: the system font unless its template names another; that one
// as an installed bitmap font has it, else 8-point Helv.
const Font &dialogFont(const Element &w) {
    if (systemFont(w)) return *fonts().system;
    const Font *named = Fonts::named(w.fontFace, w.fontPoints);
    return named ? *named : *fonts().dialog;
}

// The base units a dialog was laid out with, so that its controls lie where the session has
// them; for a dialog that does not say, the system font's or 8-point Helv's.
BaseUnits dialogUnits(const Element &w) {
    if (w.baseUnits) return *w.baseUnits;
    return (systemFont(w) ? *fonts().system : *fonts().dialog).baseUnits();
}

// A window's own bars take their room from its client area: a bar is kScrollBarSize across,
// less the line it shares with the frame (or the caption's line above a vertical bar). A dialog's
// client area stays the size of its template.
void ownScrollBars(const Element &w, WindowLayout &l) {
    if (w.kind != Kind::Overlapped) return;
    const bool v = w.style & WS_VSCROLL, h = w.style & WS_HSCROLL;
    const int room = kScrollBarSize - 1;
    Rect &c = l.client;
    // Both sizes are reduced before either bar is placed, since each bar's length follows the
    // client area that is left; placing one earlier would run it through the corner square.
    if (v) c.w = std::max(0, c.w - room);
    if (h) c.h = std::max(0, c.h - room);
    if (v) l.vbar = {c.right(), c.y - 1, kScrollBarSize, c.h + 2};
    if (h) l.hbar = {c.x - 1, c.bottom(), c.w + 2, kScrollBarSize};
    if (v && h) l.corner = {c.right() + 1, c.bottom() + 1, room - 1, room - 1};
}

}  // namespace

// For a dialog or a message box the size given is the client area's and the frame is added around
// it; for other windows rect is already the outer rectangle.
WindowLayout layoutWindow(const Element &w) {
    WindowLayout l;
    const bool caption = hasCaption(w);
    if (w.kind == Kind::Dialog || w.kind == Kind::MessageBox) {
        l.border = kDialogFrame;
        int cw = w.rect.w, ch = w.rect.h;
        int x = w.rect.x, y = w.rect.y;
        // The template's units replace the size only; the position still comes from rect.
        // Painter::child converts the controls with the same units, so they fit the client area
        // computed here.
        if (w.kind == Kind::Dialog && w.du) {
            Rect px = dialogToPixels(*w.du, dialogUnits(w));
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
        // The frame is pushed just off the screen, so that what remains inside it is exactly the
        // screen: with a border of 4, {-4, -4, 648, 488} inset by 4 is {0, 0, 640, 480}.
        l.outer = {-l.border, -l.border, kScreenWidth + 2 * l.border, kScreenHeight + 2 * l.border};
    } else {
        l.outer = w.rect;
        l.border = (w.style & WS_THICKFRAME)              ? kSizingFrame
                   : (w.style & (WS_BORDER | WS_CAPTION)) ? 1
                                                          : 0;
    }
    Rect inner = l.outer.inset(l.border);
    if (caption) {
        // One pixel less than the caption's full height, which leaves a line between the caption
        // and what follows.
        l.caption = {inner.x, inner.y, inner.w, kCaptionHeight - 1};
        const int box = kCaptionHeight - 1;
        if (w.style & WS_SYSMENU) l.sysBox = {inner.x, inner.y, box, box};
        int right = inner.right();
        if (w.style & WS_MAXIMIZEBOX) {
            l.maxBox = {right - box, inner.y, box, box};
            // The minimize box moves left only when there is a maximize box; alone, it takes the
            // right-hand corner.
            right -= box;
        }
        if (w.style & WS_MINIMIZEBOX) l.minBox = {right - box, inner.y, box, box};
        l.client = {inner.x, inner.y + kCaptionHeight, inner.w, inner.h - kCaptionHeight};
    } else {
        l.client = inner;
    }
    if (w.kind == Kind::Overlapped && !w.menuBar.empty()) {
        l.menuBar = {l.client.x, l.client.y, l.client.w, kMenuBarHeight - 1};
        l.client.y += kMenuBarHeight;
        l.client.h = std::max(0, l.client.h - kMenuBarHeight);
    }
    // Comes last because the bars are cut from the client area that the caption and the menu bar
    // have left.
    ownScrollBars(w, l);
    return l;
}

uint8_t textAttributeColour(int number) {
    // The text display's colour numbers (blue is 1, red 4) as the palette's.
    static constexpr uint8_t kTextColours[16] = {
        kBlack,    kDarkBlue, kDarkGreen, kDarkCyan, kDarkRed, kDarkMagenta, kDarkYellow, kLightGrey,
        kDarkGrey, kBlue,     kGreen,     kCyan,     kRed,     kMagenta,     kYellow,     kWhite};
    // The mask keeps the index inside the table whatever the number: 0x17 gives entry 7, light
    // grey.
    return kTextColours[number & 0x0F];
}

std::optional<TextCursor> textCursor(const Scene &scene, const Frame &frame) {
    constexpr int kColumns = 80, kRows = 25, kCellW = 8, kCellH = 16;
    // Windows are listed front first, so the first one that has text cells settles the answer:
    // when its cursor is hidden, no DOS window further back is tried.
    for (const Element &w : scene.windows) {
        if (!w.visible || w.iconic || w.textCells.empty()) continue;
        if (w.cursorRow < 0 || w.cursorRow >= kRows || w.cursorColumn < 0 ||
            w.cursorColumn >= kColumns)
            return std::nullopt;
        auto client = frame.rectOf(w.handle, Hit::Client);
        if (!client) return std::nullopt;
        const Rect r{client->x + w.cursorColumn * kCellW,
                     client->y + w.cursorRow * kCellH + kCellH - 2, kCellW, 2};
        // Shown only where nothing lies over it.
        for (const auto &[x, y] : {std::pair{r.x, r.y}, std::pair{r.x + r.w - 1, r.y + r.h - 1}}) {
            // Two opposite corners of the cursor's bar are tested, and the part on top at each
            // must belong to this window.
            const Hit *hit = frame.at(x, y);
            if (!hit || hit->window != w.handle) return std::nullopt;
        }
        // Cells are byte pairs, the character and then its attribute, so row 1, column 2 has its
        // attribute at 2 * 82 + 1 = 165. A buffer too short for the cell gives 0x07, light grey on
        // black.
        const size_t at = 2 * (static_cast<size_t>(w.cursorRow) * kColumns + w.cursorColumn) + 1;
        const uint8_t attr = at < w.textCells.size() ? w.textCells[at] : 0x07;
        return TextCursor{r, textAttributeColour((attr >> 4) & 0x07)};
    }
    return std::nullopt;
}

namespace paint {

void Painter::window(const Element &w, int iconIndex, bool menuOpen) {
    if (!w.visible) return;
    if (w.iconic) {
        icon(w, iconIndex);
        return;
    }
    WindowLayout l = layoutWindow(w);
    // Recorded before the frame and the rest, so that the whole rectangle answers only for points
    // that no later part claims.
    f_.hits.push_back({Hit::Window, l.outer, w.handle});
    frame(w, l);
    if (!l.caption.empty()) caption(w, l, menuOpen);
    if (!l.menuBar.empty()) menuBar(w, l);
    f_.hits.push_back({Hit::Client, l.client, w.handle});
    // Has to come before the clip below, because the bars lie outside the client area.
    windowBars(w, l);
    Canvas::ClipGuard clip(c_, l.client);
    c_.fill(l.client, sys::kWindow);
    if (w.kind == Kind::MessageBox) {
        messageBox(w, l.client);
        return;
    }
    if (!w.textCells.empty()) {
        textScreen(w, l.client);
        return;
    }
    const bool dialog = w.kind == Kind::Dialog;
    const Font &font = dialog ? dialogFont(w) : *fonts().system;
    // A window with program items shows those alone; its other children are neither drawn nor
    // recorded.
    if (w.kind == Kind::Overlapped && isGroup(w)) {
        programItems(w, l.client);
        return;
    }
    // child collects the controls with a dropped list here, as pointers into this window's
    // children, so the list is emptied for each window and used only within this call.
    dropped_.clear();
    for (const Element &c : w.children) child(w, c, l.client, font, dialog);
    // Painted after all the children so that a dropped list covers its neighbours, and recorded a
    // second time so that a click on the list reaches its owner and not the control beneath.
    for (auto &[r, c] : dropped_) {
        f_.hits.push_back({Hit::Control, r, w.handle, c->handle, c->id});
        droppedList(*c, r, font);
    }
}

// A DOS machine's screen: each cell's background (bits 4-6 of its attribute, 8 colours) and
// its character in the foreground (bits 0-3, 16 colours), in the fixed font, and the cursor as
// the two bottom rows of its cell, as a colour text display shows it.
void Painter::textScreen(const Element &w, const Rect &client) {
    auto kTextColours = [](int n) { return textAttributeColour(n); };
    constexpr int kRows = 25, kColumns = 80, kCellW = 8, kCellH = 16;
    const Font &f = Fonts::textScreen();
    c_.fill(client, kBlack);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const size_t at = 2 * (static_cast<size_t>(row) * kColumns + column);
            // A short buffer ends the drawing early; the remaining cells keep the black of the
            // fill above.
            if (at + 1 >= w.textCells.size()) return;
            const uint8_t ch = w.textCells[at];
            uint8_t attr = w.textCells[at + 1];
            // A marked cell is shown inverted.
            const Rect &m = w.textMark;
            // Foreground and background change places, without the bright bit: 0x1F, white on
            // blue, becomes 0x71, blue on light grey.
            if (m.w > 0 && column >= m.x && column < m.x + m.w && row >= m.y && row < m.y + m.h)
                attr = static_cast<uint8_t>(((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
            const int x = client.x + column * kCellW, y = client.y + row * kCellH;
            c_.fill({x, y, kCellW, kCellH}, kTextColours((attr >> 4) & 0x07));
            if (ch != 0 && ch != ' ' && ch != 0xFF)
                f.draw(c_, x, y, std::string_view(reinterpret_cast<const char *>(&ch), 1),
                       kTextColours(attr & 0x0F));
            if (row == w.cursorRow && column == w.cursorColumn)
                c_.fill({x, y + kCellH - 2, kCellW, 2}, kTextColours(attr & 0x0F));
        }
}

void Painter::windowBars(const Element &w, const WindowLayout &l) {
    // A window's bars run from 0 to 100 until the program sets them.
    const ScrollPos unset{0, 0, 100};
    // Clipped to the outer rectangle, since the bars lie beyond the client area and share their
    // outer line with the frame.
    Canvas::ClipGuard clip(c_, l.outer);
    if (!l.vbar.empty()) scrollBar(l.vbar, w.vscroll.value_or(unset), true, w.enabled);
    if (!l.hbar.empty()) scrollBar(l.hbar, w.hscroll.value_or(unset), false, w.enabled);
    if (!l.corner.empty()) c_.fill(l.corner, sys::kButtonFace);
}

bool Painter::isGroup(const Element &w) {
    return std::any_of(w.children.begin(), w.children.end(),
                       [](const Element &c) { return c.kind == Kind::ProgramItem; });
}

void Painter::icon(const Element &w, int n) {
    Rect slot = iconSlot(n);
    const Icon &img = w.icon ? *w.icon : stockIcon(StockIcon::Application);
    img.draw(c_, slot.x, slot.y);
    const Font &f = *fonts().dialog;
    int tw = f.width(w.title);
    Rect title{slot.x + slot.w / 2 - tw / 2 - 2, slot.bottom() + 3, tw + 4, f.height() + 1};
    // The title on a background of its own: the desktop's, or the highlight when it is active.
    c_.fill(title, w.active ? sys::kHighlight : sys::kDesktop);
    f.draw(c_, title.x + 2, title.y, w.title, w.active ? sys::kHighlightText : sys::kWindowText);
    // Icon and title are recorded as one rectangle, as wide as the wider of the two. A minimized
    // window gets no Window record, so it must be looked up by its Icon part.
    Rect all{std::min(slot.x, title.x), slot.y,
             std::max(slot.right(), title.right()) - std::min(slot.x, title.x),
             title.bottom() - slot.y};
    f_.hits.push_back({Hit::Icon, all, w.handle});
}

void Painter::child(const Element &top, const Element &c, const Rect &client, const Font &font,
                    bool dialog) {
    if (!c.visible) return;
    // Only a dialog's direct children are placed in dialog units; everything else is in pixels
    // from its parent's corner.
    Rect r = (dialog && c.du) ? dialogToPixels(*c.du, dialogUnits(top)) : c.rect;
    r.x += client.x;
    r.y += client.y;
    // Recorded ahead of its own children, so that a nested control wins over the one that holds
    // it. The window is the top-level one at any depth.
    f_.hits.push_back({Hit::Control, visibleRect(c, r, font), top.handle, c.handle, c.id});
    control(c, r, font);
    if (listDropped(c)) dropped_.emplace_back(r, &c);
    for (const Element &g : c.children) child(top, g, r, font, false);
}

void Painter::messageBox(const Element &w, const Rect &client) {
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
        // The same two kinds are counted in layoutMessageBox; a change to one test without the
        // other would put buttons out of step with their places.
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

void Painter::programItems(const Element &w, const Rect &client) {
    const Font &f = *fonts().dialog;
    const int cellW = 76, cellH = 64;
    // At least one column, or a window narrower than a cell would divide by zero below. A client
    // area 300 wide has 3 columns, so the fifth item lands in column 1 of row 1.
    const int perRow = std::max(1, client.w / cellW);
    int n = 0;
    for (const Element &c : w.children) {
        // Hidden items are passed over before n counts them, so they leave no gap.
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
                c_.fill({cell.x + (cellW - tw) / 2 - 1, y, tw + 2, f.height()}, sys::kHighlight);
            f.draw(c_, cell.x + (cellW - tw) / 2, y, line,
                   c.focus ? sys::kHighlightText : sys::kWindowText);
            y += f.height();
        }
        f_.hits.push_back({Hit::Control, cell, w.handle, c.handle, c.id});
    }
}

}  // namespace paint

namespace {

// The order of minimized windows along the bottom: by handle, which is the order they were
// made in, so that an icon keeps its place while windows change places above it.
std::map<uint16_t, int> iconOrder(const Scene &scene) {
    // Places are counted afresh for each drawing: of the icons 0x2004 and 0x2010 the first has
    // place 0, and once it is restored the other moves there.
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
    // Icons lie on the desktop, beneath every window: they first, then the windows from the
    // back to the front.
    for (bool icons : {true, false})
        for (auto it = scene.windows.rbegin(); it != scene.windows.rend(); ++it) {
            if (it->iconic != icons) continue;
            bool open = scene.menu && scene.menu->window == it->handle;
            p.window(*it, order.count(it->handle) ? order[it->handle] : 0, open);
        }
    // The popups open from a menu bar lie over every window.
    for (auto it = scene.windows.rbegin(); it != scene.windows.rend(); ++it)
        if (it->visible && !it->iconic && it->menuOpen > 0) p.menuPopups(*it);
    // Drawn last, so the system menu lies over everything, popups included, and its items are the
    // first found at a point.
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
        // In a scene of its own the window has nothing over it, and a minimized one takes place 0,
        // wherever it stands on the real screen.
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
        // Only what the screen would show is copied: a window 200 wide at x = -10 gives a canvas
        // 190 wide, and one wholly off the screen gives none.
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
