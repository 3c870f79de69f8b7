#include "window_table.h"

#include <algorithm>
#include <cstdlib>

#include "display.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace session {

namespace {
int32_t orDefault(int32_t v, int32_t def) {
    return v == CW_USEDEFAULT ? def : v;
}

// The size Windows gives an overlapped window made with CW_USEDEFAULT for its width: three
// quarters of the screen each way.
constexpr int32_t kDefaultWidth = wire::kScreenWidth * 3 / 4,
                  kDefaultHeight = wire::kScreenHeight * 3 / 4;

// What a ShowWindow command makes of a window: visible, iconic and maximized (nullopt: kept),
// and what it does to the activation.
struct ShowEffect {
    bool visible;
    std::optional<bool> iconic, maximized;
    enum { Keep, Activate, Deactivate } activation;
};

// Empty braces leave iconic or maximized as it was: SW_SHOW keeps a maximized window maximized,
// while SW_RESTORE clears both.
std::optional<ShowEffect> effectOf(uint16_t cmd) {
    using E = ShowEffect;
    switch (cmd) {
        case SW_HIDE:
            return E{false, {}, {}, E::Deactivate};
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            return E{true, false, false, E::Activate};
        case SW_SHOWMINIMIZED:
            return E{true, true, false, E::Activate};
        case SW_SHOWMAXIMIZED:
            return E{true, false, true, E::Activate};
        case SW_SHOWNOACTIVATE:
            return E{true, false, false, E::Keep};
        case SW_SHOW:
            return E{true, {}, {}, E::Activate};
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            return E{true, true, false, E::Deactivate};
        case SW_SHOWNA:
            return E{true, {}, {}, E::Keep};
    }
    return std::nullopt;
}
}  // namespace

