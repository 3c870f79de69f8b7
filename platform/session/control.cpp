// What the `win` command asks of the session, and a client's log lines.
#include <sys/epoll.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "bios_keys.h"
#include "key_names.h"
#include "menu_path.h"
#include "server.h"
#include "windows_constants.h"

namespace session {

namespace {
// Menu and button texts mark their access key with '&': "&Open" becomes "Open", so a caller need
// not know where the mark stands.
std::string withoutAmpersand(const std::string &s) {
    std::string out;
    for (char ch : s)
        if (ch != '&') out += ch;
    return out;
}

// Base 0 lets strtoul take decimal, hex and octal: "16" and "0x10" both give 16, "010" gives 8.
// The whole string must be a number, so "12a" gives none, and so does 65536, as ids have 16 bits.
// Without the check for an empty string, "" would come out as id 0.
std::optional<uint32_t> number(const std::string &s) {
    if (s.empty()) return std::nullopt;
    char *end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (*end != 0 || v > 0xFFFF) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// Case is ignored, and the label matches with its '&' or without: "E&xit" is found by "exit" and
// by "e&xit". Only the label is stripped, never the wanted text.
bool sameText(const std::string &label, const std::string &want) {
    return upper(label) == upper(want) || upper(withoutAmpersand(label)) == upper(want);
}

}  // namespace

// The reply goes out after the line is logged, so a client that waits for it knows its line stands
// before whatever it does next.
void Server::on(Client &c, uint32_t seq, const wire::Log &r) {
    log(r.kind, taskName(c) + ": " + r.text);
    reply(c, seq, wire::Empty{});
}

void Server::on(Client &c, uint32_t seq, const wire::Snapshot &) {
    wire::Snapshot::Reply out;
    out.mode = opts_.mode;
    out.manualClock = opts_.manualClock;
    out.debug = opts_.debug;
    out.now = now();
    out.dir = opts_.dir;
    out.tasks = taskSnapshot();
    for (auto hwnd : windows_.zorder())
        if (Window *w = window(hwnd)) {
            out.windows.push_back(windowSnapshot(*w));
            // Children follow their top-level window in the list, and the window itself, already
            // added above, is skipped.
            for (auto h : windows_.descendants(hwnd))
                if (h != hwnd) out.windows.push_back(windowSnapshot(*window(h)));
        }
    out.clipOpener = clip_.openerWindow();
    out.clipOwner = clip_.owner();
    out.clipViewer = clip_.viewer();
    for (auto &[format, h] : clip_.formats()) {
        wire::ClipFormatSnap f{format, h, clip_.formatName(format), {}};
        auto bytes = heap_.bytes(h);
        // At most the first 4096 bytes of each format are copied: a block of 10000 bytes is cut to
        // 4096, one of 20 goes whole. The min also keeps the end of the range inside a short or
        // empty block.
        f.bytes.assign(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 4096));
        out.clipboard.push_back(std::move(f));
    }
    out.heapLimit = heap_.limit();
    out.heapUsed = heap_.used();
    for (uint16_t h : heap_.handles()) {
        const auto *e = heap_.entry(h);
        out.blocks.push_back({h, e->flags, heap_.locks(h), e->size, e->ownerTask, e->clipboard});
    }
    out.atoms = atoms_.snapshot();
    out.drives = opts_.drives;
    // A session of many windows has a snapshot larger than any packet.
    replyAnySize(c, seq, out);
}

std::vector<wire::TaskSnap> Server::taskSnapshot() const {
    std::vector<wire::TaskSnap> out;
    for (auto &[id, o] : clients_) {
        // Control clients are left out because they ask about the session and are no tasks in it;
        // a connection that has not said hello has no module or kind to show yet.
        if (o->dead || !o->hello || o->kind == wire::ClientKind::Control) continue;
        std::string state = "running";
        // A task's frames are stacked, so the last one tells what it is doing now: in GetMsg it
        // waits or peeks, in Wait it has sent a message and awaits the result, and any other kind
        // is a message being handled. With no frame it is "running", or "DOS" for a DOS machine.
        if (const TaskQueue *q = engine_.find(id); q && !q->frames.empty()) {
            auto &f = q->frames.back();
            state = f.kind == Frame::GetMsg ? (f.get.wait ? "waiting" : "peeking")
                    : f.kind == Frame::Wait ? "sending"
                                            : "handling a message";
        } else if (o->kind == wire::ClientKind::Dos) {
            state = "DOS";
        }
        out.push_back({o->id, o->hInstance, static_cast<uint16_t>(o->kind),
                       static_cast<uint32_t>(o->pid), o->module, o->exePath, state,
                       o->modulePath});
    }
    // Programs started but not yet connected have no client, so they are listed with id 0 and the
    // state "starting".
    for (auto &p : programs_.pending())
        out.push_back(
            {0, p.hInstance, 1, static_cast<uint32_t>(p.pid), p.module, p.exePath, "starting",
             p.dosPath});
    return out;
}

wire::WindowSnap Server::windowSnapshot(const Window &w) const {
    wire::WindowSnap s;
    s.hwnd = w.hwnd;
    s.parent = w.parent;
    s.id = w.id;
    s.ownerTask = w.owner;
    s.module = w.module;
    s.className = w.className;
    s.title = w.title;
    s.style = w.style;
    s.x = w.x;
    s.y = w.y;
    s.w = w.w;
    s.h = w.h;
    s.visible = w.visible;
    s.iconic = w.iconic;
    s.maximized = w.maximized;
    s.enabled = w.enabled;
    s.needsPaint = w.needsPaint;
    // Focus and activation belong to the window table, not to the window, so they are found by
    // comparing handles. Each is true for at most one window of a snapshot.
    s.focus = windows_.focus() == w.hwnd;
    s.active = windows_.active() == w.hwnd;
    if (w.cls) s.classIcon = icons_.describe(w.cls->hIcon);
    s.facts = w.facts;
    if (auto *menu = windows_.menu(w.sysMenu))
        for (auto &m : *menu) s.sysMenu.push_back({m.id, m.flags, m.text});
    return s;
}

void Server::on(Client &c, uint32_t seq, const wire::GetLog &) {
    // The newest entries, as many as surely go in one packet (a socket's buffer may hold less
    // than the largest packet); the whole log is the file.
    reply(c, seq, wire::GetLog::Reply{log_.newest(64 * 1024)});
}

void Server::on(Client &c, uint32_t seq, const wire::Wait &r) {
    // No reply is sent here: the client's id and the request's seq are kept so that checkWaiters
    // can answer later. A timeout of 0 sets no deadline, and such a wait lasts until its
    // conditions hold.
    Waiter w{c.id, seq, r.forTitle, std::nullopt, r.programsEnded != 0};
    if (r.timeoutMs) w.deadline = Steady::now() + std::chrono::milliseconds(r.timeoutMs);
    waiters_.push_back(w);
}

void Server::checkWaiters() {
    if (waiters_.empty()) return;
    // Idle means nothing is left to handle, events the loop has not read yet included: a task
    // killed a moment ago has a hang-up waiting, and its windows are still in the table.
    epoll_event pending;
    // The timeout of 0 makes this a look without blocking, and room for one event is enough to
    // learn that something is pending. An error (-1) counts as not idle, so a waiter is not
    // answered too early.
    bool isIdle = epoll_wait(epfd_.get(), &pending, 1, 0) == 0 && idle();
    auto now = Steady::now();
    std::vector<Waiter> still;
    for (auto &w : waiters_) {
        // An empty title asks for no window and counts as found from the start; otherwise the
        // title must match exactly, case included, unlike the menu and control texts elsewhere
        // here.
        bool titled = w.forTitle.empty();
        for (auto hwnd : windows_.zorder())
            if (Window *win = window(hwnd); win && win->title == w.forTitle) titled = true;
        bool ended = !w.programsEnded || !programs_.hostProgramsRunning();
        // All three conditions must hold in the same pass. They are tested before the deadline, so
        // a wait fulfilled just as its time runs out is still answered 1 and not 0.
        if (isIdle && titled && ended)
            replyTo(w.client, w.seq, wire::BoolReply{1});
        else if (w.deadline && now >= *w.deadline)
            replyTo(w.client, w.seq, wire::BoolReply{0});
        else
            still.push_back(w);
    }
    waiters_ = std::move(still);
}

void Server::on(Client &c, uint32_t seq, const wire::Run &r) {
    uint16_t result = programs_.winExec(r.cmdLine, r.show, c.module.empty() ? "win run" : c.module);
    if (spies_.any()) spyWinExec(c, r.cmdLine, result);
    reply(c, seq, wire::HandleReply{result});
}

// An item with '>' is looked for in the menu bar alone when there is one. Otherwise the system
// menu is searched first and the bar after it, so a name found in both means the system menu's.
// ErrorReply's 1 stands for success; as the choice is posted, the reply does not say that the task
// has carried it out.
void Server::on(Client &c, uint32_t seq, const wire::Menu &r) {
    std::string error;
    Window *w = windows_.resolve(r.window, &error);
    if (!w) return reply(c, seq, wire::ErrorReply{0, error});
    if (!w->enabled)
        return reply(c, seq, wire::ErrorReply{0, "window '" + w->title + "' is disabled"});
    // "File>Open...": an item of the menu bar, which the window's task chooses as a user would.
    const bool hasBar = w->facts.menuBar && !w->facts.menuBar->items.empty();
    // Turns the item's text into a path through the bar and posts it to the window's task. On
    // false nothing was posted and *why holds the reason, which the callers put into their reply.
    auto chooseFromBar = [&](std::string *why) {
        auto path = wire::menuPath(*w->facts.menuBar, r.item, why);
        if (!path) return false;
        if (Client *t = client(w->owner))
            engine_.post(*t, {w->hwnd, wire::kChooseMenuItemMessage, 0,
                              static_cast<int32_t>(*path), now()});
        return true;
    };
    if (hasBar && r.item.find('>') != std::string::npos) {
        std::string why;
        if (chooseFromBar(&why)) return reply(c, seq, wire::ErrorReply{1, ""});
        return reply(c, seq, wire::ErrorReply{0, why + ", in the menu bar of '" + w->title + "'"});
    }
    // The loop further down dereferences the menu behind w->sysMenu, so a window without a system
    // menu has to be answered here, from its bar or with an error.
    if (!windows_.systemMenu(*w)) {
        std::string why;
        if (hasBar && chooseFromBar(&why)) return reply(c, seq, wire::ErrorReply{1, ""});
        return reply(c, seq, wire::ErrorReply{0, hasBar ? why + ", in the menu bar of '" + w->title + "'"
                                                        : "window '" + w->title + "' has no system menu"});
    }
    // A DOS window's Edit items, as "Edit>Paste" too; Mark may be given its rectangle
    // ("Mark TOP LEFT BOTTOM RIGHT").
    std::string item = r.item, args;
    if (w->className == "WinOldAp") {
        if (upper(item).starts_with("EDIT>")) item = item.substr(5);
        // "Mark 1 2 3 4" is split into the item "Mark" and the arguments "1 2 3 4". The test stops
        // at "MAR", so "Mar&k 1 2 3 4" is split too, while other items keep their blanks.
        if (auto blank = item.find(' '); blank != std::string::npos && upper(item).starts_with("MAR"))
            args = item.substr(blank + 1), item = item.substr(0, blank);
    }
    // Parsed after the DOS prefix and arguments are cut off, so an id may be given in place of the
    // text there as well.
    auto num = number(item);
    for (auto &m : *windows_.menu(w->sysMenu)) {
        if (m.flags & MF_SEPARATOR) continue;
        if (sameText(m.text, item) || (num && m.id == *num)) {
            if (m.flags & (MF_GRAYED | MF_DISABLED))
                return reply(c, seq, wire::ErrorReply{0, "menu item '" + m.text + "' is grayed"});
            // This branch must come before the post: a DOS machine reads no messages, so a
            // WM_SYSCOMMAND would have no effect.
            if (w->className == "WinOldAp") return dosWindowCommand(c, seq, *w, m.id, args);
            if (Client *t = client(w->owner)) engine_.post(*t, {w->hwnd, WM_SYSCOMMAND, m.id, 0, now()});
            return reply(c, seq, wire::ErrorReply{1, ""});
        }
    }
    std::string why;
    if (hasBar && chooseFromBar(&why)) return reply(c, seq, wire::ErrorReply{1, ""});
    // When the bar merely lacks the item, the reply below names both menus. Any other reason, such
    // as an item that was found but cannot be chosen, is passed on. The test rests on the wording
    // of menuPath's message, so the two must change together.
    if (hasBar && !why.starts_with("no item"))
        return reply(c, seq, wire::ErrorReply{0, why + ", in the menu bar of '" + w->title + "'"});
    reply(c, seq, wire::ErrorReply{0, "no item '" + r.item + "' in the " +
                                          (hasBar ? "menu bar or the " : "") + "system menu of '" +
                                          w->title + "'"});
}

// A click on a window's menu bar, or on a popup open from it, from the page: the positions must
// name an item of the bar's fact (the loop of the window's task then takes it as the mouse);
// none is a click outside the menu, which closes it.
void Server::on(Client &c, uint32_t seq, const wire::MenuClick &r) {
    std::string error;
    Window *w = windows_.resolve(r.window, &error);
    if (!w) return reply(c, seq, wire::ErrorReply{0, error});
    // A click outside the menu carries no positions and needs only the bar's fact to exist; a
    // click on an item also needs items in the list it points into, the tracked popup's or the
    // bar's.
    if (!w->facts.menuBar ||
        (!r.positions.empty() &&
         (r.tracked ? w->facts.menuBar->tracked : w->facts.menuBar->items).empty()))
        return reply(c, seq, wire::ErrorReply{0, "window '" + w->title + "' has no " +
                                                     (r.tracked ? "tracked popup" : "menu bar")});
    if (!w->enabled)
        return reply(c, seq, wire::ErrorReply{0, "window '" + w->title + "' is disabled"});
    const auto &items = r.tracked ? w->facts.menuBar->tracked : w->facts.menuBar->items;
    if (r.positions.size() > static_cast<size_t>(wire::kMenuPathLevels))
        return reply(c, seq, wire::ErrorReply{0, "a click deeper than " +
                                                     std::to_string(wire::kMenuPathLevels) +
                                                     " menus"});
    // The items of all levels lie in one flat list and at is an index into it, with kBarItems
    // meaning the top level. For positions {0, 2}, the first pass sets at to the top level's item
    // 0; the second requires that item to be a popup and sets at to the third item inside it.
    size_t at = wire::kBarItems;
    for (size_t level = 0; level < r.positions.size(); ++level) {
        if (at != wire::kBarItems && !(items[at].flags & MF_POPUP))
            return reply(c, seq, wire::ErrorReply{0, "menu item '" + items[at].text +
                                                         "' opens no popup"});
        auto menu = wire::menuItemsOf(items, at);
        if (r.positions[level] >= menu.size())
            return reply(c, seq, wire::ErrorReply{0, "no item " + std::to_string(r.positions[level]) +
                                                         " in that menu of '" + w->title + "'"});
        at = menu[r.positions[level]];
    }
    // Without positions the loop above is skipped and an empty path is posted, the click that
    // closes the menu. wParam tells the task which of the two lists the path refers to.
    if (Client *t = client(w->owner))
        engine_.post(*t, {w->hwnd, wire::kMenuClickMessage, r.tracked ? uint16_t{1} : uint16_t{0},
                          static_cast<int32_t>(wire::packMenuPath(r.positions)), now()});
    reply(c, seq, wire::ErrorReply{1, ""});
}

// WinOldAp carries out its window's system menu itself: the DOS machine reads no messages.
// Close is refused while the program runs, which it does as long as the window is there.
void Server::dosWindowCommand(Client &c, uint32_t seq, Window &w, uint16_t command,
                              const std::string &args) {
    if (command == SC_CLOSE) {
        log("dos", taskName(c) + ": close of '" + w.title + "' refused: Application still active");
        return reply(c, seq, wire::ErrorReply{0, "Application still active"});
    }
    // Mark, Copy and Paste each produce their own reply, so they return before the common success
    // reply at the end; a second reply to the same seq would follow otherwise.
    if (command == kDosMark) return dosMark(c, seq, w, args);
    if (command == kDosCopy) return dosCopy(c, seq, w);
    if (command == kDosPaste) return reply(c, seq, dosPaste(w));
    if (command == SC_MINIMIZE) windows_.show(w, SW_MINIMIZE);
    if (command == SC_RESTORE) windows_.show(w, SW_RESTORE);
    // The window was changed in place, with no task's message handling involved, so the watchers
    // of the screen are told from here.
    screenWatchers_.changed();
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::on(Client &c, uint32_t seq, const wire::Activate &r) {
    std::string error;
    Window *w = windows_.resolve(r.window, &error);
    if (!w) return reply(c, seq, wire::ErrorReply{0, error});
    if (!windows_.activate(*w))
        return reply(c, seq, wire::ErrorReply{0, "window '" + w->title + "' cannot be activated"});
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::on(Client &c, uint32_t seq, const wire::Click &r) {
    std::string error;
    Window *first = windows_.resolve(r.window, &error);
    if (!first) return reply(c, seq, wire::ErrorReply{0, error});
    // Several windows may share a title (a program and its group in Program Manager): the one
    // that holds the control is meant.
    std::vector<Window *> candidates{first};
    // The resolved window stays at the front, so its controls are tried before those of windows
    // that share its title.
    for (auto hwnd : windows_.zorder())
        if (Window *w = window(hwnd); w && w != first && upper(w->title) == upper(first->title))
            candidates.push_back(w);
    auto num = number(r.control);
    for (Window *w : candidates) {
        for (auto h : windows_.descendants(w->hwnd)) {
            Window *k = window(h);
            if (h == w->hwnd || !k) continue;
            // Text and id are both tried on each control: "1" finds a button labelled 1 or one
            // with the id 1, whichever comes first among the descendants.
            if (!sameText(k->title, r.control) && !(num && k->id == *num)) continue;
            // The first match decides: if its window is disabled, or the control is disabled or
            // hidden, the request fails and no later candidate is tried.
            if (!w->enabled)
                return reply(c, seq, wire::ErrorReply{0, "window '" + w->title + "' is disabled"});
            if (!k->enabled || !k->visible)
                return reply(c, seq,
                             wire::ErrorReply{0, "control '" + k->title + "' cannot be clicked"});
            if (Client *t = client(k->owner)) {
                // The press carries wParam 1 (left button held) and the release 0, both at the
                // control's client position 0,0. They are posted as a pair, as a release alone
                // would not make a click.
                engine_.post(*t, {h, WM_LBUTTONDOWN, 1, 0, now()});
                engine_.post(*t, {h, WM_LBUTTONUP, 0, 0, now()});
            }
            return reply(c, seq, wire::ErrorReply{1, ""});
        }
    }
    reply(c, seq, wire::ErrorReply{0, "no control '" + r.control + "' in '" + first->title + "'"});
}

// Keys go to the focus when it is inside the window, else to the window itself.
uint16_t Server::keyTarget(const Window &w) {
    // Starts from the window itself, so there is a target even when the focus is elsewhere or
    // nowhere. The callers dereference the window of this handle without a check.
    uint16_t to = w.hwnd;
    for (auto h : windows_.descendants(w.hwnd))
        if (h == windows_.focus()) to = h;
    return to;
}

// A key, with "Shift+", "Ctrl+" or "Alt+" before it as wanted: the modifiers go down, the key
// goes down (with its character, if it types one) and up, the modifiers come up. With Alt down,
// and for F10, the keys are system keys (WM_SYSKEYDOWN, WM_SYSKEYUP), a letter's or digit's
// character a WM_SYSCHAR and a named key's none; Alt itself comes up as WM_SYSKEYUP only when
// it was pressed alone. So Alt or F10 alone and Alt with a letter reach the menu bar.
void Server::on(Client &c, uint32_t seq, const wire::Key &r) {
    std::string error;
    Window *w = windows_.resolve(r.window, &error);
    if (!w) return reply(c, seq, wire::ErrorReply{0, error});
    auto key = wire::parseKey(r.key);
    if (!key) return reply(c, seq, wire::ErrorReply{0, "unknown key '" + r.key + "'"});
    // A DOS window gets no key messages: the key becomes one BIOS keystroke, and a key that has
    // none is reported as an error.
    if (w->className == "WinOldAp") {
        auto stroke = wire::biosKeystroke(*key);
        if (!stroke)
            return reply(c, seq, wire::ErrorReply{0, "'" + r.key + "' types nothing in a DOS window"});
        return reply(c, seq, typeIntoDosWindow(*w, {*stroke}));
    }
    const auto &mods = key->modifiers;
    uint16_t to = keyTarget(*w);
    if (Client *t = client(window(to)->owner)) {
        // The lParam of a key coming up: repeat count 1, with bit 30 (the key was down) and bit 31
        // (it is being released) set.
        const int32_t up = static_cast<int32_t>(0xC0000001);
        bool alt = false;
        for (auto m : mods) {
            // Set before the post, so that Alt's own press is already a system key. With Ctrl then
            // Alt, Ctrl goes down as WM_KEYDOWN and Alt as WM_SYSKEYDOWN.
            alt = alt || m == VK_MENU;
            engine_.post(*t, {to, static_cast<uint16_t>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), m, 1, now()});
        }
        const bool system = alt || key->vk == VK_MENU || key->vk == VK_F10;
        const bool alnum = std::isalnum(key->vk) && key->vk < 0x80;
        engine_.post(*t, {to, static_cast<uint16_t>(system ? WM_SYSKEYDOWN : WM_KEYDOWN), key->vk, 1, now()});
        if (alt && alnum && !std::count(mods.begin(), mods.end(), VK_CONTROL)) {
            const bool shift = std::count(mods.begin(), mods.end(), VK_SHIFT) != 0;
            const uint8_t ch = static_cast<uint8_t>(shift ? key->vk : std::tolower(key->vk));
            engine_.post(*t, {to, WM_SYSCHAR, ch, static_cast<int32_t>(0x20000001), now()});
        } else if (key->ch && !alt) {
            engine_.post(*t, {to, WM_CHAR, key->ch, 1, now()});
        }
        engine_.post(*t, {to, static_cast<uint16_t>(system ? WM_SYSKEYUP : WM_KEYUP), key->vk, up, now()});
        // The modifiers come up in the order they went down, and alt is cleared before Alt's own
        // release is posted. With Ctrl then Alt, Ctrl comes up as WM_SYSKEYUP, since Alt is still
        // down, and Alt as WM_KEYUP.
        for (auto m : mods) {
            alt = alt && m != VK_MENU;
            engine_.post(*t, {to, static_cast<uint16_t>(alt ? WM_SYSKEYUP : WM_KEYUP), m, up, now()});
        }
    }
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::on(Client &c, uint32_t seq, const wire::Type &r) {
    // Each character is a posted message: a text is typed a screenful at a time, not a file.
    constexpr size_t kMaxTyped = 4096;
    // Checked before the window is looked up, so a text that is too long is refused whole and no
    // part of it is typed.
    if (r.text.size() > kMaxTyped)
        return reply(c, seq,
                     wire::ErrorReply{0, "a text of " + std::to_string(r.text.size()) +
                                             " characters; at most " + std::to_string(kMaxTyped) +
                                             " are typed at once"});
    std::string error;
    Window *w = windows_.resolve(r.window, &error);
    if (!w) return reply(c, seq, wire::ErrorReply{0, error});
    if (w->className == "WinOldAp") {
        std::vector<uint16_t> keys;
        for (unsigned char ch : r.text) keys.push_back(wire::biosKeystrokeOf(ch));
        return reply(c, seq, typeIntoDosWindow(*w, keys));
    }
    // The target is found once, so the whole text goes to one window even if the focus moves while
    // the task handles it. Only WM_CHAR is posted, with no key going down or up.
    uint16_t to = keyTarget(*w);
    // The unsigned char keeps bytes from 0x80 up positive: 0xE9 arrives as 0x00E9 and is not
    // sign-extended to 0xFFE9.
    if (Client *t = client(window(to)->owner))
        for (unsigned char ch : r.text) engine_.post(*t, {to, WM_CHAR, ch, 1, now()});
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::on(Client &c, uint32_t seq, const wire::Clock &r) {
    // A session on real time is not moved: the reply carries 0 and the present time.
    if (!opts_.manualClock) return reply(c, seq, wire::Clock::Reply{0, now()});
    heap_.advanceClock(r.advanceMs);
    // Runs after the clock has moved, so the engine works with the new time, and the reply goes
    // out when that is done.
    engine_.pumpAll();
    reply(c, seq, wire::Clock::Reply{1, now()});
}

void Server::on(Client &c, uint32_t seq, const wire::Fail &r) {
    std::string module = upper(r.module);
    if (r.what == "alloc") {
        failAlloc_.push_back(module);
    } else if (r.what == "lock") {
        bool set = false;
        // Only one client is armed: with two copies of a module running, the first live one in
        // clients_ that has a slot takes the failure. If none matches, the name is kept in
        // failLock_ instead.
        for (auto &[id, o] : clients_)
            if (!set && !o->dead && o->module == module && o->slot) {
                heap_.failNextLock(o->slot);
                set = true;
            }
        if (!set) failLock_.push_back(module);
    } else if (r.what == "winexec") {
        // Here the module plays no part in choosing who fails; the value given is the result
        // forced on a program start.
        programs_.force(r.value);
    } else {
        // Returns before the log line below, so an unknown fault leaves no entry saying that
        // something will fail.
        return reply(c, seq,
                     wire::ErrorReply{0, "unknown fault '" + r.what + "' (alloc, lock, winexec)"});
    }
    log("fail", "the next " + r.what + (module.empty() ? "" : " of " + module) + " will fail" +
                    (r.what == "winexec" ? " with " + std::to_string(r.value) : ""));
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::on(Client &c, uint32_t seq, const wire::Stop &) {
    log("session", "stopped");
    reply(c, seq, wire::Empty{});
    // Only a flag is set: the handler tears nothing down itself, and the reply has been handed
    // over before the session is marked as stopping.
    stopping_ = true;
}

}  // namespace session
