// Windows, window classes and system menus.
#include <algorithm>

#include "server.h"
#include "windows_constants.h"

namespace session {

namespace {
// Windows 3.0's system menu, as every window with one starts.
std::vector<MenuItem> standardSystemMenu() {
    return {{SC_RESTORE, 0, "&Restore"},   {SC_MOVE, 0, "&Move"},
            {SC_SIZE, 0, "&Size"},         {SC_MINIMIZE, 0, "Mi&nimize"},
            {SC_MAXIMIZE, 0, "Ma&ximize"}, {0, MF_SEPARATOR, ""},
            {SC_CLOSE, 0, "&Close"},       {0, MF_SEPARATOR, ""},
            {SC_TASKLIST, 0, "S&witch To..."}};
}

// A dialog box (message boxes are dialogs too) can only be moved and closed.
std::vector<MenuItem> systemMenuOf(const Window &w) {
    if (upper(w.className) == "#32770") return {{SC_MOVE, 0, "&Move"}, {SC_CLOSE, 0, "&Close"}};
    return standardSystemMenu();
}
}  // namespace

uint16_t Server::newHwnd() {
    for (;;) {
        uint16_t h = nextHwnd_;
        nextHwnd_ = static_cast<uint16_t>(nextHwnd_ + 4);
        if (nextHwnd_ < 0x2000 || nextHwnd_ >= 0xFF00) nextHwnd_ = 0x2000;
        if (h != 0 && h != 0xFFFF && !windows_.count(h)) return h;
    }
}

const WindowClass *Server::findClass(const std::string &module, const std::string &name) const {
    std::string n = upper(name);
    for (auto &k : classes_)
        if (k->module == module && upper(k->name) == n) return k.get();
    for (auto &k : classes_)
        if (k->module.empty() && upper(k->name) == n) return k.get();
    return nullptr;
}

void Server::on(Client &c, uint32_t seq, const wire::RegisterClass &r) {
    if (c.kind != wire::ClientKind::Task) return refuse(c, seq, "RegisterClass from a non-task");
    if (r.name.empty() || r.exportName.empty())
        return refuse(c, seq, "RegisterClass without a class name or window procedure");
    std::string n = upper(r.name);
    for (auto &k : classes_)
        if (k->module == c.module && upper(k->name) == n) {
            reply(c, seq, wire::RegisterClass::Reply{0});  // the module has it already
            return;
        }
    auto k = std::make_unique<WindowClass>();
    k->module = c.module;
    k->name = r.name;
    k->exportName = r.exportName;
    k->menuName = r.menuName;
    k->style = r.style;
    k->hIcon = r.hIcon;
    k->hCursor = r.hCursor;
    k->hbrBackground = r.hbrBackground;
    classes_.push_back(std::move(k));
    reply(c, seq, wire::RegisterClass::Reply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::CreateWindow &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "CreateWindow from control");
    const WindowClass *k = findClass(c.module, r.className);
    if (!k) {
        log("user", taskName(c) + ": CreateWindow of unknown class '" + r.className + "'");
        reply(c, seq, wire::CreateWindow::Reply{});
        return;
    }
    if (r.parent && !window(r.parent))
        return refuse(c, seq, "CreateWindow with parent " + hex4(r.parent) + ", no such window");
    Window w;
    w.hwnd = newHwnd();
    w.owner = c.id;
    w.module = c.module;
    w.cls = k;
    w.className = k->name;
    w.title = r.title;
    w.style = r.style;
    w.parent = (r.style & WS_CHILD) ? r.parent : 0;
    w.id = (r.style & WS_CHILD) ? r.menuOrId : 0;
    w.x = r.x == CW_USEDEFAULT ? 0 : r.x;
    w.y = r.y == CW_USEDEFAULT ? 0 : r.y;
    w.w = r.w == CW_USEDEFAULT ? 640 : r.w;
    w.h = r.h == CW_USEDEFAULT ? 480 : r.h;
    w.enabled = !(r.style & WS_DISABLED);
    w.visible = (r.style & WS_VISIBLE) != 0;
    w.iconic = (r.style & WS_MINIMIZE) != 0;
    w.needsPaint = w.visible;
    w.erase = true;
    if (!(r.style & WS_CHILD) && r.parent) w.notes.push_back({"owner", hex4(r.parent)});
    uint16_t hwnd = w.hwnd;
    windows_[hwnd] = std::move(w);
    if (!(r.style & WS_CHILD)) zorder_.insert(zorder_.begin(), hwnd);
    reply(c, seq, wire::CreateWindow::Reply{hwnd, k->exportName});
}

uint16_t Server::createDosWindow(Client &c) {
    Window w;
    w.hwnd = newHwnd();
    w.owner = c.id;
    w.module = c.module;
    w.className = "WinOldAp";
    w.title = c.module;
    uint16_t hwnd = w.hwnd;
    windows_[hwnd] = std::move(w);
    zorder_.push_back(hwnd);
    return hwnd;
}

std::vector<uint16_t> Server::descendants(uint16_t hwnd) const {
    std::vector<uint16_t> out{hwnd};
    for (size_t i = 0; i < out.size(); ++i)
        for (auto &[h, w] : windows_)
            if (w.parent == out[i]) out.push_back(h);
    return out;
}

void Server::removeWindow(uint16_t hwnd) {
    for (auto h : descendants(hwnd)) {
        Window *w = window(h);
        if (!w) continue;
        if (w->sysMenu) {
            menus_.erase(w->sysMenu);
            menuWindow_.erase(w->sysMenu);
        }
        timers_.windowGone(h);
        clipboardWindowGone(h);
        if (focus_ == h) focus_ = 0;
        if (active_ == h) active_ = 0;
        std::erase(zorder_, h);
        windows_.erase(h);
    }
}

void Server::on(Client &c, uint32_t seq, const wire::DestroyBegin &r) {
    Window *w = window(r.hwnd);
    if (!w || w->owner != c.id) {
        log("user", taskName(c) + ": DestroyWindow of " + hex4(r.hwnd) +
                        (w ? ", a window of another task" : ", no such window"));
        reply(c, seq, wire::DestroyBegin::Reply{});
        return;
    }
    reply(c, seq, wire::DestroyBegin::Reply{descendants(r.hwnd)});
}

void Server::on(Client &c, uint32_t seq, const wire::DestroyEnd &r) {
    Window *w = window(r.hwnd);
    if (!w || w->owner != c.id) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    removeWindow(r.hwnd);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::ShowWindow &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "ShowWindow of " + hex4(r.hwnd) + ", no such window");
    bool was = w->visible;
    bool activate = false;
    switch (r.cmd) {
        case SW_HIDE:
            w->visible = false;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            w->visible = true;
            w->iconic = w->maximized = false;
            activate = true;
            break;
        case SW_SHOWMINIMIZED:
            w->visible = w->iconic = true;
            w->maximized = false;
            activate = true;
            break;
        case SW_SHOWMAXIMIZED:
            w->visible = w->maximized = true;
            w->iconic = false;
            activate = true;
            break;
        case SW_SHOWNOACTIVATE:
            w->visible = true;
            w->iconic = w->maximized = false;
            break;
        case SW_SHOW:
            w->visible = true;
            activate = true;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->visible = w->iconic = true;
            w->maximized = false;
            if (active_ == w->hwnd) active_ = 0;
            if (focus_ == w->hwnd) focus_ = 0;
            break;
        case SW_SHOWNA:
            w->visible = true;
            break;
        default:
            return refuse(c, seq, "ShowWindow with command " + std::to_string(r.cmd));
    }
    if (!w->visible) {
        if (active_ == w->hwnd) active_ = 0;
        if (focus_ == w->hwnd) focus_ = 0;
    } else {
        w->needsPaint = true;
        w->erase = true;
    }
    if (activate && w->parent == 0) {
        active_ = w->hwnd;
        if (!w->iconic) focus_ = w->hwnd;
        std::erase(zorder_, w->hwnd);
        zorder_.insert(zorder_.begin(), w->hwnd);
    }
    reply(c, seq, wire::BoolReply{was});
    if (Client *o = client(w->owner)) pump(*o);
}