Window *WindowTable::get(uint16_t hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const Window *WindowTable::get(uint16_t hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

uint16_t WindowTable::newHwnd() {
    for (;;) {
        uint16_t h = nextHwnd_;
        nextHwnd_ = static_cast<uint16_t>(nextHwnd_ + 4);
        // Handles run in steps of 4 from 0x2000 to 0xFEFC and then start over, so the test below
        // must skip those still in use.
        if (nextHwnd_ < 0x2000 || nextHwnd_ >= 0xFF00) nextHwnd_ = 0x2000;
        if (h != 0 && h != 0xFFFF && !windows_.count(h)) return h;
    }
}

uint16_t WindowTable::create(uint32_t owner, const std::string &module, const WindowClass &cls,
                             const wire::CreateWindow &r) {
    bool child = (r.style & WS_CHILD) != 0;
    Window w;
    w.hwnd = newHwnd();
    w.owner = owner;
    w.module = module;
    w.cls = &cls;
    w.className = cls.name;
    w.title = r.title;
    w.style = r.style;
    w.parent = child ? r.parent : 0;
    w.id = child ? r.menuOrId : 0;
    place(w, r);
    w.enabled = !(r.style & WS_DISABLED);
    w.visible = (r.style & WS_VISIBLE) != 0;
    w.iconic = (r.style & WS_MINIMIZE) != 0;
    w.needsPaint = w.visible;
    w.erase = true;
    if (!child && r.parent) w.facts.owner.set(r.parent);
    uint16_t hwnd = w.hwnd;
    windows_[hwnd] = std::move(w);
    if (!child) zorder_.insert(zorder_.begin(), hwnd);
    return hwnd;
}

// CW_USEDEFAULT, as Windows takes it: an overlapped window's position defaulted (x; y is then not
// read) cascades, each next one a caption's height down and right of the last and back to the
// corner when it would leave the screen; its size defaulted (the width; the height is then not
// read) is the default size. A pop-up's or a child's is 0.
void WindowTable::place(Window &w, const wire::CreateWindow &r) {
    if (r.style & (WS_POPUP | WS_CHILD)) {
        w.x = orDefault(r.x, 0);
        w.y = orDefault(r.y, 0);
        w.w = orDefault(r.w, 0);
        w.h = orDefault(r.h, 0);
        return;
    }
    bool defaultSize = r.w == CW_USEDEFAULT;
    w.w = defaultSize ? kDefaultWidth : r.w;
    w.h = defaultSize ? kDefaultHeight : r.h;
    if (r.x != CW_USEDEFAULT) {
        w.x = r.x;
        w.y = orDefault(r.y, 0);
        return;
    }
    int32_t at = cascade_ * wire::kCaptionHeight;
    if (at + w.w > wire::kScreenWidth || at + w.h > wire::kScreenHeight) cascade_ = 0, at = 0;
    w.x = w.y = at;
    ++cascade_;
}

uint16_t WindowTable::createDos(uint32_t owner, const std::string &module, bool windowed) {
    Window w;
    w.hwnd = newHwnd();
    w.owner = owner;
    w.module = module;
    w.className = "WinOldAp";
    w.title = module;
    if (windowed) {
        // The screen's 640x400 pixels inside a one-pixel frame and the caption: as wide as
        // the display, its frame just off it, below a caption's height of the desktop.
        w.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        w.x = -1;
        w.y = wire::kCaptionHeight;
        w.w = 80 * 8 + 2;
        w.h = 25 * 16 + wire::kCaptionHeight + 2;
        w.visible = true;  // WinOldAp draws the screen itself: nothing to paint
    }
    uint16_t hwnd = w.hwnd;
    windows_[hwnd] = std::move(w);
    zorder_.push_back(hwnd);
    // Its system menu is WinOldAp's, there from the start.
    if (windowed) systemMenu(windows_[hwnd]);
    return hwnd;
}

std::vector<uint16_t> WindowTable::descendants(uint16_t hwnd) const {
    std::vector<uint16_t> out{hwnd};
    // The list grows while it is walked, which puts children after their parents. An index is used
    // because push_back may move the elements.
    for (size_t i = 0; i < out.size(); ++i)
        for (auto &[h, w] : windows_)
            if (w.parent == out[i]) out.push_back(h);
    return out;
}

bool WindowTable::activateNext(uint16_t leaving, uint16_t owner) {
    active_ = 0;
    auto can = [&](uint16_t h) {
        const Window *w = get(h);
        return h != leaving && w && w->parent == 0 && w->visible && w->enabled;
    };
    uint16_t next = can(owner) ? owner : 0;
    // A window before an icon: icons lie beneath the windows, and are taken when nothing else is.
    for (bool icons : {false, true})
        for (auto h : zorder_)
            if (!next && can(h) && get(h)->iconic == icons) next = h;
    if (!next) return false;
    active_ = next;
    if (!get(next)->iconic) focus_ = next;
    return true;
}

std::vector<uint16_t> WindowTable::remove(uint16_t hwnd) {
    std::vector<uint16_t> gone;
    bool wasActive = false;
    uint16_t owner = 0;
    for (auto h : descendants(hwnd)) {
        Window *w = get(h);
        if (!w) continue;
        if (w->sysMenu) menus_.erase(w->sysMenu);
        if (focus_ == h) focus_ = 0;
        if (active_ == h) {
            wasActive = true;
            owner = w->facts.owner.get().value_or(0);
        }
        std::erase(zorder_, h);
        windows_.erase(h);
        gone.push_back(h);
    }
    if (wasActive) activateNext(hwnd, owner);
    return gone;
}

std::vector<uint16_t> WindowTable::taskGone(uint32_t owner) {
    std::vector<uint16_t> gone;
    for (;;) {
        // The search starts afresh each round, because remove erases map entries and may take more
        // than the window found.
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [owner](auto &p) { return p.second.owner == owner; });
        if (it == windows_.end()) return gone;
        // The topmost window of the task's that holds this one goes, with all it holds.
        uint16_t top = it->first;
        while (const Window *p = get(get(top)->parent))
            if (p->owner == owner)
                top = p->hwnd;
            else
                break;
        // Windows of other tasks inside this one go too, so gone can hold handles the task did not
        // own.
        auto some = remove(top);
        gone.insert(gone.end(), some.begin(), some.end());
    }
}

std::optional<bool> WindowTable::show(Window &w, uint16_t cmd) {
    auto e = effectOf(cmd);
    if (!e) return std::nullopt;
    bool was = w.visible;
    w.visible = e->visible;
    if (e->iconic) w.iconic = *e->iconic;
    if (e->maximized) w.maximized = *e->maximized;
    systemMenuFollows(w);
    if (e->activation == ShowEffect::Deactivate) {
        if (focus_ == w.hwnd) focus_ = 0;
        // A window minimised with nothing else to take over stays active, as its icon.
        if (active_ == w.hwnd && !activateNext(w.hwnd, w.facts.owner.get().value_or(0)) &&
            w.visible)
            active_ = w.hwnd;
    }
    if (w.visible) {
        w.needsPaint = true;
        w.erase = true;
    }
    if (e->activation == ShowEffect::Activate && w.parent == 0) {
        active_ = w.hwnd;
        if (!w.iconic) focus_ = w.hwnd;
        std::erase(zorder_, w.hwnd);
        zorder_.insert(zorder_.begin(), w.hwnd);
    }
    return was;
}

bool WindowTable::activate(Window &w) {
    if (w.parent != 0 || !w.visible || !w.enabled) return false;
    active_ = w.hwnd;
    const Window *f = get(focus_);
    while (f && f->hwnd != w.hwnd) f = get(f->parent);
    if (!f && !w.iconic) focus_ = w.hwnd;
    std::erase(zorder_, w.hwnd);
    zorder_.insert(zorder_.begin(), w.hwnd);
    return true;
}

void WindowTable::setText(Window &w, const std::string &text) {
    w.title = text;
    w.needsPaint = w.visible;
}

void WindowTable::setRect(Window &w, int32_t x, int32_t y, int32_t cx, int32_t cy, bool repaint) {
    w.x = x;
    w.y = y;
    w.w = cx;
    w.h = cy;
    if (!repaint) return;
    if (w.visible) invalidate(w, true);
    if (Window *p = get(w.parent); p && p->visible) invalidate(*p, true);
}

void WindowTable::invalidate(Window &w, bool erase) {
    w.needsPaint = true;
    // Once asked for, erasing stays pending until beginPaint: a later call with erase false must
    // not cancel it.
    w.erase = w.erase || erase;
}

bool WindowTable::beginPaint(Window &w) {
    bool erase = w.erase;
    w.needsPaint = w.erase = false;
    return erase;
}

uint16_t WindowTable::setFocus(uint16_t hwnd) {
    uint16_t prev = focus();
    focus_ = hwnd;
    return prev;
}

void WindowTable::setFacts(Window &w, const wire::WindowFacts &facts) {
    w.facts.merge(facts);
}

Window *WindowTable::resolve(const std::string &name, std::string *error) {
    char *end = nullptr;
    // Base 0 takes decimal and 0x forms, so "8192" and "0x2000" name the same handle. A number
    // that is no window's handle is tried as a title.
    unsigned long h = std::strtoul(name.c_str(), &end, 0);
    if (!name.empty() && *end == 0 && h <= 0xFFFF)
        if (Window *w = get(static_cast<uint16_t>(h))) return w;
    // The search runs front to back, so the frontmost of two equal titles wins. Child windows are
    // not in zorder_ and can be named only by handle.
    for (auto hwnd : zorder_)
        if (Window *w = get(hwnd); w && w->title == name) return w;
    for (auto hwnd : zorder_)
        if (Window *w = get(hwnd); w && common::upper(w->title) == common::upper(name)) return w;
    *error = "no window titled '" + name + "'";
    return nullptr;
}

}  // namespace session
