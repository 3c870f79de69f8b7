// The menu calls of <windows.h>: menus built by calls and from MENU resources, a window's menu
// bar (told to the session as a window fact, so that `win screen` and the renderer show it),
// the menu's loop while a user works it from the keyboard (and TrackPopupMenu's), and the
// accelerator tables of ACCELERATORS resources.
//
// The menus are this task's, as they live in the task's USER heap in Windows; the system menus
// are the session's (GetSystemMenu), and the calls that change one go there.
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "control_support.h"
#include "menu_path.h"
#include "menu_model.h"
#include "menu_support.h"
#include "menu_template.h"

using w16::Task;

namespace w16 {

namespace {

struct MenuState {
    MenuTable table;
    std::map<HWND, HMENU> bars;  // this task's windows with a menu bar
    std::map<HANDLE, std::vector<Accelerator>> accelerators;
    uint16_t nextAccelerators = 0x3003;
    WPARAM lastKeyDown = 0;
    uint8_t open = 0;  // the popups open in the loop, for the facts
    // TrackPopupMenu's popup while it runs, for the facts: its window, the popup, its corner.
    HWND trackedWindow = 0;
    HMENU tracked = 0;
    int16_t trackX = 0, trackY = 0;
};

MenuState &state() {
    static MenuState s;
    return s;
}
MenuTable &table() { return state().table; }

ResName resourceName(LPCSTR name) {
    auto v = reinterpret_cast<uintptr_t>(name);
    if (v < 0x10000) return ResName(static_cast<uint16_t>(v));
    return ResName(name);
}

// Whether menu `m` is `bar` or lies in one of its popups, at any depth.
bool holds(HMENU bar, HMENU m, int depth = 0) {
    if (bar == m) return true;
    const Menu *menu = table().get(bar);
    if (!menu || depth > 16) return false;
    for (const MenuItem &item : menu->items)
        if (item.popup() && holds(item.id, m, depth + 1)) return true;
    return false;
}

void entries(HMENU h, uint8_t depth, std::vector<wire::MenuEntry> &out) {
    const Menu *menu = table().get(h);
    if (!menu || depth > 16) return;
    for (const MenuItem &item : menu->items) {
        out.push_back({depth, item.flags, item.popup() ? uint16_t{0} : item.id, item.text});
        if (item.popup()) entries(item.id, static_cast<uint8_t>(depth + 1), out);
    }
}

void tellMenuBar(HWND hWnd) {
    wire::MenuBarFact fact;
    auto it = state().bars.find(hWnd);
    if (it != state().bars.end()) entries(it->second, 0, fact.items);
    fact.open = state().open;
    if (state().tracked && state().trackedWindow == hWnd) {
        entries(state().tracked, 0, fact.tracked);
        fact.trackX = state().trackX;
        fact.trackY = state().trackY;
    }
    tellFact(hWnd, &wire::WindowFacts::menuBar, std::move(fact));
}

// After a change to menu `m`: each window whose bar holds it shows it as it now is.
void changed(HMENU m) {
    for (const auto &[hwnd, bar] : state().bars)
        if (holds(bar, m)) tellMenuBar(hwnd);
}

bool ours(HMENU h) { return table().exists(h); }

// An item's text as a call gives it: a string for MF_STRING, nothing for the other kinds.
std::string itemText(WORD flags, LPCSTR text) {
    if (flags & MF_SEPARATOR) return std::string();
    return w16::text(text);
}

bool refuseBitmap(const char *call, WORD flags) {
    constexpr WORD kBitmap = 0x0004;
    if (!(flags & kBitmap)) return false;
    Task::get().logFault(std::string(call) + ": bitmap menu items are not supported");
    return true;
}

// A menu of the resource template's items.
void build(HMENU h, const std::vector<MenuTemplateItem> &items) {
    for (const MenuTemplateItem &item : items) {
        if (item.flags & MF_POPUP) {
            HMENU popup = table().create(true);
            build(popup, item.items);
            table().append(h, item.flags, popup, item.text);
        } else {
            table().append(h, item.flags, item.id, item.text);
        }
    }
}

// The place of popup `p` in the menu that holds it, anywhere in `m`; -1 for none.
int popupIndex(HMENU m, HMENU p, int depth = 0) {
    const Menu *menu = table().get(m);
    if (!menu || depth > 16) return -1;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem &item = menu->items[i];
        if (!item.popup()) continue;
        if (item.id == p) return static_cast<int>(i);
        if (int k = popupIndex(item.id, p, depth + 1); k >= 0) return k;
    }
    return -1;
}

HWND topLevelOf(HWND h) {
    for (int i = 0; i < 64; ++i) {
        if (state().bars.count(h)) return h;
        HWND p = GetParent(h);
        if (!p) return h;
        h = p;
    }
    return h;
}

// ---- The menu's loop ----

// A user working a menu from the keyboard: the bar item selected, the popups open (outermost
// first) with the item selected in each. The window hears what Windows 3.0 tells it, in its
// order: WM_INITMENU, WM_INITMENUPOPUP as each popup opens, WM_MENUSELECT as the selection
// moves, WM_MENUCHAR for a letter that is no item's mnemonic, and when the menu closes
// WM_MENUSELECT with 0xFFFF and then the chosen item's WM_COMMAND, posted.
class MenuLoop {
  public:
    MenuLoop(HWND hWnd, HMENU bar) : hwnd_(hWnd), bar_(bar) {}

