// The text of `win screen`: every window, parents before children, with what it shows.
#include <map>
#include <string>
#include <vector>

#include "fact_text.h"
#include "menu_path.h"
#include "report.h"
#include "report_words.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace wincmd {

namespace {

using common::equalsIgnoreCase;
using common::hex4;

std::string menuFlagWords(uint16_t flags) {
    std::string s;
    auto add = [&](const char *w) {
        if (!s.empty()) s += ' ';
        s += w;
    };
    if (flags & MF_GRAYED) add("grayed");
    if (flags & MF_DISABLED) add("disabled");
    if (flags & MF_CHECKED) add("checked");
    if (flags & MF_POPUP) add("popup");
    if (flags & MF_HILITE) add("lit");
    return s;
}

// A text in quotes, escaped; one longer than kScreenTextShown is cut there, and its length said:
// "first 60 characters..." (19234 chars).
std::string shown(std::string_view s) {
    if (s.size() <= kScreenTextShown) return quoted(s);
    return "\"" + cEscape(s.substr(0, kScreenTextShown)) + "...\" (" + std::to_string(s.size()) +
           " chars)";
}

// The same without quotes, for the name=text facts.
std::string shownBare(std::string_view s) {
    if (s.size() <= kScreenTextShown) return cEscape(s);
    return cEscape(s.substr(0, kScreenTextShown)) + "... (" + std::to_string(s.size()) + " chars)";
}

// At most this many lines of a fact's text of several lines are printed.
constexpr size_t kBlockLines = 8;

// The lines of a text that may hold CR LF, LF or CR line ends.
std::vector<std::string> linesOf(std::string_view s) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
            // Steps over the LF of a CR LF pair, which would otherwise count as a second line end
            // and add an empty line.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur += s[i];
        }
    }
    // Pushed even when empty, so the result has at least one line: "" gives one empty line, and
    // "a\n" gives "a" and an empty line. Callers that test for more than one line therefore treat
    // a text with a trailing line end as a block.
    lines.push_back(cur);
    return lines;
}

class ScreenPrinter {
  public:
    ScreenPrinter(const wire::Snapshot::Reply &s, const ScreenOptions &o)
        : s_(s), o_(o), tree_(buildWindowTree(s.windows)), root_(s.windows.size(), false) {
        for (size_t r : tree_.roots) root_[r] = true;
    }

    std::string print() {
        if (o_.window == 0) fullScreenMachines();
        if (s_.windows.empty()) return out_ + "no windows\n";
        std::vector<bool> seen(s_.windows.size(), false);
        auto show = [&](size_t i, int depth, bool enter) {
            if (enter) window(i, depth);
        };
        if (o_.window) {
            for (size_t i = 0; i < s_.windows.size(); ++i)
                if (s_.windows[i].hwnd == o_.window) walk(tree_, i, 0, seen, show);
            return out_;
        }
        for (size_t r : tree_.roots) walk(tree_, r, 0, seen, show);
        return out_;
    }

  private:
    // Outside 386 enhanced mode a DOS program runs full screen, as in Windows 3.0: its machine
    // has no window, and the screen says so, first, for each such machine that runs.
    void fullScreenMachines() {
        if (s_.mode == wire::Mode::Enhanced) return;
        std::string names;
        int count = 0;
        for (const auto &t : s_.tasks)
            if (t.kind == static_cast<uint16_t>(wire::ClientKind::Dos)) {
                names += (count++ ? ", " : "") + t.module;
            }
        if (count == 0) return;
        line(0, format("%d DOS program%s full screen, with no window, in %s mode: %s", count,
                       count == 1 ? " runs" : "s run",
                       s_.mode == wire::Mode::Standard ? "standard" : "real", names.c_str()));
    }

    void line(int depth, const std::string &text) {
        // Four spaces for each level, so the detail lines of a window at depth 1 start at column
        // 8, level with its child windows.
        out_.append(static_cast<size_t>(depth) * 4, ' ');
        out_ += text;
        out_ += '\n';
    }

