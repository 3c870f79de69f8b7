// The requests on windows, classes and system menus: checked here, carried out by the tables.
#include "server.h"

namespace session {

// The class is filed under the client's module, and CreateWindow looks it up under that same
// module. The checks come first, so a refused request leaves the class table as it was.
void Server::on(Client &c, uint32_t seq, const wire::RegisterClass &r) {
    if (c.kind != wire::ClientKind::Task) return refuse(c, seq, "RegisterClass from a non-task");
    if (r.name.empty() || r.exportName.empty())
        return refuse(c, seq, "RegisterClass without a class name or window procedure");
    // 0: the module has it already.
    reply(c, seq, wire::RegisterClass::Reply{classes_.add(c.module, r)});
}

// An unknown class is logged and answered with the default reply, so the program sees a failed
// call; a control client or a bad parent is refused as an error instead.
void Server::on(Client &c, uint32_t seq, const wire::CreateWindow &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "CreateWindow from control");
    const WindowClass *k = classes_.find(c.module, r.className);
    if (!k) {
        log("user", taskName(c) + ": CreateWindow of unknown class '" + r.className + "'");
        reply(c, seq, wire::CreateWindow::Reply{});
        return;
    }
    // Parent 0 passes, since it asks for a top-level window; only a handle that is given must
    // exist.
    if (r.parent && !window(r.parent))
        return refuse(c, seq, "CreateWindow with parent " + hex4(r.parent) + ", no such window");
    // The size in the reply is read back from the stored window, not from the request, because the
    // table settles the rectangle when it places the window.
    uint16_t hwnd = windows_.create(c.id, c.module, *k, r);
    const Window *w = window(hwnd);
    reply(c, seq, wire::CreateWindow::Reply{hwnd, k->exportName, w->w, w->h, k->menuName});
}

void Server::removeWindow(uint16_t hwnd) {
    windowsGone(windows_.remove(hwnd));
}

// Takes handles that have already left the window table, so each table here must clean up by
// handle alone. Every request still waiting on a window gets its one reply, matched by the client
// and sequence number it came with.
void Server::windowsGone(const std::vector<uint16_t> &gone) {
    for (auto h : gone) {
        timers_.windowGone(h);
        clip_.windowGone(h);
        // The programs that waited for a key in a box that has gone are told there is none.
        std::optional<DosKeyboards::Reader> asker;
        for (auto &reader : dosKeyboards_.boxGone(h, &asker))
            replyTo(reader.client, reader.seq, wire::DosKeys::Reply{});
        if (asker)
            replyTo(asker->client, asker->seq,
                    wire::ErrorReply{0, "the DOS window has gone before its text was copied"});
    }
}

// First half of destroying a window: it changes nothing and only lists what will go, parents
// first. For a window A with a child B the reply is A, B, and both handles stay valid until
// DestroyEnd.
void Server::on(Client &c, uint32_t seq, const wire::DestroyBegin &r) {
    Window *w = window(r.hwnd);
    if (!w || w->owner != c.id) {
        log("user", taskName(c) + ": DestroyWindow of " + hex4(r.hwnd) +
                        (w ? ", a window of another task" : ", no such window"));
        reply(c, seq, wire::DestroyBegin::Reply{});
        return;
    }
    reply(c, seq, wire::DestroyBegin::Reply{windows_.descendants(r.hwnd)});
}

// Checks existence and owner anew, as the window may have gone since DestroyBegin, for instance
// along with its parent. That is answered with 0, not refused.
void Server::on(Client &c, uint32_t seq, const wire::DestroyEnd &r) {
    Window *w = window(r.hwnd);
    if (!w || w->owner != c.id) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    // The descendants are worked out again here, so a child created after DestroyBegin goes too.
    removeWindow(r.hwnd);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::ShowWindow &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "ShowWindow of " + hex4(r.hwnd) + ", no such window");
    // An empty result means an unknown command; false is a good answer, meaning the window was
    // hidden before.
    auto was = windows_.show(*w, r.cmd);
    if (!was) return refuse(c, seq, "ShowWindow with command " + std::to_string(r.cmd));
    reply(c, seq, wire::BoolReply{*was});
    // The owner is pumped, not the caller, as the two can be different tasks; the caller has its
    // reply queued first.
    engine_.pump(w->owner);
}