    // The bar, with Alt or F10 (ch 0: its first item selected) or Alt and a letter (that item's).
    void runBar(char ch) {
        SendMessage(hwnd_, WM_INITMENU, bar_, 0);
        if (ch) {
            int i = table().mnemonicIndex(bar_, ch);
            if (i < 0) {
                LONG r = SendMessage(hwnd_, WM_MENUCHAR, static_cast<uint8_t>(ch),
                                     MAKELONG(0, bar_));
                if (HIWORD(r) != MNC_EXECUTE) return end();
                i = LOWORD(r);
            }
            if (!validIndex(bar_, i)) return end();
            selectBar(i);
            act(bar_, i);
        } else {
            selectBar(0);
        }
        run();
    }

    // A click on a bar item (its position), when no menu is open: the loop runs from it.
    void runClick(const std::vector<int> &path) {
        if (path.size() != 1 || !validIndex(bar_, path[0])) return;
        SendMessage(hwnd_, WM_INITMENU, bar_, 0);
        click(path);
        run();
    }

    // TrackPopupMenu: the popup alone at (x, y) on the screen, nothing selected until a key
    // moves there.
    void runPopup(HMENU popup, int x, int y) {
        SendMessage(hwnd_, WM_INITMENU, popup, 0);
        SendMessage(hwnd_, WM_INITMENUPOPUP, popup, MAKELONG(0, 0));
        state().trackedWindow = hwnd_;
        state().tracked = popup;
        state().trackX = static_cast<int16_t>(x);
        state().trackY = static_cast<int16_t>(y);
        popups_.push_back({popup, -1});
        showOpen();
        run();
    }

  private:
    struct Level {
        HMENU menu;
        int sel;
    };

    static bool validIndex(HMENU m, int i) { return i >= 0 && i < table().count(m); }
    // The item, or (for one that the program took away meanwhile) a separator, which nothing
    // chooses or opens.
    static const MenuItem &item(HMENU m, int i) {
        static const MenuItem gone{MF_SEPARATOR, 0, ""};
        return validIndex(m, i) ? table().get(m)->items[static_cast<size_t>(i)] : gone;
    }

    // Whether what the loop works is still there: the window, its bar, the popups open. A
    // program may destroy any of them while it handles a message.
    bool stillThere() const {
        if (!Task::get().procOf(hwnd_)) return false;
        if (bar_ && (!hasMenuBar(hwnd_) || state().bars[hwnd_] != bar_)) return false;
        for (const Level &l : popups_)
            if (!table().exists(l.menu)) return false;
        return true;
    }