    std::string states(const wire::WindowSnap &w) {
        // Being hidden takes precedence here, and the next line adds the iconic state back: a
        // hidden iconic window reads "hidden iconic", a shown one just "iconic".
        std::string s = !w.visible ? "hidden" : w.iconic ? "iconic" : "visible";
        if (!w.visible && w.iconic) s += " iconic";
        s += w.enabled ? " enabled" : " disabled";
        if (w.focus) s += " focus";
        if (w.needsPaint) s += " needs-paint";
        return s;
    }

    std::string placement(const wire::WindowSnap &w) {
        return format("at %d,%d size %dx%d", w.x, w.y, w.w, w.h);
    }

    // A window's rectangles, each said for what it is: a top-level window's whole rectangle and
    // its client area on the screen, a child's rectangle in its parent's client area.
    std::string placementSaid(size_t i) {
        const auto &w = s_.windows[i];
        if (!root_[i] || w.parent) {
            if (parentOf(i)) return placement(w) + " in the parent's client area";
            return placement(w) + " (its parent is not on the screen)";
        }
        auto r = o_.rects.find(w.hwnd);
        if (w.iconic || r == o_.rects.end())
            return std::string(w.iconic ? "restored " : "") + "window " + placement(w) +
                   " on the screen";
        const ScreenOptions::Rects &f = r->second;
        return format("window at %d,%d size %dx%d, client area at %d,%d size %dx%d on the screen",
                      f.x, f.y, f.w, f.h, f.clientX, f.clientY, f.clientW, f.clientH);
    }

    void window(size_t i, int depth) {
        const auto &w = s_.windows[i];
        if (const wire::WindowSnap *p = parentOf(i); p && isDialog(*p))
            return dialogControl(w, depth);
        bool box = isMessageBox(w);
        bool dialog = isDialog(w);
        const wire::WindowFacts &f = w.facts;
        // The facts as text by name: those the lines below do not word themselves go inline
        // as name=text, or as a block of their own when they take several lines.
        auto texts = wire::factTexts(f);

        std::string head = headLine(i, root_[i]);
        std::string inlined = inlineFacts(texts, box, dialog);
        if (!inlined.empty()) head += "  [" + inlined + "]";
        line(depth, head);

        for (const auto &[k, v] : texts) {
            if (box && k == "text") continue;
            if (k == "menu bar") continue;  // worded below
            auto lines = linesOf(v);
            if (lines.size() <= 1) continue;
            // Of a long text, its first lines, cut, and how much there is.
            const size_t all = lines.size();
            if (all > kBlockLines) lines.resize(kBlockLines);
            for (auto &l : lines) l = shownBare(l);
            if (all > kBlockLines)
                lines.push_back(format("... (%zu lines, %zu chars)", all, v.size()));
            textBlock(depth + 1, k + ":", lines, false);
        }
        if (box) messageBox(i, depth + 1, f);
        if (dialog) dialogLine(f, depth + 1);
        if (f.menuBar && !f.menuBar->items.empty()) menuBar(*f.menuBar, depth + 1);
        if (f.menuBar && !f.menuBar->tracked.empty()) trackedPopup(*f.menuBar, depth + 1);
        if (!w.sysMenu.empty()) systemMenu(w, depth + 1);
    }

