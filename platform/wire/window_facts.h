// What the library tells the session about a window that the session does not otherwise know:
// one typed Fact per thing a window may show, gathered in WindowFacts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fields.h"

namespace wire {

// A fact about a window: whether it is known, and its value. Facts the library has not told
// stay unknown and are left out of `win screen`.
template <class T>
struct Fact {
    uint8_t known = 0;
    T value{};
    WIRE_FIELDS(known, value)
    void set(T v) {
        known = 1;
        value = std::move(v);
    }
    explicit operator bool() const { return known != 0; }
    const T *operator->() const { return &value; }
    const T &operator*() const { return value; }
    std::optional<T> get() const { return known ? std::optional<T>(value) : std::nullopt; }
};

enum class WindowKind : uint8_t { Plain, Dialog, MessageBox };
enum class Modality : uint8_t { Application, Task, System };
enum class DropState : uint8_t { Up, Down };  // a combo box's list

// A list's items, in order.
struct ListItems {
    std::vector<std::string> texts;
    WIRE_FIELDS(texts)
    bool operator==(const ListItems &) const = default;
};

// A placement in dialog units.
struct DialogRect {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WIRE_FIELDS(x, y, cx, cy)
    bool operator==(const DialogRect &) const = default;
};
// The rectangle of a DOS window's screen that Edit > Mark marked, rows and columns inclusive.
struct DosMarkFact {
    uint8_t top = 0, left = 0, bottom = 0, right = 0;
    WIRE_FIELDS(top, left, bottom, right)
    bool operator==(const DosMarkFact &) const = default;
};
// The width of a character and the height of a line of a dialog's font, in pixels.
struct BaseUnitsFact {
    uint16_t cx = 0, cy = 0;
    WIRE_FIELDS(cx, cy)
    bool operator==(const BaseUnitsFact &) const = default;
};
struct FontFact {
    uint16_t pointSize = 0;
    std::string face;
    WIRE_FIELDS(pointSize, face)
    bool operator==(const FontFact &) const = default;
};
// A selection of text: the offsets of its first character and of the one after it.
struct TextRange {
    int32_t start = 0, end = 0;
    WIRE_FIELDS(start, end)
    bool operator==(const TextRange &) const = default;
};
struct ScrollState {
    int32_t pos = 0, min = 0, max = 0;
    WIRE_FIELDS(pos, min, max)
    bool operator==(const ScrollState &) const = default;
};

// A window's menu bar and its popups, in order, depth first: each item with its depth (0 on the
// bar, 1 in a bar item's popup, ...), its MF_ flags and its command (a popup's: 0). While a user
// works the menu, the items on the way to the one selected are lit (MF_HILITE), and `open` says
// how many popups along that way are open (0: only the bar item is selected).
struct MenuEntry {
    uint8_t depth = 0;
    uint16_t flags = 0, id = 0;
    std::string text;
    WIRE_FIELDS(depth, flags, id, text)
    bool operator==(const MenuEntry &) const = default;
};
// While TrackPopupMenu runs, its popup is `tracked` (its items and their popups, depth first
// from 0), its top-left corner at trackX, trackY on the screen; `open` then counts it among the
// popups open.
struct MenuBarFact {
    std::vector<MenuEntry> items;
    uint8_t open = 0;
    std::vector<MenuEntry> tracked;
    int16_t trackX = 0, trackY = 0;
    WIRE_FIELDS(items, open, tracked, trackX, trackY)
    bool operator==(const MenuBarFact &) const = default;
};

// The message the session posts to a window to choose an item of its menu bar, as a user's
// click on the bar and then on each popup's item would (`win menu WINDOW "File>Open..."`):
// lParam holds the item's position at each level, one byte each from the lowest (the bar's
// first), 0xFF after the last. The program library takes it in DispatchMessage, so no window
// procedure sees it; the window hears the menu's own messages instead.
inline constexpr uint16_t kChooseMenuItemMessage = 0x03A0;
inline constexpr int kMenuPathLevels = 4;
// The message the session posts to a window for a user's click on its menu, from the page: on
// an item of the bar or of a popup open from it (lParam its positions, as above), or outside
// the menu (lParam 0xFFFFFFFF); with wParam 1, on an item of TrackPopupMenu's popup (the
// positions from its own items). The menu's loop takes it as the mouse: a bar item's popup opens,
// an item is chosen, a click outside closes the menu. Taken in DispatchMessage too, where a
// click on a bar item starts the loop.
inline constexpr uint16_t kMenuClickMessage = 0x03A1;

// A DOS machine's 80x25 text screen, as WinOldAp's window shows it: each cell's character (a
// code page 437 byte) and attribute, row after row (cells[2 * (80 * row + column)] the character,
// the byte after it the attribute), and the cursor (off the screen when the program hid it).
struct DosScreenFact {
    static constexpr int kRows = 25, kColumns = 80;
    std::vector<uint8_t> cells;
    uint8_t cursorRow = 0, cursorColumn = 0;
    WIRE_FIELDS(cells, cursorRow, cursorColumn)
    bool operator==(const DosScreenFact &) const = default;
    // The cell's character and attribute; a blank in light grey off the screen or past the cells.
    uint8_t character(int row, int column) const { return byteAt(row, column, 0, ' '); }
    uint8_t attribute(int row, int column) const { return byteAt(row, column, 1, 0x07); }
    // A row's characters, the trailing blanks (and NULs) dropped.
    std::string line(int row) const {
        std::string out;
        for (int c = 0; c < kColumns; ++c) {
            uint8_t ch = character(row, c);
            out += static_cast<char>(ch == 0 ? ' ' : ch);
        }
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }

