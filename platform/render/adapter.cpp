/*
 * Turns a session's snapshot into a Scene: a Builder, made for one call, indexes the snapshot's
 * tasks, drives and windows and then builds a tree of Elements by recursion. Icons are found in
 * two ways: a window's icon fact goes through parseIconName and the executable of the window's
 * module, while a Program Manager item is followed through PROGMAN.INI and its group file to a
 * command and a program on disk. Both ways read resources through the caller's IconSource, whose
 * caches outlast the call. Missing facts and files leave fields empty and do not stop the build.
 */
#include "adapter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "drive_table.h"
#include "elf_file.h"
#include "host_words.h"
#include "read_file.h"
#include "resources.h"
#include "text_helpers.h"

namespace render {

namespace {

namespace fs = std::filesystem;

using common::upper;

// A text fact, "" when the window has none.
std::string textOf(const wire::Fact<std::string> &fact) {
    return fact ? *fact : std::string();
}

// No rectangle stays distinct from a rectangle of zeros, so callers can tell a window without this
// fact.
std::optional<Rect> rectOf(const wire::Fact<wire::DialogRect> &du) {
    if (!du) return std::nullopt;
    return Rect{du->x, du->y, du->cx, du->cy};
}

// A file that cannot be read counts as empty, so readIni gives no entries for it and its callers
// need no error path.
std::string readText(const fs::path &p) {
    return common::readFile(p).value_or("");
}

// The entries of an INI file by section and key, both upper-cased; the first of repeats wins.
// Enough to read Program Manager's files, which it writes through the profile calls.
using IniEntries = std::map<std::pair<std::string, std::string>, std::string>;

std::string trimmed(std::string_view s) {
    // A string of blanks only has no first character to keep, so npos is tested before the substr
    // arithmetic uses it. CR is stripped because getline removes only the LF of a CR LF line.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string_view::npos ? "" : std::string(s.substr(a, b - a + 1));
}

IniEntries readIni(const fs::path &p) {
    IniEntries out;
    std::istringstream in(readText(p));
    std::string line, section;
    while (std::getline(in, line)) {
        std::string t = trimmed(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            if (close != std::string::npos) section = upper(trimmed(t.substr(1, close - 1)));
            continue;
        }
        // The split is at the first '=', so a value may hold more of them: "Command=edit /x=1" is
        // stored under COMMAND as "edit /x=1". A line that starts with '=' has no key and is
        // skipped.
        size_t eq = t.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        out.emplace(std::make_pair(section, upper(trimmed(t.substr(0, eq)))),
                    trimmed(t.substr(eq + 1)));
    }
    return out;
}

// Upper-cases its arguments to match the keys readIni stores, so callers may use any case. A key
// present with an empty value gives "", while an absent one gives nullopt.
std::optional<std::string> iniGet(const IniEntries &ini, const std::string &section,
                                  const std::string &key) {
    auto it = ini.find({upper(section), upper(key)});
    if (it == ini.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Failures are cached like successes, so a file that could not be read is not tried again during
// this object's life. The returned reference stays valid while other files are added, because
// std::map does not move its elements and nothing here erases them.
const IconSource::File &IconSource::file(const std::string &path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    File f;
    std::string error;
    auto section = w16::readElfSection(path, ".w16res", &error);
    if (section) {
        f.ok = true;
        f.res = std::move(*section);
    } else {
        f.error = error;
    }
    return files_.emplace(path, std::move(f)).first->second;
}

// Works in steps, each only if the one before succeeded: read the section, parse it, find the
// group, decode its image. `why` starts with the file's error and is then passed to the later
// steps, so it holds the reason for the step that stopped.
std::optional<Icon> IconSource::icon(const std::string &path, const std::string &name,
                                     std::string *error) {
    auto key = std::make_pair(path, name);
    if (auto it = icons_.find(key); it != icons_.end()) return it->second;
    std::optional<Icon> result;
    const File &f = file(path);
    std::string why = f.error;
    if (f.ok) {
        // The span only borrows f.res; the bytes stay in files_, so they remain in place while
        // `res` is in use.
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(f.res.data()),
                                       f.res.size());
        auto res = w16::Resources::parse(bytes, &why);
        if (res) {
            auto group = res->groupIcon(w16::ResName(name));
            if (!group)
                why = path + " has no icon " + name;
            else
                result = decodeIcon(group->image, &why);
        }
    }
    if (!result && error) *error = why;
    // A failed lookup is stored as nullopt too, so a missing icon costs one parse and not one for
    // each window that asks for it.
    icons_[key] = result;
    return result;
}

// Finds the name of the first icon group in entry order and leaves decoding and caching to icon().
// Only that group is tried: if it does not decode, the result is nullopt even when others follow.
std::optional<Icon> IconSource::firstIcon(const std::string &path) {
    const File &f = file(path);
    if (!f.ok) return std::nullopt;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(f.res.data()), f.res.size());
    std::string why;
    auto res = w16::Resources::parse(bytes, &why);
    if (!res) return std::nullopt;
    for (auto &e : res->entries())
        if (e.type == w16::ResName(w16::kResourceGroupIcon)) return icon(path, e.name.text());
    return std::nullopt;
}

// Cuts off the size and colour note from " (" on, then tries the stock words, the "system " form
// and last a resource name. At most one field of the result is set; "none" and an empty fact set
// neither, which callers take as no icon.
IconName parseIconName(const std::string &fact) {
    IconName n;
    std::string name = fact.substr(0, fact.find(" ("));
    static const std::pair<const char *, StockIcon> stock[] = {
        {"hand", StockIcon::Hand},
        {"question", StockIcon::Question},
        {"exclamation", StockIcon::Exclamation},
        {"asterisk", StockIcon::Asterisk},
    };
    for (auto &[word, icon] : stock)
        if (name == word) n.stock = icon;
    if (n.stock != StockIcon::None || name == "none" || name.empty()) return n;
    if (name.rfind("system ", 0) == 0) {
        // LoadIcon(0, IDI_...): IDI_APPLICATION is 32512, the signs follow it.
        int id = std::atoi(name.c_str() + 8);
        switch (id) {
            case 32513:
                n.stock = StockIcon::Hand;
                break;
            case 32514:
                n.stock = StockIcon::Question;
                break;
            case 32515:
                n.stock = StockIcon::Exclamation;
                break;
            case 32516:
                n.stock = StockIcon::Asterisk;
                break;
            default:
                n.stock = StockIcon::Application;
                break;
        }
        return n;
    }
    n.resource = name;
    return n;
}

namespace {

// Holds the lookup tables for one snapshot and builds its scene from them. It keeps references to
// the snapshot and the icon source, so both must outlive it.
class Builder {
  public:
    Builder(const wire::Snapshot::Reply &snap, IconSource &icons, const std::string &systemDir)
        : snap_(snap), icons_(icons), systemDir_(systemDir) {
        // Tasks without an executable path are left out, so iconOf finds no resource icons for
        // their windows. When tasks share a module name, the last one's path is kept.
        for (auto &t : snap.tasks)
            if (!t.exePath.empty()) exes_[upper(t.module)] = t.exePath;
        for (auto &d : snap.drives) drives_.add(static_cast<char>(d.letter), d.root);
        for (size_t i = 0; i < snap.windows.size(); ++i) byHandle_[snap.windows[i].hwnd] = i;
    }