    // A window's first line: its handle, what it is, its task, states and placement.
    std::string headLine(size_t i, bool top) {
        const auto &w = s_.windows[i];
        std::string head = hex4(w.hwnd) + " ";
        if (isMessageBox(w))
            head += "MESSAGE BOX " + shown(w.title);
        else if (isDialog(w))
            head += "DIALOG " + shown(w.title);
        else
            head += w.className + (top ? " " : format(" id %u ", w.id)) + shown(w.title);
        if (top || !w.module.empty()) {
            if (top || parentTask(i) != w.ownerTask)
                head += format("  task %u %s", w.ownerTask, w.module.c_str());
        }
        head += "  " + states(w) + "  " + placementSaid(i);
        if (top) head += format("  style 0x%08X", w.style);
        if (!w.classIcon.empty()) head += "  class icon " + w.classIcon;
        if (top)
            for (const auto &t : s_.tasks)
                if (t.id == w.ownerTask && t.id != 0) head += "  program " + programText(t);
        return head;
    }

    // The one-line facts that a message box's or a dialog's own lines do not word, as
    // name=text.
    static std::string inlineFacts(const std::map<std::string, std::string> &texts, bool box,
                                   bool dialog) {
        std::string out;
        for (const auto &[k, v] : texts) {
            if (box && (k == "kind" || k == "icon" || k == "text")) continue;
            if (dialog && (k == "kind" || k == "template" || k == "du" || k == "font" ||
                           k == "base units" || k == "menu"))
                continue;
            if (linesOf(v).size() > 1 || k == "menu bar") continue;
            out += (out.empty() ? "" : " ") + k + "=" + shownBare(v);
        }
        return out;
    }

    // A dialog's template, placement, font and menu.
    void dialogLine(const wire::WindowFacts &f, int depth) {
        // The template is named even when the fact is missing, with an empty name; the parts after
        // it appear only when their facts are there.
        std::string t = "template " + cEscape(f.templateName ? *f.templateName : "");
        if (f.du) t += "  " + dialogUnits(*f.du);
        if (f.font) t += "  font " + cEscape(wire::factText(*f.font));
        if (f.baseUnits) t += "  base units " + wire::factText(*f.baseUnits);
        if (f.menu && !f.menu->empty()) t += "  menu " + cEscape(*f.menu);
        line(depth, t);
    }

    // A menu item as the system menu's are listed: its command, text and states.
    static std::string menuItemLine(const wire::MenuEntry &m, bool withId) {
        std::string item = (withId ? hex4(m.id) + " " : std::string()) + cEscape(m.text);
        std::string flags = menuFlagWords(m.flags);
        if (!flags.empty()) item += "  (" + flags + ")";
        return item;
    }

    // A menu bar's items on one line, each in brackets ([&File] (popup), [&Help] 0x00C8); while
    // a user works the menu, each popup open along the way of the lit items, with its items (the
    // whole tree is in the JSON report).
    void menuBar(const wire::MenuBarFact &bar, int depth) {
        std::string items;
        for (size_t i : wire::menuItemsOf(bar.items, wire::kBarItems)) {
            const wire::MenuEntry &m = bar.items[i];
            if (m.flags & MF_SEPARATOR) continue;
            std::string item = "[" + cEscape(m.text) + "]";
            if (!(m.flags & MF_POPUP)) item += " " + hex4(m.id);
            if (std::string flags = menuFlagWords(m.flags); !flags.empty()) item += " (" + flags + ")";
            items += (items.empty() ? "" : "  ") + item;
        }
        line(depth, "menu bar: " + items);
        size_t opener = wire::kBarItems;
        for (int level = 0; level < bar.open; ++level) {
            size_t next = wire::kBarItems;
            for (size_t i : wire::menuItemsOf(bar.items, opener)) {
                const wire::MenuEntry &m = bar.items[i];
                if ((m.flags & MF_HILITE) && (m.flags & MF_POPUP)) next = i;
            }
            if (next == wire::kBarItems) break;
            opener = next;
            line(depth, "open popup " + cEscape(bar.items[opener].text) + ":");
            for (size_t i : wire::menuItemsOf(bar.items, opener)) {
                const wire::MenuEntry &m = bar.items[i];
                if (m.flags & MF_SEPARATOR)
                    line(depth + 1, "--------");
                else
                    line(depth + 1, menuItemLine(m, !(m.flags & MF_POPUP)));
            }
        }
    }

