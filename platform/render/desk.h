// What the mouse and the keyboard do on the drawn screen, as Windows 3.0's user interface
// answers them: a click on a system-menu box or an icon opens the system menu, a click on one of
// its items chooses it, a click on a control presses it, a double-click on an icon restores its
// window. The system menu that is open is the desk's own state; everything else becomes a
// request to the session (the same as `win menu`, `win click` and `win key`). A window's menu
// bar is its program's: clicks on it and on its popups, and a click elsewhere while it is
// worked (which closes it, and does nothing else), go to the window's menu as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "draw.h"
#include "scene.h"

namespace render {

// A request for the session: choose a system menu item, click a control, press a key, make a
// window the active one, click a window's menu. The window is a handle ("0x2004"); the item and
// the control are ids; a menu click's target the item's positions from the bar down ("0,5"), or
// in TrackPopupMenu's popup from its items ("T2"), "" for outside the menu.
struct Command {
    enum Kind { Menu, Click, Key, Activate, MenuClick } kind;
    std::string window, target;
    bool operator==(const Command &) const = default;
};

class Desk {
  public:
    // The scene as it should be drawn: the session's, with the open menu.
    Scene show(Scene scene) const;

    // A click (double: the second press of a double-click) at a point of the screen drawn from
    // show(scene) as `frame`. Returns what to send to the session, in order.
    std::vector<Command> click(const Scene &scene, const Frame &frame, int x, int y, bool dbl);
    // A drag from one point to another: in a DOS window that is marking (Edit > Mark), it
    // marks the cells from the one pressed to the one released.
    std::vector<Command> drag(const Scene &scene, const Frame &frame, int x, int y, int x2, int y2);
    // A key by the session's name for it (Enter, Escape, Up, Shift+Tab...): it moves in the
    // open menu, or goes to the active window.
    std::vector<Command> key(const Scene &scene, const std::string &name);

    std::optional<Scene::OpenMenu> menu() const { return menu_; }

  private:
    std::vector<Command> choose(const Element &w, int index);
    std::optional<Scene::OpenMenu> menu_;
};

// The handle as the session names windows: "0x2004".
std::string handleName(uint16_t h);

}  // namespace render
