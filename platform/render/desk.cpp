#include "desk.h"

#include <algorithm>
#include <cstdio>

#include "menu_path.h"
#include "text_helpers.h"

namespace render {

namespace {

constexpr uint16_t kScRestore = 0xF120, kScMinimize = 0xF020, kScMaximize = 0xF030,
                   kScClose = 0xF060;

const Element *find(const Scene &s, uint16_t handle) {
    for (auto &w : s.windows)
        if (w.handle == handle) return &w;
    return nullptr;
}

bool selectable(const MenuItem &m) {
    return !(m.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The window that has the keyboard: the active one, else the topmost that is shown.
const Element *keyWindow(const Scene &s) {
    for (auto &w : s.windows)
        if (w.visible && w.active) return &w;
    for (auto &w : s.windows)
        if (w.visible) return &w;
    return nullptr;
}

// Whether a user works the window's menu bar: an item of the bar is lit, or a popup open.
bool menuWorked(const Element &w) {
    if (w.menuOpen > 0) return true;
    for (const MenuItem &m : w.menuBar)
        if (m.depth == 0 && (m.flags & MF_HILITE)) return true;
    return false;
}

const Element *workedMenu(const Scene &s) {
    for (auto &w : s.windows)
        if (w.visible && !w.iconic && menuWorked(w)) return &w;
    return nullptr;
}

// A menu click's target: the item's positions ("0,5"), those in TrackPopupMenu's popup marked
// with a T ("T2").
std::string positionsText(const Element &w, int id) {
    const bool tracked = id >= Hit::kTrackedItem;
    std::string out = tracked ? "T" : "";
    const auto &entries = tracked ? w.trackedMenu : w.menuBar;
    const size_t entry = static_cast<size_t>(tracked ? id - Hit::kTrackedItem : id);
    bool first = true;
    for (uint8_t p : wire::menuPositions(entries, entry)) {
        out += (first ? "" : ",") + std::to_string(p);
        first = false;
    }
    return out;
}

}  // namespace

std::string handleName(uint16_t h) {
    return common::hex4(h);
}

// Only the returned copy loses a stale menu; menu_ itself stays set until a later click or key
// resets it.
Scene Desk::show(Scene scene) const {
    scene.menu = menu_;
    // A menu whose window has gone, or lost its system menu, is closed.
    if (scene.menu) {
        const Element *w = find(scene, scene.menu->window);
        if (!w || !w->visible || w->sysMenu.empty()) scene.menu.reset();
    }
    return scene;
}

// Closes the menu whatever the outcome. An index of -1 (nothing highlighted), a separator or a
// greyed item sends no command.
std::vector<Command> Desk::choose(const Element &w, int index) {
    menu_.reset();
    if (index < 0 || index >= static_cast<int>(w.sysMenu.size()) || !selectable(w.sysMenu[index]))
        return {};
    return {{Command::Menu, handleName(w.handle), std::to_string(w.sysMenu[index].id)}};
}

std::vector<Command> Desk::click(const Scene &scene, const Frame &frame, int x, int y, bool dbl) {
    const Hit *hit = frame.at(x, y);
    const uint16_t wasOpenFor = menu_ ? menu_->window : 0;
    if (hit && hit->part == Hit::MenuItem) {
        if (const Element *w = find(scene, hit->window)) return choose(*w, hit->id);
        menu_.reset();
        return {};
    }
    menu_.reset();
    // A window's menu bar: a click on its items goes to it; while it is worked, a click
    // anywhere else closes it and does nothing more.
    const Element *worked = workedMenu(scene);
    const bool onMenu = hit && (hit->part == Hit::BarItem || hit->part == Hit::MenuBar ||
                                hit->part == Hit::MenuPopup);
    std::vector<Command> out;
    if (worked && !(onMenu && hit->window == worked->handle))
        out.push_back({Command::MenuClick, handleName(worked->handle), ""});
    if (onMenu && hit->part == Hit::BarItem)
        if (const Element *w = find(scene, hit->window)) {
            // The window of a menu worked is the active one, which the keys go to.
            if (!w->active) out.push_back({Command::Activate, handleName(w->handle), ""});
            out.push_back({Command::MenuClick, handleName(w->handle), positionsText(*w, hit->id)});
        }
    if (worked || onMenu) return out;
    if (!hit) return {};
    const Element *w = find(scene, hit->window);
    if (!w) return {};
    auto sysCommand = [&](uint16_t id) -> std::vector<Command> {
        for (auto &m : w->sysMenu)
            if (m.id == id && selectable(m))
                return {{Command::Menu, handleName(w->handle), std::to_string(id)}};
        return {};
    };
    switch (hit->part) {
        case Hit::Icon:
            if (dbl) return sysCommand(kScRestore);
            [[fallthrough]];
        case Hit::SysMenuBox:
            if (dbl && hit->part == Hit::SysMenuBox) return sysCommand(kScClose);
            // A second click on what opened the menu closes it again.
            if (!w->sysMenu.empty() && (wasOpenFor != w->handle || dbl))
                menu_ = Scene::OpenMenu{w->handle, -1};
            return {};
        case Hit::MinimizeBox:
            return sysCommand(kScMinimize);
        case Hit::MaximizeBox:
            return sysCommand(w->maximized ? kScRestore : kScMaximize);
        case Hit::Control:
            return {{Command::Click, handleName(w->handle), std::to_string(hit->id)}};
        case Hit::Caption:
            if (dbl && (w->style & WS_MAXIMIZEBOX))
                return sysCommand(w->maximized ? kScRestore : kScMaximize);
            [[fallthrough]];
        case Hit::Window:
        case Hit::Client:
            // A click on a window that is not the active one makes it so.
            if (!w->active) return {{Command::Activate, handleName(w->handle), ""}};
            return {};
        case Hit::MenuItem:
        case Hit::BarItem:
        case Hit::MenuBar:
        case Hit::MenuPopup:
            return {};
    }
    return {};
}

std::vector<Command> Desk::drag(const Scene &scene, const Frame &frame, int x, int y, int x2,
                               int y2) {
    const Hit *hit = frame.at(x, y);
    if (!hit || hit->part != Hit::Client) return {};
    const Element *w = find(scene, hit->window);
    if (!w || w->textCells.empty() || w->textMark.w == 0) return {};
    const Rect client = hit->rect;
    auto cell = [&](int px, int py) {
        return std::pair{std::clamp((py - client.y) / 16, 0, 24),
                         std::clamp((px - client.x) / 8, 0, 79)};
    };
    auto [r1, c1] = cell(x, y);
    auto [r2, c2] = cell(x2, y2);
    return {{Command::Menu, handleName(w->handle),
             "Mark " + std::to_string(std::min(r1, r2)) + " " + std::to_string(std::min(c1, c2)) +
                 " " + std::to_string(std::max(r1, r2)) + " " + std::to_string(std::max(c1, c2))}};
}

// While a menu is open, keys stay here; only Enter can send something, the chosen item.
std::vector<Command> Desk::key(const Scene &scene, const std::string &name) {
    if (menu_) {
        const Element *w = find(scene, menu_->window);
        if (!w || name == "Escape") {
            menu_.reset();
            return {};
        }
        int n = static_cast<int>(w->sysMenu.size());
        if (name == "Enter") return choose(*w, menu_->highlight);
        if ((name == "Down" || name == "Up") && n > 0) {
            // Up adds n - 1 modulo n, one step back without going negative: with 5 items, from 0
            // to (0 + 4) % 5 = 4. Separators are skipped but greyed items are not, and the limit
            // of n tries ends the loop in a menu of separators alone.
            int step = name == "Down" ? 1 : n - 1, i = menu_->highlight;
            for (int tries = 0; tries < n; ++tries) {
                i = i < 0 ? (name == "Down" ? 0 : n - 1) : (i + step) % n;
                if (!(w->sysMenu[i].flags & MF_SEPARATOR)) break;
            }
            menu_->highlight = i;
        }
        return {};
    }
    const Element *w = keyWindow(scene);
    if (!w) return {};
    // The session knows the keys by these names and says which it does not.
    if (name.empty()) return {};
    return {{Command::Key, handleName(w->handle), name}};
}

}  // namespace render
