// The window table: every window's facts, the order of the top-level windows, the focus and
// the active window, and the windows' system menus. It knows nothing of tasks beyond the id
// that owns a window, and sends nothing: the session does that with what the table returns.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_classes.h"
#include "wire.h"

namespace session {

// The Edit items of a DOS window's system menu, which WinOldAp carries out.
inline constexpr uint16_t kDosMark = 0xFE00, kDosCopy = 0xFE01, kDosPaste = 0xFE02,
                          kDosScroll = 0xFE03;

struct MenuItem {
    uint16_t id = 0, flags = 0;
    std::string text;
};

struct Window {
    uint16_t hwnd = 0;
    uint32_t owner = 0;  // the task
    std::string module;
    const WindowClass *cls = nullptr;
    std::string className, title;
    uint32_t style = 0;
    uint16_t parent = 0, id = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool visible = false, iconic = false, maximized = false, enabled = true;
    bool needsPaint = false, erase = false;
    wire::WindowFacts facts;  // what the library told of it, for `win screen`
    uint16_t sysMenu = 0;     // menu handle, 0 until GetSystemMenu makes the copy
};

class WindowTable {
  public:
    Window *get(uint16_t hwnd);
    const Window *get(uint16_t hwnd) const;
    const std::map<uint16_t, Window> &all() const { return windows_; }
    const std::vector<uint16_t> &zorder() const { return zorder_; }  // top-level, front first

    // A new window of the class, as CreateWindow asks; a top-level one goes to the front.
    uint16_t create(uint32_t owner, const std::string &module, const WindowClass &cls,
                    const wire::CreateWindow &r);
    // A DOS machine's window: WinOldAp's, behind every other. Hidden, it only holds the
    // clipboard for the machine; `windowed` (386 enhanced mode) shows it as the machine's
    // window on the desktop, overlapped and titled with the program, its client area the
    // 80x25 text screen in 8x16 cells, not made active.
    uint16_t createDos(uint32_t owner, const std::string &module, bool windowed = false);

    // The window and its descendants, parents first.
    std::vector<uint16_t> descendants(uint16_t hwnd) const;
    // Removes the window and its descendants; returns them, for the other tables' hooks.
    std::vector<uint16_t> remove(uint16_t hwnd);
    // Removes every window the task owns, each with its descendants; returns them.
    std::vector<uint16_t> taskGone(uint32_t owner);

    // ShowWindow: the window's new state, and the focus, the active window and the order.
    // Returns whether it was visible, nullopt for an unknown command.
    std::optional<bool> show(Window &w, uint16_t cmd);
    // A visible, enabled top-level window becomes the active one, on top of the others, with
    // the focus when it holds none of it yet; false for any other.
    bool activate(Window &w);
    void setEnabled(Window &w, bool enabled) { w.enabled = enabled; }
    void setText(Window &w, const std::string &text);
    // MoveWindow: the window's new rectangle; with repaint, it and its parent are to be painted.
    void setRect(Window &w, int32_t x, int32_t y, int32_t cx, int32_t cy, bool repaint);
    void invalidate(Window &w, bool erase);
    bool beginPaint(Window &w);  // validates; returns whether to erase

    uint16_t focus() const { return get(focus_) ? focus_ : 0; }
    uint16_t active() const { return active_; }
    uint16_t setFocus(uint16_t hwnd);  // returns the previous focus

    // The window's own copy of its system menu, made on first use; 0 without WS_SYSMENU.
    uint16_t systemMenu(Window &w);
    void revertSystemMenu(Window &w);
    // Greys the items of the window's system menu that its state rules out (Size and Minimize
    // of an icon, say) and enables the others of them; called whenever the state changes.
    void systemMenuFollows(const Window &w);
    const std::vector<MenuItem> *menu(uint16_t hmenu) const;
    // InsertMenu: nullopt for no such menu, else whether the item went in, and the count.
    struct Inserted {
        bool ok;
        uint16_t count;
    };
    std::optional<Inserted> insertMenu(const wire::InsertMenu &r);

    // What the library tells about a window for `win screen`: the facts it knows replace the
    // window's, the others stay.
    void setFacts(Window &w, const wire::WindowFacts &facts);

    // A window named by the `win` command: a handle, else a title (exact, then in any case).
    Window *resolve(const std::string &name, std::string *error);

  private:
    uint16_t newHwnd();
    void place(Window &w, const wire::CreateWindow &r);
    // The active window `leaving` has closed (gone, hidden or minimised): its owner, else the
    // next top-level window in the order that can be, becomes active, as Windows makes it.
    // Returns whether one did.
    bool activateNext(uint16_t leaving, uint16_t owner);

    std::map<uint16_t, Window> windows_;
    std::vector<uint16_t> zorder_;
    uint16_t nextHwnd_ = 0x2000;
    uint16_t focus_ = 0, active_ = 0;
    int32_t cascade_ = 0;  // the place of the next window made with CW_USEDEFAULT, in steps
    std::map<uint16_t, std::vector<MenuItem>> menus_;  // system menu copies by menu handle
    uint16_t nextMenu_ = 0x0100;
};

}  // namespace session