    // TrackPopupMenu's popup while it runs: where it is, and its items.
    void trackedPopup(const wire::MenuBarFact &bar, int depth) {
        line(depth, format("popup at %d,%d:", bar.trackX, bar.trackY));
        for (size_t i : wire::menuItemsOf(bar.tracked, wire::kBarItems)) {
            const wire::MenuEntry &m = bar.tracked[i];
            if (m.flags & MF_SEPARATOR)
                line(depth + 1, "--------");
            else
                line(depth + 1, menuItemLine(m, !(m.flags & MF_POPUP)));
        }
    }

    void systemMenu(const wire::WindowSnap &w, int depth) {
        line(depth, "system menu:");
        for (const auto &m : w.sysMenu) {
            // Tested before the item is worded, because a separator may have neither an id nor a
            // text to show.
            if (isSeparator(m)) {
                line(depth + 1, "--------");
                continue;
            }
            std::string item = hex4(m.id) + " " + cEscape(m.text);
            std::string flags = menuFlagWords(m.flags);
            if (!flags.empty()) item += "  (" + flags + ")";
            line(depth + 1, item);
        }
    }

    static std::string dialogUnits(const wire::DialogRect &du) {
        return format("at %d,%d size %dx%d (dialog units)", du.x, du.y, du.cx, du.cy);
    }

    // A control of a dialog: its kind, id, text, states, and placement in dialog units.
    void dialogControl(const wire::WindowSnap &w, int depth) {
        const wire::WindowFacts &f = w.facts;
        std::string kind = controlKind(w);
        // A password field shows its password character for each character of its text.
        std::string title = w.title;
        if (f.password && *f.password) title.assign(w.title.size(), *f.password);
        std::string head = hex4(w.hwnd) + " " + (kind.empty() ? w.className : kind) +
                           format(" id %d ", static_cast<int16_t>(w.id)) + shown(title);
        std::vector<std::string> states;
        if (w.style & WS_TABSTOP) states.push_back("tab stop");
        if (w.style & WS_GROUP) states.push_back("group");
        controlStates(f, states);
        if (f.check)
            states.push_back(*f.check == 0   ? "unchecked"
                             : *f.check == 1 ? "checked"
                                             : "check " + std::to_string(*f.check));
        if (f.icon) states.push_back("icon " + cEscape(*f.icon));
        if (w.focus) states.push_back("focus");
        if (!w.visible) states.push_back("hidden");
        if (!w.enabled) states.push_back("disabled");
        for (size_t n = 0; n < states.size(); ++n) head += (n ? ", " : "  ") + states[n];
        if (f.du)
            head += "  " + dialogUnits(*f.du);
        else
            head += "  " + placement(w);
        line(depth, head);
    }

    // What the facts of an edit field, list, combo box or scroll bar say of its state.
    static void controlStates(const wire::WindowFacts &f, std::vector<std::string> &states) {
        if (f.items) {
            std::string items;
            for (const auto &item : f.items->texts)
                items += (items.empty() ? "" : ", ") + shown(item);
            states.push_back("items " + (items.empty() ? std::string("none") : items));
            states.push_back(!f.listSelection || f.listSelection->empty()
                                 ? "nothing selected"
                                 : "selected " + wire::factText(*f.listSelection));
            states.push_back("top " + (f.top ? std::to_string(*f.top) : std::string()));
        } else if (f.editSelection) {
            states.push_back("selection " + wire::factText(*f.editSelection));
        }
        if (f.comboEditSelection)
            states.push_back("edit selection " + wire::factText(*f.comboEditSelection));
        if (f.dropped)
            states.push_back(*f.dropped == wire::DropState::Down ? "list down" : "list up");
        if (f.firstLine)
            states.push_back("first line " + std::to_string(*f.firstLine) + " of " +
                             (f.lines ? std::to_string(*f.lines) : std::string()) + " lines");
        if (f.scroll) states.push_back("position " + wire::factText(*f.scroll));
        if (f.vscroll) states.push_back("vertical scroll bar at " + wire::factText(*f.vscroll));
        if (f.hscroll) states.push_back("horizontal scroll bar at " + wire::factText(*f.hscroll));
    }