    Scene build() {
        Scene s;
        // The snapshot's window order is kept, and it matters: Desk falls back on the first
        // visible window as the topmost one when none is active.
        for (auto &w : snap_.windows)
            if (isTop(w)) s.windows.push_back(element(w, nullptr));
        return s;
    }

  private:
    // A child whose parent is not in the snapshot counts as a top window, so it still appears in
    // the scene. This test is the counterpart of the child test at the end of element(), and the
    // two must change together or windows would be lost or shown twice.
    bool isTop(const wire::WindowSnap &w) const {
        return !(w.style & WS_CHILD) || !byHandle_.count(w.parent);
    }

    // A resource name means something only within one program, so it is looked up in the
    // executable of the task whose module owns the window. Without such a task there is no icon.
    std::optional<Icon> iconOf(const wire::WindowSnap &w, const std::string &fact,
                               StockIcon *stock) {
        IconName n = parseIconName(fact);
        if (stock) *stock = n.stock;
        if (!n.resource.empty()) {
            auto exe = exes_.find(upper(w.module));
            if (exe != exes_.end()) return icons_.icon(exe->second, n.resource);
            return std::nullopt;
        }
        if (n.stock != StockIcon::None && !stock) return stockIcon(n.stock);
        return std::nullopt;
    }

    // Copies the common facts first, then chooses the kind: by the kind fact for a top window, by
    // class name and style for a window with a parent. The parent is also needed for program
    // items, whose group is found by the parent's title.
    Element element(const wire::WindowSnap &w, const wire::WindowSnap *parent) {
        Element e;
        e.handle = w.hwnd;
        // The sign matters: an id of 0xFFFF becomes -1.
        e.id = static_cast<int16_t>(w.id);
        e.style = w.style;
        e.rect = {w.x, w.y, w.w, w.h};
        const wire::WindowFacts &f = w.facts;
        e.du = rectOf(f.du);
        if (f.baseUnits) e.baseUnits = BaseUnits{f.baseUnits->cx, f.baseUnits->cy};
        if (f.font) {
            e.fontFace = f.font->face;
            e.fontPoints = f.font->pointSize;
        }
        e.title = w.title;
        e.visible = w.visible;
        e.enabled = w.enabled;
        e.active = w.active;
        e.focus = w.focus;
        // The scene has one checked flag, so both non-zero states of a three-state box, 1 and 2,
        // set it.
        e.checked = f.check && (*f.check == 1 || *f.check == 2);
        e.iconic = w.iconic;
        e.maximized = w.maximized;
        for (auto &m : w.sysMenu) e.sysMenu.push_back({m.id, m.flags, m.text});
        // In Windows a child window has no menu bar, so the fact is used only for windows without
        // WS_CHILD.
        if (f.menuBar && !(w.style & WS_CHILD)) {
            for (auto &m : f.menuBar->items) e.menuBar.push_back({m.id, m.flags, m.text, m.depth});
            e.menuOpen = f.menuBar->open;
            for (auto &m : f.menuBar->tracked)
                e.trackedMenu.push_back({m.id, m.flags, m.text, m.depth});
            e.trackX = f.menuBar->trackX;
            e.trackY = f.menuBar->trackY;
        }
        const std::string cls = upper(w.className);
        const wire::WindowKind kind = f.kind ? *f.kind : wire::WindowKind::Plain;
        if (!parent) {
            e.kind = kind == wire::WindowKind::Dialog       ? Kind::Dialog
                     : kind == wire::WindowKind::MessageBox ? Kind::MessageBox
                                                            : Kind::Overlapped;
            if (e.kind == Kind::MessageBox) {
                e.text = textOf(f.text);
                e.stock = parseIconName(textOf(f.icon)).stock;
            }
            if (!w.classIcon.empty()) e.icon = iconOf(w, w.classIcon, nullptr);
            if (f.dosScreen) {
                e.textCells = f.dosScreen->cells;
                e.cursorRow = f.dosScreen->cursorRow;
                e.cursorColumn = f.dosScreen->cursorColumn;
                // The mark's edges are inclusive, hence the + 1: columns 3 to 5 give a width of 3,
                // and a single cell gives 1. Desk::drag takes a width of 0 to mean that nothing is
                // being marked.
                if (f.dosMark)
                    e.textMark = {f.dosMark->left, f.dosMark->top,
                                  f.dosMark->right - f.dosMark->left + 1,
                                  f.dosMark->bottom - f.dosMark->top + 1};
            }
        } else if (cls == "BUTTON") {
            // A button's and a static's type are the low four bits of the style.
            switch (w.style & 0x0F) {
                case BS_DEFPUSHBUTTON:
                    e.kind = Kind::DefPushButton;
                    break;
                case BS_CHECKBOX:
                case BS_AUTOCHECKBOX:
                case BS_3STATE:
                case BS_AUTO3STATE:
                    e.kind = Kind::CheckBox;
                    break;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    e.kind = Kind::RadioButton;
                    break;
                case BS_GROUPBOX:
                    e.kind = Kind::GroupBox;
                    break;
                case BS_USERBUTTON:
                    // Painted by its parent. The platform's user buttons are the items of
                    // Program Manager's groups, which paint their program's icon and title.
                    e.kind = Kind::ProgramItem;
                    e.icon = itemIcon(*parent, w.title);
                    break;
                default:
                    e.kind = Kind::PushButton;
                    break;
            }
        } else if (cls == "STATIC") {
            switch (w.style & 0x0F) {
                case SS_LEFT:
                case SS_SIMPLE:
                    e.kind = Kind::Text;
                    break;
                case SS_CENTER:
                    e.kind = Kind::Text;
                    e.align = Align::Centre;
                    break;
                case SS_RIGHT:
                    e.kind = Kind::Text;
                    e.align = Align::Right;
                    break;
                case SS_ICON:
                    e.kind = Kind::StaticIcon;
                    // The icon fact comes first; without one, the control's title is read as the
                    // icon's name, as in a dialog template. The dereference is sound because a
                    // non-empty textOf means the fact exists.
                    e.icon = iconOf(w, textOf(f.icon).empty() ? w.title : *f.icon, nullptr);
                    break;
                case SS_BLACKRECT:
                case SS_GRAYRECT:
                case SS_WHITERECT:
                case SS_BLACKFRAME:
                case SS_GRAYFRAME:
                case SS_WHITEFRAME:
                    e.kind = Kind::Rectangle;
                    break;
                default:
                    e.kind = Kind::Other;
                    break;
            }
        } else if (cls == "EDIT") {
            e.kind = Kind::Edit;
            e.text = textOf(f.text).empty() ? w.title : *f.text;
        } else if (cls == "LISTBOX") {
            e.kind = Kind::ListBox;
        } else if (cls == "COMBOBOX") {
            e.kind = Kind::ComboBox;
            e.text = w.title;
        } else if (cls == "SCROLLBAR") {
            e.kind = Kind::ScrollBar;
        }
        // This must follow the choice of kind, since controlFacts picks the selection fact by
        // e.kind. A class that matched no branch above keeps Element's default kind.
        controlFacts(f, e);
        // Each level scans the whole window list, which keeps siblings in snapshot order. A window
        // that has a parent handle but lacks WS_CHILD is not nested here; isTop has already made
        // it a top window.
        for (auto &c : snap_.windows)
            if (c.parent == w.hwnd && (c.style & WS_CHILD)) e.children.push_back(element(c, &w));
        return e;
    }