// A handle without a window is no error here: exists is set only when the window is found, so
// callers must test it before they use the other fields.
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
        out.x = w->x;
        out.y = w->y;
        out.w = w->w;
        out.h = w->h;
        out.maximized = w->maximized;
    }
    reply(c, seq, out);
}

void Server::on(Client &c, uint32_t seq, const wire::SetWindowRect &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "MoveWindow of " + hex4(r.hwnd) + ", no such window");
    // Zero is a valid width or height; only negative ones are refused, so -1x10 fails and 0x10
    // goes through.
    if (r.w < 0 || r.h < 0)
        return refuse(c, seq, "MoveWindow of " + hex4(r.hwnd) + " to a size of " +
                                  std::to_string(r.w) + "x" + std::to_string(r.h));
    windows_.setRect(*w, r.x, r.y, r.w, r.h, r.repaint != 0);
    reply(c, seq, wire::BoolReply{1});
    engine_.pump(w->owner);
}

void Server::on(Client &c, uint32_t seq, const wire::EnableWindow &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "EnableWindow of " + hex4(r.hwnd) + ", no such window");
    // Must be read before setEnabled overwrites it. Disabling an enabled window replies 0, and
    // enabling it again replies 1.
    bool wasDisabled = !w->enabled;
    windows_.setEnabled(*w, r.enable != 0);
    reply(c, seq, wire::BoolReply{wasDisabled});
}

void Server::on(Client &c, uint32_t seq, const wire::SetWindowText &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "SetWindowText of " + hex4(r.hwnd) + ", no such window");
    windows_.setText(*w, r.text);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::InvalidateRect &r) {
    Window *w = window(r.hwnd);
    if (!w) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    windows_.invalidate(*w, r.erase);
    reply(c, seq, wire::BoolReply{1});
    engine_.pump(w->owner);
}

// The reply tells whether to erase the background, not whether the call worked; a window that does
// not exist is refused.
void Server::on(Client &c, uint32_t seq, const wire::BeginPaint &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "BeginPaint of " + hex4(r.hwnd) + ", no such window");
    reply(c, seq, wire::BoolReply{windows_.beginPaint(*w)});
}

// A hidden window answers 0 even when it is marked for painting. The mark is left alone, so the
// answer can become 1 once the window is shown.
void Server::on(Client &c, uint32_t seq, const wire::NeedsPaint &r) {
    Window *w = window(r.hwnd);
    reply(c, seq, wire::BoolReply{static_cast<uint8_t>(w && w->visible && w->needsPaint)});
}

void Server::on(Client &c, uint32_t seq, const wire::SetFocus &r) {
    // Handle 0 is let through, to leave no window with the focus.
    if (r.hwnd && !window(r.hwnd))
        return refuse(c, seq, "SetFocus to " + hex4(r.hwnd) + ", no such window");
    reply(c, seq, wire::HandleReply{windows_.setFocus(r.hwnd)});
}

// Gives 0 also when the window that last had the focus is no longer in the table.
void Server::on(Client &c, uint32_t seq, const wire::GetFocus &) {
    reply(c, seq, wire::HandleReply{windows_.focus()});
}

void Server::on(Client &c, uint32_t seq, const wire::GetSystemMenu &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "GetSystemMenu of " + hex4(r.hwnd) + ", no such window");
    // Reverting drops the window's own copy of the menu and replies 0; otherwise the reply is the
    // copy's handle, or 0 for a window without WS_SYSMENU.
    if (r.revert) {
        windows_.revertSystemMenu(*w);
        return reply(c, seq, wire::HandleReply{0});
    }
    reply(c, seq, wire::HandleReply{windows_.systemMenu(*w)});
}

// Two failures are kept apart: an unknown menu is refused, while an item that did not go in is a
// normal reply with ok false and the count.
void Server::on(Client &c, uint32_t seq, const wire::InsertMenu &r) {
    auto done = windows_.insertMenu(r);
    if (!done) return refuse(c, seq, "a menu call on " + hex4(r.hmenu) + ", no such menu");
    reply(c, seq, wire::InsertMenu::Reply{done->ok, done->count});
}

void Server::on(Client &c, uint32_t seq, const wire::SetWindowFacts &r) {
    Window *w = window(r.hwnd);
    if (!w) return refuse(c, seq, "facts of " + hex4(r.hwnd) + ", no such window");
    windows_.setFacts(*w, r.facts);
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::RegisterIcon &r) {
    reply(c, seq, wire::HandleReply{icons_.add(r)});
}

}  // namespace session