void Server::on(Client &c, uint32_t seq, const wire::WindowInfo &r) {
    wire::WindowInfo::Reply out;
    if (Window *w = window(r.hwnd)) {
        out.exists = 1;
        out.visible = w->visible;
        out.iconic = w->iconic;
        out.enabled = w->enabled;
        out.parent = w->parent;
        out.id = w->id;
        out.style = w->style;
        out.ownerTask = w->owner;
        out.className = w->className;
        out.title = w->title;
    }
    reply(c, seq, out);
}

void Server::on(Client &c, uint32_t seq, const wire::EnableWindow &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "EnableWindow of " + hex4(r.hwnd) + ", no such window");
    bool wasDisabled = !w->enabled;
    w->enabled = r.enable != 0;
    reply(c, seq, wire::BoolReply{wasDisabled});
}

void Server::on(Client &c, uint32_t seq, const wire::SetWindowText &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "SetWindowText of " + hex4(r.hwnd) + ", no such window");
    w->title = r.text;
    w->needsPaint = w->visible;
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::InvalidateRect &r) {
    Window *w = window(r.hwnd);
    if (!w) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    w->needsPaint = true;
    w->erase = w->erase || r.erase;
    reply(c, seq, wire::BoolReply{1});
    if (Client *o = client(w->owner)) pump(*o);
}