    // What an edit field, a list, a combo box or a scroll bar shows, from its facts.
    static void controlFacts(const wire::WindowFacts &f, Element &e) {
        auto scroll = [](const wire::Fact<wire::ScrollState> &s) -> std::optional<ScrollPos> {
            if (!s) return std::nullopt;
            return ScrollPos{s->pos, s->min, s->max};
        };
        // A combo box reports the selection of its edit part in a separate fact; the other kinds
        // use editSelection.
        const wire::Fact<wire::TextRange> &sel =
            e.kind == Kind::ComboBox ? f.comboEditSelection : f.editSelection;
        if (sel) {
            e.selStart = sel->start;
            e.selEnd = sel->end;
        }
        if (f.firstLine) e.firstLine = *f.firstLine;
        if (f.lineStarts) e.lineStarts.assign(f.lineStarts->begin(), f.lineStarts->end());
        if (f.textScroll) e.textScroll = *f.textScroll;
        if (f.password) e.password = *f.password;
        if (f.items) e.items = f.items->texts;
        if (f.listSelection) e.selected.assign(f.listSelection->begin(), f.listSelection->end());
        if (f.top) e.top = *f.top;
        if (f.caret) e.caret = *f.caret;
        e.dropped = f.dropped && *f.dropped == wire::DropState::Down;
        e.scroll = scroll(f.scroll);
        e.vscroll = scroll(f.vscroll);
        e.hscroll = scroll(f.hscroll);
    }