    // Looks the parent up by handle in the whole snapshot. The result is null both for a window
    // without a parent and for one whose parent is not in the snapshot; otherwise it points into
    // s_.windows.
    const wire::WindowSnap *parentOf(size_t i) {
        if (!s_.windows[i].parent) return nullptr;
        for (const auto &w : s_.windows)
            if (w.hwnd == s_.windows[i].parent) return &w;
        return nullptr;
    }

    // Adds a summary of icon, text and buttons under the box's head line. The child windows it
    // reads are still printed afterwards on lines of their own, when walk reaches them.
    void messageBox(size_t i, int depth, const wire::WindowFacts &f) {
        line(depth,
             "icon: " + (!f.icon || f.icon->empty() ? std::string("none") : cEscape(*f.icon)));
        std::string text;
        // A text fact is used even when it is empty; only its absence leads to the search through
        // the children.
        if (f.text) {
            text = *f.text;
        } else {
            // Without a note, the text is that of the box's static control.
            for (size_t c : tree_.children[i]) {
                const auto &cw = s_.windows[c];
                // Static controls without a title are passed over, and the first one that has a
                // title supplies the text.
                if (equalsIgnoreCase(cw.className, "static") && !cw.title.empty()) {
                    text = cw.title;
                    break;
                }
            }
        }
        textBlock(depth, "text:", linesOf(text));
        std::string buttons;
        // Keeps the order of the children in the tree, so two buttons give, for example, "buttons:
        // [OK] [Cancel]".
        for (size_t c : tree_.children[i]) {
            const auto &cw = s_.windows[c];
            if (equalsIgnoreCase(cw.className, "button")) buttons += " [" + cEscape(cw.title) + "]";
        }
        line(depth, "buttons:" + (buttons.empty() ? std::string(" none") : buttons));
    }

    void textBlock(int depth, const std::string &label, const std::vector<std::string> &lines,
                   bool escape = true) {
        std::string pad(label.size() + 1, ' ');
        for (size_t n = 0; n < lines.size(); ++n)
            line(depth, (n == 0 ? label + " " : pad) + (escape ? cEscape(lines[n]) : lines[n]));
    }

    // Returns 0 when the parent is not in the snapshot; headLine() then sees a difference for any
    // nonzero task and names the child's task.
    uint32_t parentTask(size_t i) {
        for (const auto &w : s_.windows)
            if (w.hwnd == s_.windows[i].parent) return w.ownerTask;
        return 0;
    }

    const wire::Snapshot::Reply &s_;
    const ScreenOptions &o_;
    WindowTree tree_;
    std::vector<bool> root_;
    std::string out_;
};

}  // namespace

std::string screenText(const wire::Snapshot::Reply &s, const ScreenOptions &o) {
    return ScreenPrinter(s, o).print();
}

std::string screenText(const wire::Snapshot::Reply &s) { return screenText(s, ScreenOptions{}); }

std::vector<wire::WindowSnap> windowAndDescendants(const std::vector<wire::WindowSnap> &windows,
                                                   uint16_t hwnd) {
    WindowTree tree = buildWindowTree(windows);
    std::vector<bool> in(windows.size(), false), seen(windows.size(), false);
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].hwnd == hwnd)
            walk(tree, i, 0, seen, [&](size_t k, int, bool enter) {
                if (enter) in[k] = true;
            });
    std::vector<wire::WindowSnap> out;
    for (size_t i = 0; i < windows.size(); ++i)
        if (in[i]) out.push_back(windows[i]);
    return out;
}

}  // namespace wincmd