void Server::on(Client &c, uint32_t seq, const wire::BeginPaint &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "BeginPaint of " + hex4(r.hwnd) + ", no such window");
    bool erase = w->erase;
    w->needsPaint = w->erase = false;
    reply(c, seq, wire::BoolReply{erase});
}

void Server::on(Client &c, uint32_t seq, const wire::NeedsPaint &r) {
    Window *w = window(r.hwnd);
    reply(c, seq, wire::BoolReply{static_cast<uint8_t>(w && w->visible && w->needsPaint)});
}

void Server::on(Client &c, uint32_t seq, const wire::SetFocus &r) {
    if (r.hwnd && !window(r.hwnd))
        return refuse(c, seq, "SetFocus to " + hex4(r.hwnd) + ", no such window");
    uint16_t prev = window(focus_) ? focus_ : 0;
    focus_ = r.hwnd;
    reply(c, seq, wire::HandleReply{prev});
}

void Server::on(Client &c, uint32_t seq, const wire::GetFocus &) {
    reply(c, seq, wire::HandleReply{static_cast<uint16_t>(window(focus_) ? focus_ : 0)});
}

void Server::on(Client &c, uint32_t seq, const wire::GetSystemMenu &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "GetSystemMenu of " + hex4(r.hwnd) + ", no such window");
    if (!(w->style & WS_SYSMENU)) {
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    if (r.revert) {
        if (w->sysMenu) menus_[w->sysMenu] = systemMenuOf(*w);
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    reply(c, seq, wire::HandleReply{systemMenu(*w)});
}

uint16_t Server::systemMenu(Window &w) {
    if (!(w.style & WS_SYSMENU)) return 0;
    if (!w.sysMenu) {
        w.sysMenu = nextMenu_;
        nextMenu_ = static_cast<uint16_t>(nextMenu_ + 4);
        menus_[w.sysMenu] = systemMenuOf(w);
        menuWindow_[w.sysMenu] = w.hwnd;
    }
    return w.sysMenu;
}

void Server::on(Client &c, uint32_t seq, const wire::InsertMenu &r) {
    auto it = menus_.find(r.hmenu);
    if (it == menus_.end()) return refuse(c, seq, "a menu call on " + hex4(r.hmenu) + ", no such menu");
    auto &items = it->second;
    MenuItem item{r.id, static_cast<uint16_t>(r.flags & ~(MF_APPEND | MF_BYPOSITION)), r.text};
    size_t at = items.size();
    if (!(r.flags & MF_APPEND)) {
        if (r.flags & MF_BYPOSITION) {
            at = std::min<size_t>(r.position, items.size());
        } else {
            auto pos = std::find_if(items.begin(), items.end(),
                                    [&](auto &m) { return m.id == r.position; });
            if (pos == items.end()) {
                reply(c, seq, wire::InsertMenu::Reply{0, static_cast<uint16_t>(items.size())});
                return;
            }
            at = static_cast<size_t>(pos - items.begin());
        }
    }
    items.insert(items.begin() + static_cast<long>(at), item);
    reply(c, seq, wire::InsertMenu::Reply{1, static_cast<uint16_t>(items.size())});
}

void Server::on(Client &c, uint32_t seq, const wire::Annotate &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "a note on " + hex4(r.hwnd) + ", no such window");
    auto it = std::find_if(w->notes.begin(), w->notes.end(), [&](auto &n) { return n.key == r.key; });
    if (it != w->notes.end())
        it->value = r.value;
    else
        w->notes.push_back({r.key, r.value});
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::RegisterIcon &r) {
    uint16_t h = nextIcon_;
    nextIcon_ = static_cast<uint16_t>(nextIcon_ + 4);
    icons_[h] = r.name + " (" + std::to_string(r.width) + "x" + std::to_string(r.height) + ", " +
                std::to_string(r.colors) + " colours)";
    reply(c, seq, wire::HandleReply{h});
}

}  // namespace session