    void run() {
        MSG m;
        while (!done_) {
            if (!GetMessage(&m, 0, 0, 0)) {
                PostQuitMessage(static_cast<int>(m.wParam));  // for the program's own loop
                end();
                break;
            }
            switch (m.message) {
                case WM_KEYDOWN:
                case WM_SYSKEYDOWN:
                    key(m.wParam);
                    break;
                case WM_CHAR:
                case WM_SYSCHAR:
                    letter(static_cast<char>(m.wParam));
                    break;
                case WM_KEYUP:
                case WM_SYSKEYUP:
                    if ((m.wParam == VK_MENU || m.wParam == VK_F10) &&
                        state().lastKeyDown == m.wParam)
                        end();
                    break;
                case wire::kMenuClickMessage:
                    if (m.hwnd == hwnd_) {
                        click(pathOf(m.lParam), m.wParam != 0);
                    } else {
                        // On another window's menu: this one closes, that one's opens after.
                        end();
                        PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
                    }
                    break;
                default:
                    DispatchMessage(&m);
            }
            if (!done_ && !stillThere()) {
                // Gone: the loop ends without a word to a window that may be no more.
                done_ = true;
                command_ = 0;
                state().open = 0;
                if (state().trackedWindow == hwnd_) state().tracked = 0;
                if (Task::get().procOf(hwnd_) && (hasMenuBar(hwnd_) || !bar_)) tellMenuBar(hwnd_);
            }
        }
        // The character of the key that closed the menu is the menu's, not the window's.
        if (PeekMessage(&m, 0, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD) &&
            static_cast<uint8_t>(m.wParam) < 0x20)
            PeekMessage(&m, 0, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD);
        finish();
    }

    void finish() {
        if (command_) PostMessage(hwnd_, WM_COMMAND, command_, 0);
    }

  public:
    // An item named by its position at each level, chosen as a click on the bar and on each
    // popup's item chooses it: no popup's first item is selected on the way. Nothing is chosen
    // when a position is past its menu's end, or an item on the way is grayed.
    void choose(const std::vector<int> &path) {
        SendMessage(hwnd_, WM_INITMENU, bar_, 0);
        HMENU m = bar_;
        for (size_t k = 0; k < path.size() && !done_; ++k) {
            int i = path[k];
            if (!validIndex(m, i)) break;
            if (k == 0)
                selectBar(i);
            else
                select(popups_.back(), i);
            const MenuItem &it = item(m, i);
            if (k + 1 == path.size()) {
                act(m, i);
            } else if (!it.popup() || !open(m, i, false)) {
                break;
            } else {
                m = popups_.back().menu;
            }
        }
        end();
        finish();
    }

  private:

    // A click of the mouse: on an item, named by its position at each level from the bar's, or
    // (no positions) outside the menu, which closes it. A bar item's popup opens with nothing
    // selected in it, and a second click on it closes the menu; a popup item is selected and
    // opens its popup or is chosen (a grayed one only selected). A click on a menu that is not
    // open (any more) is nothing.
    void click(const std::vector<int> &path, bool tracked = false) {
        if (path.empty()) return end();
        if (tracked != !bar_) return;  // a click on a menu this loop does not work
        if (!bar_) return clickTracked(path);
        const size_t level = path.size() - 1;  // 0: the bar; k: the k-th popup open
        if (level > popups_.size() || (level > 0 && path[0] != barSel_)) return;
        for (size_t k = 1; k < level; ++k)
            if (popups_[k - 1].sel != path[k]) return;
        const HMENU m = level == 0 ? bar_ : popups_[level - 1].menu;
        const int i = path.back();
        if (!validIndex(m, i) || item(m, i).separator()) return;
        const MenuItem it = item(m, i);  // a copy: the window may change its menu meanwhile
        const bool isOpen = popups_.size() > level && (level == 0 ? barSel_ : popups_[level - 1].sel) == i;
        if (level == 0) {
            if (isOpen) return end();
            while (!popups_.empty()) closeInnermost(false);
            selectBar(i);
        } else {
            if (isOpen && it.popup()) return;
            while (popups_.size() > level) closeInnermost(false);
            if (popups_.back().sel != i) select(popups_.back(), i);
        }
        // As it is after the window heard of the selection: one taken away is nothing.
        const MenuItem &now = item(m, i);
        if (now.popup()) {
            open(m, i, false);
        } else if (now.selectable()) {
            command_ = now.id;
            end();
        }
    }

