// What the renderer draws: the screen as a list of windows with what each looks like. Made from
// the session's window facts by the adapter (adapter.h), or by hand in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"
#include "font.h"
#include "icon.h"
#include "windows_constants.h"

namespace render {

enum class Kind {
    Overlapped,  // a top-level window; its frame and caption follow its style
    Dialog,      // a dialog box: laid out from its template in dialog units
    MessageBox,  // a message box: laid out from its text, icon and buttons
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Text,  // a static text (align says how)
    StaticIcon,
    Edit,  // an edit control (multi-line when the style says so)
    ListBox,
    ComboBox,     // simple, drop-down or drop-down list, as the style says
    ScrollBar,    // a scroll bar control, vertical or horizontal as the style says
    Rectangle,    // a static rectangle or frame, black, grey or white as the style says
    ProgramItem,  // an item of a Program Manager group: its program's icon and its title
    Other,        // a child window drawn as its client area only
};

enum class Align { Left, Centre, Right };

// A scroll bar's range and position.
struct ScrollPos {
    int pos = 0, min = 0, max = 0;
};

struct MenuItem {
    uint16_t id = 0;
    // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR; in a menu bar also MF_POPUP, MF_HILITE
    // (lit: on the way to the item selected), MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP
    uint16_t flags = 0;
    std::string text;  // with its '&' mnemonic, and its accelerator text after a tab
    int depth = 0;     // in a menu bar: 0 on the bar, 1 in a bar item's popup, ...
};

struct Element {
    uint16_t handle = 0;
    int id = 0;  // a control's id
    Kind kind = Kind::Other;
    uint32_t style = 0;
    // A top-level window's rectangle on the screen; a child's in its parent's client area.
    Rect rect;
    // A dialog's or a dialog control's rectangle in its template, in dialog units.
    std::optional<Rect> du;
    // A dialog's: the base units its controls were laid out with, and the font its template
    // names (no face: the system font).
    std::optional<BaseUnits> baseUnits;
    std::string fontFace;
    int fontPoints = 0;
    std::string title;  // caption, control text, item title
    std::string text;   // a message box's text, an edit control's contents
    // An edit control's: the selection (start, end) and the first line a multi-line one shows;
    // the character a password field shows instead of its text.
    int selStart = 0, selEnd = 0, firstLine = 0;
    char password = 0;
    // A wrapping edit control's: where its lines begin (empty: at its CR LFs); a scrolling one's:
    // how many pixels its text is moved to the left.
    std::vector<int> lineStarts;
    int textScroll = 0;
    // A list's or a combo box's items, the selected ones, the first shown; whether a combo
    // box's list is dropped down.
    std::vector<std::string> items;
    std::vector<int> selected;
    int top = 0;
    int caret = -1;  // a multiple-selection list's item with the focus rectangle
    bool dropped = false;
    // A scroll bar control's position; the bars of a window with WS_VSCROLL or WS_HSCROLL.
    std::optional<ScrollPos> scroll, vscroll, hscroll;
    Align align = Align::Left;
    bool visible = true, enabled = true, active = false, focus = false, checked = false,
         iconic = false, maximized = false;
    std::optional<Icon> icon;           // the window's icon (its class's), a static icon's
    StockIcon stock = StockIcon::None;  // a message box's sign
    std::vector<MenuItem> sysMenu;
    // A top-level window's menu bar and its popups, depth first, and how many popups are open
    // along the way of the lit items (0: at most a bar item is selected).
    std::vector<MenuItem> menuBar;
    int menuOpen = 0;
    // A popup TrackPopupMenu shows for the window (its items and theirs, depth first from 0),
    // with its top-left corner on the screen; menuOpen then counts it.
    std::vector<MenuItem> trackedMenu;
    int trackX = 0, trackY = 0;
    std::vector<Element> children;
    // A DOS machine's window: its 80x25 text screen, a character and an attribute a cell, row
    // after row, and its cursor (off the screen when hidden). Empty for any other window.
    std::vector<uint8_t> textCells;
    int cursorRow = -1, cursorColumn = -1;
    // What Edit > Mark marked on it, in cells: x a column, y a row (none: w 0).
    Rect textMark;
};

struct Scene {
    std::vector<Element> windows;  // top-level windows, the topmost first
    // A system menu that is open (dropped from a window's system-menu box or its icon).
    struct OpenMenu {
        uint16_t window = 0;
        int highlight = -1;  // the item under the mouse, an index into the window's sysMenu
    };
    std::optional<OpenMenu> menu;
};

}  // namespace render