  private:
    uint8_t byteAt(int row, int column, int which, uint8_t none) const {
        if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return none;
        size_t at = 2 * (static_cast<size_t>(row) * kColumns + column) + which;
        return at < cells.size() ? cells[at] : none;
    }
};

// What the library tells the session about a window that the session does not otherwise know,
// for `win screen` and the renderer: X(type, member, name in `win screen`). A new fact is one
// line here (and, for a new type, its factText in fact_text.h). An edit field's selection and a
// list's selection share their name; a window has one of them.
#define WINDOW_FACTS(X)                                                                           \
    X(WindowKind, kind, "kind")                                                                   \
    X(std::string, text, "text")                        /* a message box's */                     \
    X(std::string, icon, "icon")                        /* a message box's or a static icon's */  \
    X(Modality, modal, "modal")                         /* a message box's */                     \
    X(std::vector<std::string>, buttons, "buttons")     /* a message box's */                     \
    X(uint16_t, owner, "owner")                         /* a top-level window's owner */          \
    X(int16_t, check, "check")                          /* 0, 1, 2 of a button */                 \
    X(std::string, templateName, "template")            /* a dialog's */                          \
    X(DialogRect, du, "du")                             /* a dialog's or its control's */         \
    X(BaseUnitsFact, baseUnits, "base units")           /* a dialog's */                          \
    X(FontFact, font, "font")                           /* a dialog's, from its template */       \
    X(std::string, menu, "menu")                        /* a dialog's menu name */                \
    X(TextRange, editSelection, "selection")            /* an edit field's */                     \
    X(int32_t, firstLine, "first line")                 /* a multi-line edit field's */           \
    X(int32_t, lines, "lines")                          /* a multi-line edit field's */           \
    X(std::vector<int32_t>, lineStarts, "line starts")  /* a wrapping edit field's lines */       \
    X(int32_t, textScroll, "scrolled")                  /* pixels an edit field's text is moved left */ \
    X(char, password, "password")                       /* the character shown, 0 for the text */ \
    X(ListItems, items, "items")                        /* a list's or a combo box's */           \
    X(std::vector<int32_t>, listSelection, "selection") /* the selected indices */                \
    X(int32_t, top, "top")                                                                        \
    X(int32_t, caret, "caret") /* a multiple-selection list's */                                  \
    X(TextRange, comboEditSelection, "edit selection")                                            \
    X(DropState, dropped, "dropped")   /* a combo box's */                                        \
    X(ScrollState, scroll, "scroll")   /* a scroll bar control's */                               \
    X(ScrollState, vscroll, "vscroll") /* a window's own bars */                                  \
    X(ScrollState, hscroll, "hscroll")                                                            \
    X(MenuBarFact, menuBar, "menu bar") /* a top-level window's */                               \
    X(DosScreenFact, dosScreen, "screen") /* a DOS machine's window's */                         \
    X(DosMarkFact, dosMark, "mark")       /* what is marked on its screen */

struct WindowFacts {
#define WIRE_FACT_MEMBER(type, member, name) Fact<type> member;
    WINDOW_FACTS(WIRE_FACT_MEMBER)
#undef WIRE_FACT_MEMBER

    template <class IO>
    void fields(IO &io) {
#define WIRE_FACT_FIELD(type, member, name) io.field(member);
        WINDOW_FACTS(WIRE_FACT_FIELD)
#undef WIRE_FACT_FIELD
    }
    // Calls f(name, fact) for each fact, in the order of WINDOW_FACTS.
    template <class F>
    void forEach(F &&f) const {
#define WIRE_FACT_VISIT(type, member, name) f(name, member);
        WINDOW_FACTS(WIRE_FACT_VISIT)
#undef WIRE_FACT_VISIT
    }
    // Takes every fact that `news` knows; the others stay as they were.
    void merge(const WindowFacts &news) {
#define WIRE_FACT_MERGE(type, member, name) \
    if (news.member) member = news.member;
        WINDOW_FACTS(WIRE_FACT_MERGE)
#undef WIRE_FACT_MERGE
    }
};

}  // namespace wire