    // The same in TrackPopupMenu's popup, the positions counted from its own items.
    void clickTracked(const std::vector<int> &path) {
        const size_t level = path.size() - 1;  // the item lies in popups_[level]
        if (level >= popups_.size()) return;
        for (size_t k = 0; k < level; ++k)
            if (popups_[k].sel != path[k]) return;
        const HMENU m = popups_[level].menu;
        const int i = path.back();
        if (!validIndex(m, i) || item(m, i).separator()) return;
        const bool isOpen = popups_.size() > level + 1 && popups_[level].sel == i;
        if (isOpen && item(m, i).popup()) return;
        while (popups_.size() > level + 1) closeInnermost(false);
        if (popups_.back().sel != i) select(popups_.back(), i);
        const MenuItem &now = item(m, i);
        if (now.popup()) {
            open(m, i, false);
        } else if (now.selectable()) {
            command_ = now.id;
            end();
        }
    }

    static std::vector<int> pathOf(LPARAM lParam) {
        std::vector<int> path;
        for (uint8_t p : wire::unpackMenuPath(static_cast<uint32_t>(lParam))) path.push_back(p);
        return path;
    }

    void menuSelect(HMENU m, int i) {
        if (!validIndex(m, i)) return;
        const MenuItem &it = item(m, i);
        SendMessage(hwnd_, WM_MENUSELECT, it.id,
                    MAKELONG(it.flags | MF_HILITE, m));
    }

    void light(HMENU m, int i, bool on) {
        if (!validIndex(m, i)) return;
        table().hilite(m, static_cast<WORD>(i),
                       static_cast<WORD>(MF_BYPOSITION | (on ? MF_HILITE : MF_UNHILITE)));
    }

    void showOpen() {
        state().open = static_cast<uint8_t>(popups_.size());
        tellMenuBar(hwnd_);
    }

    void selectBar(int i) {
        light(bar_, barSel_, false);
        barSel_ = i;
        light(bar_, i, true);
        menuSelect(bar_, i);
        showOpen();
    }

    void select(Level &l, int i) {
        light(l.menu, l.sel, false);
        l.sel = i;
        light(l.menu, i, true);
        menuSelect(l.menu, i);
        showOpen();
    }

    // Opens the popup of item i of menu m (the bar or the innermost popup), its first item
    // selected; nothing for an item that is no popup, or is grayed or disabled.
    bool open(HMENU m, int i, bool selectFirst = true) {
        if (!validIndex(m, i)) return false;
        const MenuItem &it = item(m, i);
        if (!it.popup() || !it.selectable()) return false;
        HMENU popup = it.id;
        if (m == bar_) dropped_ = true;
        SendMessage(hwnd_, WM_INITMENUPOPUP, popup, MAKELONG(i, 0));
        popups_.push_back({popup, -1});
        int first = selectFirst ? next(popup, -1, 1) : -1;
        if (first >= 0) {
            select(popups_.back(), first);
        } else {
            showOpen();
        }
        return true;
    }

    // Closes the innermost popup; with `announce`, the selection it goes back to is told
    // (not when the selection moves on at once, along the bar).
    void closeInnermost(bool announce = true) {
        Level l = popups_.back();
        light(l.menu, l.sel, false);
        popups_.pop_back();
        if (popups_.empty() && bar_) dropped_ = false;
        if (!announce) return;
        if (!popups_.empty()) {
            menuSelect(popups_.back().menu, popups_.back().sel);
            showOpen();
        } else if (bar_ && barSel_ >= 0) {
            menuSelect(bar_, barSel_);
            showOpen();
        }
    }