    // A Program Manager item's icon: its command's program's first icon. The group's items are
    // in its group file, named by PROGMAN.INI in the session's directory.
    std::optional<Icon> itemIcon(const wire::WindowSnap &group, const std::string &title) {
        fs::path dir = snap_.dir;
        // The group files are read once, at the first program item, so a snapshot without such
        // items reads none. The flag is set before reading, so a missing PROGMAN.INI is not looked
        // for again by this Builder; the next scene reads the files afresh.
        if (!groupsRead_) {
            groupsRead_ = true;
            IniEntries ini = readIni(dir / "PROGMAN.INI");
            for (auto &[where, file] : ini) {
                // readIni has upper-cased the section names, so the comparison is with capitals.
                if (where.first != "GROUPS") continue;
                fs::path p = file;
                if (p.is_relative()) p = dir / p;
                IniEntries g = readIni(p);
                auto name = iniGet(g, "Group", "Name");
                int count = std::atoi(iniGet(g, "Group", "Items").value_or("0").c_str());
                // Items are numbered from 1. A group without a Name adds nothing, and a missing or
                // non-numeric Items count gives 0 and so no items.
                for (int i = 1; name && i <= count; ++i) {
                    std::string section = "Item" + std::to_string(i);
                    auto t = iniGet(g, section, "Title"), cmd = iniGet(g, section, "Command");
                    // The group name is upper-cased but the item title keeps its case: Clock in
                    // Main is stored under MAIN and Clock, and the lookup below builds its key the
                    // same way. If a title repeats within a group, the first command stays.
                    if (t && cmd) commands_.emplace(std::make_pair(upper(*name), *t), *cmd);
                }
            }
        }
        auto it = commands_.find({upper(group.title), title});
        if (it == commands_.end()) return std::nullopt;
        // The command's first word is the program, so "edit a.txt" looks for "edit".
        std::string program = it->second.substr(0, it->second.find_first_of(" \t"));
        std::string path = findProgram(program);
        if (path.empty()) return std::nullopt;
        if (auto icon = icons_.firstIcon(path)) return icon;
        return stockIcon(StockIcon::Application);
    }