    // The next item from `from` in direction `dir` that is no separator, wrapping; -1 for none.
    static int next(HMENU m, int from, int dir) {
        int n = table().count(m);
        if (n <= 0) return -1;
        int i = from < 0 ? (dir > 0 ? -1 : n) : from;
        for (int k = 0; k < n; ++k) {
            i = ((i + dir) % n + n) % n;
            if (!item(m, i).separator()) return i;
        }
        return -1;
    }

    // Item i of menu m was chosen (Enter, or its mnemonic): a popup opens, a command ends the
    // menu with it; a grayed or disabled item does nothing.
    void act(HMENU m, int i) {
        const MenuItem &it = item(m, i);
        if (it.popup()) {
            open(m, i);
        } else if (it.selectable()) {
            command_ = it.id;
            end();
        }
    }

    void key(WPARAM vk) {
        const bool inPopup = !popups_.empty();
        switch (vk) {
            case VK_ESCAPE:
                if (inPopup && (bar_ || popups_.size() > 1)) {
                    closeInnermost();
                } else {
                    end();
                }
                break;
            case VK_LEFT:
            case VK_RIGHT: {
                int dir = vk == VK_RIGHT ? 1 : -1;
                if (inPopup && dir > 0 && popups_.back().sel >= 0 &&
                    open(popups_.back().menu, popups_.back().sel))
                    break;
                if (popups_.size() > 1 && dir < 0) {
                    closeInnermost();
                    break;
                }
                if (!bar_) break;
                // Along the bar, the popups stay down: each bar item's opens as it is reached.
                bool reopen = inPopup || dropped_;
                while (!popups_.empty()) closeInnermost(false);
                selectBar(next(bar_, barSel_, dir));
                dropped_ = reopen;
                if (reopen) open(bar_, barSel_);
                break;
            }
            case VK_UP:
            case VK_DOWN:
                if (inPopup) {
                    Level &l = popups_.back();
                    int i = next(l.menu, l.sel, vk == VK_DOWN ? 1 : -1);
                    if (i >= 0) select(l, i);
                } else if (bar_) {
                    open(bar_, barSel_);
                }
                break;
            case VK_RETURN:
                if (inPopup) {
                    if (popups_.back().sel >= 0) act(popups_.back().menu, popups_.back().sel);
                } else if (bar_ && barSel_ >= 0) {
                    act(bar_, barSel_);
                }
                break;
        }
    }

    void letter(char ch) {
        if (static_cast<uint8_t>(ch) < 0x20) return;  // the characters of Enter, Escape, Tab
        const bool inPopup = !popups_.empty();
        HMENU m = inPopup ? popups_.back().menu : bar_;
        if (!m) return;
        int after = inPopup ? popups_.back().sel : barSel_;
        int i = table().mnemonicIndex(m, ch, after);
        if (i < 0) {
            LONG r = SendMessage(hwnd_, WM_MENUCHAR, static_cast<uint8_t>(ch),
                                 MAKELONG(inPopup ? MF_POPUP : 0, m));
            if (HIWORD(r) == MNC_CLOSE) return end();
            if (HIWORD(r) != MNC_EXECUTE || !validIndex(m, LOWORD(r))) return;
            i = LOWORD(r);
        }
        if (inPopup) {
            select(popups_.back(), i);
        } else {
            selectBar(i);
        }
        act(m, i);
    }

    void end() {
        if (done_) return;
        done_ = true;
        while (!popups_.empty()) {
            light(popups_.back().menu, popups_.back().sel, false);
            popups_.pop_back();
        }
        light(bar_, barSel_, false);
        SendMessage(hwnd_, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
        state().open = 0;
        if (state().trackedWindow == hwnd_) state().tracked = 0;
        tellMenuBar(hwnd_);
    }

    HWND hwnd_;
    HMENU bar_;
    int barSel_ = -1;
    std::vector<Level> popups_;
    bool done_ = false;
    bool dropped_ = false;  // the bar's popups open as the selection moves along it
    WORD command_ = 0;
};

}  // namespace

void attachMenu(HWND hWnd, DWORD style, HMENU hMenu, const std::string &classMenu) {
    if (style & WS_CHILD) return;
    HMENU m = hMenu;
    if (!m && !classMenu.empty()) m = LoadMenu(Task::get().hello().hInstance, classMenu.c_str());
    if (!m || !ours(m)) return;
    state().bars[hWnd] = m;
    tellMenuBar(hWnd);
}

void menuWindowGone(HWND hWnd) {
    auto it = state().bars.find(hWnd);
    if (it == state().bars.end()) return;
    HMENU m = it->second;
    state().bars.erase(it);
    table().destroy(m);
}

bool hasMenuBar(HWND hWnd) { return state().bars.count(hWnd) != 0; }

void noteKeyDown(WPARAM vk) { state().lastKeyDown = vk; }

bool dispatchMenuChoice(const MSG &m) {
    if (m.message != wire::kChooseMenuItemMessage && m.message != wire::kMenuClickMessage)
        return false;
    auto it = state().bars.find(m.hwnd);
    if (it == state().bars.end()) return true;
    std::vector<int> path;
    for (uint8_t p : wire::unpackMenuPath(static_cast<uint32_t>(m.lParam))) path.push_back(p);
    if (m.message == wire::kMenuClickMessage) {
        if (!m.wParam) MenuLoop(m.hwnd, it->second).runClick(path);
    }
    else if (!path.empty())
        MenuLoop(m.hwnd, it->second).choose(path);
    return true;
}

std::optional<LONG> menuDefProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto keyMenu = [&](char ch) -> std::optional<LONG> {
        HWND top = topLevelOf(hWnd);
        if (!hasMenuBar(top)) return std::nullopt;
        SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<uint8_t>(ch));
        return 0;
    };
    // Alt and F10 work as they come up, pressed alone (a control that takes the key going down,
    // as an edit field does, leaves the menu to them all the same).
    switch (msg) {
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if ((wParam == VK_MENU || wParam == VK_F10) && state().lastKeyDown == wParam)
                return keyMenu(0);
            break;
        case WM_SYSCHAR:
            return keyMenu(static_cast<char>(wParam));
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU && hasMenuBar(hWnd)) {
                MenuLoop(hWnd, state().bars[hWnd]).runBar(static_cast<char>(lParam));
                return 0;
            }
            break;
    }
    (void)lParam;
    return std::nullopt;
}

}  // namespace w16

using w16::state;
using w16::table;

HMENU FAR PASCAL CreateMenu(void) { return table().create(false); }
HMENU FAR PASCAL CreatePopupMenu(void) { return table().create(true); }

BOOL FAR PASCAL DestroyMenu(HMENU hMenu) {
    if (!table().destroy(hMenu)) return FALSE;
    for (auto it = state().bars.begin(); it != state().bars.end();) {
        if (it->second == hMenu) {
            HWND h = it->first;
            it = state().bars.erase(it);
            w16::tellMenuBar(h);
        } else {
            ++it;
        }
    }
    return TRUE;
}

BOOL FAR PASCAL InsertMenu(HMENU hMenu, WORD pos, WORD flags, WORD id, LPCSTR text) {
    if (!w16::ours(hMenu)) {  // a system menu
        std::string t = (flags & MF_SEPARATOR) ? std::string() : w16::text(text);
        auto r = Task::get().call(wire::InsertMenu{hMenu, pos, flags, id, t});
        return r && r->ok;
    }
    if (w16::refuseBitmap("InsertMenu", flags)) return FALSE;
    if (!table().insert(hMenu, pos, flags, id, w16::itemText(flags, text))) return FALSE;
    w16::changed(hMenu);
    return TRUE;
}

BOOL FAR PASCAL AppendMenu(HMENU hMenu, WORD flags, WORD id, LPCSTR text) {
    if (!w16::ours(hMenu)) return InsertMenu(hMenu, 0, static_cast<WORD>(flags | MF_APPEND), id, text);
    if (w16::refuseBitmap("AppendMenu", flags)) return FALSE;
    if (!table().append(hMenu, flags, id, w16::itemText(flags, text))) return FALSE;
    w16::changed(hMenu);
    return TRUE;
}