    // Where WinExec would find a program: at the host path of its DOS path, as named when it
    // has a directory, else in the session's directory, the system directory, then on PATH.
    std::string findProgram(const std::string &program) const {
        // The overloads that take an error code report false and do not throw, so an unreadable
        // directory just counts as not holding the file.
        std::error_code ec;
        // Once hostPathOf gives a path, the search stays there: the name as given, then with
        // ".exe" added, then with ".exe" dropped. If none is a file the result is "", and PATH is
        // not tried.
        if (auto host = dosfs::hostPathOf(program, drives_)) {
            for (auto name : {*host, *host + ".exe"})
                if (fs::is_regular_file(name, ec)) return name;
            // "RELAYHUB.EXE" names the platform's relayhub, which has no extension.
            if (host->size() > 4 && upper(host->substr(host->size() - 4)) == ".EXE" &&
                fs::is_regular_file(host->substr(0, host->size() - 4), ec))
                return host->substr(0, host->size() - 4);
            return "";
        }
        if (program.find('/') != std::string::npos)
            return fs::is_regular_file(program, ec) ? program : "";
        std::vector<fs::path> dirs{fs::path(snap_.dir), fs::path(systemDir_)};
        if (const char *path = std::getenv("PATH")) {
            std::string p = path;
            // Empty parts are skipped: "/bin::/usr/bin" adds "/bin" and "/usr/bin". At the last
            // part b becomes the length, so a moves one past it and the loop ends.
            for (size_t a = 0; a <= p.size();) {
                size_t b = p.find(':', a);
                if (b == std::string::npos) b = p.size();
                if (b > a) dirs.emplace_back(p.substr(a, b - a));
                a = b + 1;
            }
        }
        // Directories are the outer loop, so program.exe in an earlier directory wins over a plain
        // program in a later one.
        for (auto &d : dirs) {
            for (auto name : {program, program + ".exe"}) {
                fs::path p = d / name;
                if (fs::is_regular_file(p, ec)) return p.string();
            }
        }
        return "";
    }

    const wire::Snapshot::Reply &snap_;
    IconSource &icons_;
    std::string systemDir_;
    std::map<std::string, std::string> exes_;  // module name (upper case) to executable
    dosfs::Drives drives_;                      // the session's
    // Window handle to index in snap_.windows; isTop asks only whether a handle is present.
    std::map<uint16_t, size_t> byHandle_;
    bool groupsRead_ = false;
    // Upper-case group name and exact item title to command line; filled by itemIcon on first use.
    std::map<std::pair<std::string, std::string>, std::string> commands_;
};

}  // namespace

// The caller owns `icons`; passing the same one for later snapshots avoids reading and decoding
// the same executables again.
Scene sceneFromSnapshot(const wire::Snapshot::Reply &snap, IconSource &icons,
                        const std::string &systemDir) {
    return Builder(snap, icons, systemDir).build();
}

}  // namespace render