BOOL FAR PASCAL ModifyMenu(HMENU hMenu, WORD pos, WORD flags, WORD id, LPCSTR text) {
    if (w16::refuseBitmap("ModifyMenu", flags)) return FALSE;
    if (!table().modify(hMenu, pos, flags, id, w16::itemText(flags, text))) return FALSE;
    w16::changed(hMenu);
    return TRUE;
}

BOOL FAR PASCAL DeleteMenu(HMENU hMenu, WORD pos, WORD flags) {
    if (!table().remove(hMenu, pos, flags, true)) return FALSE;
    w16::changed(hMenu);
    return TRUE;
}

BOOL FAR PASCAL RemoveMenu(HMENU hMenu, WORD pos, WORD flags) {
    if (!table().remove(hMenu, pos, flags, false)) return FALSE;
    w16::changed(hMenu);
    return TRUE;
}

// The call of Windows 2 that does all of the above by its flags: MF_APPEND, MF_DELETE,
// MF_CHANGE, MF_REMOVE, else inserts before the item named.
BOOL FAR PASCAL ChangeMenu(HMENU hMenu, WORD item, LPCSTR text, WORD id, WORD flags) {
    constexpr WORD kOps = MF_APPEND | MF_DELETE | MF_CHANGE | MF_REMOVE;
    WORD rest = static_cast<WORD>(flags & ~kOps);
    if (flags & MF_APPEND) return AppendMenu(hMenu, rest, id, text);
    if (flags & MF_DELETE) return DeleteMenu(hMenu, item, rest);
    if (flags & MF_REMOVE) return RemoveMenu(hMenu, item, rest);
    if (flags & MF_CHANGE) return ModifyMenu(hMenu, item, rest, id, text);
    return InsertMenu(hMenu, item, rest, id, text);
}

HMENU FAR PASCAL GetSubMenu(HMENU hMenu, int nPos) { return table().subMenu(hMenu, nPos); }

WORD FAR PASCAL GetMenuItemCount(HMENU hMenu) {
    return static_cast<WORD>(table().count(hMenu));
}

WORD FAR PASCAL GetMenuItemID(HMENU hMenu, int nPos) {
    return static_cast<WORD>(table().itemId(hMenu, nPos));
}

int FAR PASCAL GetMenuString(HMENU hMenu, WORD item, LPSTR buf, int max, WORD flags) {
    auto t = table().text(hMenu, item, flags);
    if (!t) return 0;
    return w16::copyText(*t, buf, max);
}

WORD FAR PASCAL GetMenuState(HMENU hMenu, WORD item, WORD flags) {
    return static_cast<WORD>(table().state(hMenu, item, flags));
}

BOOL FAR PASCAL CheckMenuItem(HMENU hMenu, WORD item, WORD check) {
    int before = table().check(hMenu, item, check);
    if (before != w16::MenuTable::kErr) w16::changed(hMenu);
    return static_cast<BOOL>(before);
}

BOOL FAR PASCAL EnableMenuItem(HMENU hMenu, WORD item, WORD enable) {
    int before = table().enable(hMenu, item, enable);
    if (before != w16::MenuTable::kErr) w16::changed(hMenu);
    return static_cast<BOOL>(before);
}

BOOL FAR PASCAL HiliteMenuItem(HWND hWnd, HMENU hMenu, WORD item, WORD hilite) {
    if (!table().hilite(hMenu, item, hilite)) return FALSE;
    if (w16::hasMenuBar(hWnd)) w16::tellMenuBar(hWnd);
    return TRUE;
}

HMENU FAR PASCAL LoadMenu(HANDLE, LPCSTR name) {
    Task &t = Task::get();
    w16::ResName res = w16::resourceName(name);
    auto bytes = t.resources().raw(w16::ResName(w16::kResourceMenu), res);
    if (!bytes) return 0;
    std::string error;
    auto items = w16::parseMenuTemplate(*bytes, &error);
    if (!items) {
        t.logFault("LoadMenu of '" + res.text() + "': " + error);
        return 0;
    }
    HMENU h = table().create(false);
    w16::build(h, *items);
    return h;
}

HMENU FAR PASCAL GetMenu(HWND hWnd) {
    auto it = state().bars.find(hWnd);
    return it == state().bars.end() ? 0 : it->second;
}

BOOL FAR PASCAL SetMenu(HWND hWnd, HMENU hMenu) {
    if (!Task::get().procOf(hWnd)) return FALSE;
    if (hMenu && !w16::ours(hMenu)) return FALSE;
    if (hMenu)
        state().bars[hWnd] = hMenu;
    else
        state().bars.erase(hWnd);
    w16::tellMenuBar(hWnd);
    return TRUE;
}

void FAR PASCAL DrawMenuBar(HWND hWnd) {
    if (w16::hasMenuBar(hWnd)) w16::tellMenuBar(hWnd);
}

BOOL FAR PASCAL TrackPopupMenu(HMENU hMenu, WORD, int x, int y, int, HWND hWnd, const RECT FAR *) {
    if (!w16::ours(hMenu) || !Task::get().procOf(hWnd)) return FALSE;
    w16::MenuLoop(hWnd, 0).runPopup(hMenu, x, y);
    return TRUE;
}

HANDLE FAR PASCAL LoadAccelerators(HANDLE, LPCSTR name) {
    Task &t = Task::get();
    w16::ResName res = w16::resourceName(name);
    auto bytes = t.resources().raw(w16::ResName(w16::kResourceAccelerators), res);
    if (!bytes) return 0;
    std::string error;
    auto entries = w16::parseAccelerators(*bytes, &error);
    if (!entries) {
        t.logFault("LoadAccelerators of '" + res.text() + "': " + error);
        return 0;
    }
    HANDLE h = state().nextAccelerators;
    state().nextAccelerators = static_cast<uint16_t>(state().nextAccelerators + 4);
    state().accelerators[h] = std::move(*entries);
    return h;
}

// A key down (for FVIRTKEY entries, with exactly the entry's Shift, Ctrl and Alt) or a
// character (for the others) that the table has becomes the entry's WM_COMMAND, sent at once
// with 1 in the high word of lParam. When the command is an item of the window's menu, the
// window first hears WM_INITMENU and WM_INITMENUPOPUP, as if the menu were opened, and a
// grayed or disabled item sends nothing (the key is still taken).
int FAR PASCAL TranslateAccelerator(HWND hWnd, HANDLE hAccTable, LPMSG msg) {
    if (!msg) return 0;
    auto it = state().accelerators.find(hAccTable);
    if (it == state().accelerators.end()) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN ||
                     msg->message == WM_SYSCHAR;
    for (const w16::Accelerator &a : it->second) {
        if (a.key != msg->wParam) continue;
        if (a.flags & FVIRTKEY) {
            if (!keyDown || ((a.flags & FSHIFT) != 0) != shift ||
                ((a.flags & FCONTROL) != 0) != ctrl || ((a.flags & FALT) != 0) != alt)
                continue;
        } else if (!character || ((a.flags & FALT) != 0) != (msg->message == WM_SYSCHAR)) {
            continue;
        }
        HMENU bar = GetMenu(hWnd);
        if (bar) {
            if (auto place = table().find(bar, a.id, MF_BYCOMMAND)) {
                SendMessage(hWnd, WM_INITMENU, bar, 0);
                if (place->hmenu != bar)
                    SendMessage(hWnd, WM_INITMENUPOPUP, place->hmenu,
                                MAKELONG(w16::popupIndex(bar, place->hmenu), 0));
                int s = table().state(bar, a.id, MF_BYCOMMAND);
                if (s != w16::MenuTable::kErr && (s & (MF_GRAYED | MF_DISABLED))) return 1;
            }
        }
        SendMessage(hWnd, WM_COMMAND, a.id, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}
