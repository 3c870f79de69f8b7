/*
 * Turns a session's snapshot or log reply into finished strings: aligned text for people and JSON
 * documents for programs. Status, clipboard and log output is read straight off the reply. The
 * JSON screen report first links the flat window list into a tree of indices and then descends it,
 * so such a tree is valid only with the list it was built from. Parent links can form a circle,
 * and each descent therefore carries its own vector of windows already seen. Nothing is kept
 * between calls.
 */
#include "report.h"

#include <map>
#include <optional>

#include "clipboard_formats.h"
#include "fact_text.h"
#include "json.h"
#include "log_file.h"
#include "menu_path.h"
#include "report_words.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace wincmd {

namespace {

using common::equalsIgnoreCase;
using common::hex4;

// The short words are the values of "mode" in statusJson. The switch has no default, so compilers
// that warn about unhandled enumerators can point at a newly added mode; a value outside the enum
// ends at "unknown".
const char *modeName(wire::Mode m) {
    switch (m) {
        case wire::Mode::Enhanced:
            return "enhanced";
        case wire::Mode::Standard:
            return "standard";
        case wire::Mode::Real:
            return "real";
    }
    return "unknown";
}

const char *modeLongName(wire::Mode m) {
    switch (m) {
        case wire::Mode::Enhanced:
            return "386 enhanced (/3)";
        case wire::Mode::Standard:
            return "standard (/S)";
        case wire::Mode::Real:
            return "real (/R)";
    }
    return "unknown";
}

// The kind arrives as a bare number, so one that matches no enumerator is still shown: 7 gives
// "kind 7" if no client kind has that value. statusJson writes the number itself instead.
std::string taskKindName(uint16_t kind) {
    switch (static_cast<wire::ClientKind>(kind)) {
        case wire::ClientKind::Task:
            return "windows";
        case wire::ClientKind::Dos:
            return "dos";
        case wire::ClientKind::Control:
            return "control";
    }
    return "kind " + std::to_string(kind);
}

// The name carried by the snapshot wins over the standard one. A null from standardFormatName has
// to become "" here, because a std::string must not be built from a null pointer; clipboardText
// then prints "(unnamed)" and clipboardJson an empty name.
std::string formatName(const wire::ClipFormatSnap &c) {
    if (!c.name.empty()) return c.name;
    const char *standard = wire::standardFormatName(c.format);
    return standard ? standard : "";
}

// What a window is, for the JSON report: a dialog, a message box, a control, or "".
std::string windowKind(const wire::WindowSnap &w) {
    // The order decides for a window that passes more than one test: dialog first, then message
    // box, then the control classes.
    if (isDialog(w)) return "dialog";
    if (isMessageBox(w)) return "messagebox";
    return controlKind(w);
}

// The items of a menu bar (kBarItems) or of one of its popups, each with its states and, for
// a popup, its own items.
Json menuJson(const std::vector<wire::MenuEntry> &entries, size_t parent) {
    Json items = Json::array();
    // The entries of the whole menu lie in one flat vector, and menuItemsOf gives the indices of
    // those directly under the given parent. Indices are needed rather than items because a
    // popup's index is the parent key for its own items.
    for (size_t i : wire::menuItemsOf(entries, parent)) {
        const wire::MenuEntry &m = entries[i];
        Json item = {{"text", jsonText(m.text)},
                     {"id", m.id},
                     {"flags", m.flags},
                     {"separator", (m.flags & MF_SEPARATOR) != 0},
                     {"popup", (m.flags & MF_POPUP) != 0},
                     {"grayed", (m.flags & MF_GRAYED) != 0},
                     {"disabled", (m.flags & MF_DISABLED) != 0},
                     {"checked", (m.flags & MF_CHECKED) != 0},
                     {"lit", (m.flags & MF_HILITE) != 0}};
        // Only a popup has an "items" key, so a reader can tell a popup that is empty from a plain
        // command.
        if (m.flags & MF_POPUP) item["items"] = menuJson(entries, i);
        items.push_back(std::move(item));
    }
    return items;
}

// Writes one window and, by recursion, the windows under it. The seen vector is shared by the
// whole report, so a window appears in one place only, even when parent links lead back to it.
Json windowJson(const wire::Snapshot::Reply &s, const WindowTree &t, size_t i,
                std::vector<bool> &seen) {
    // Marked before the children are visited. If A and B name each other as parent, A is written
    // with B inside it, and B's link back to A is then skipped instead of recursing without end.
    seen[i] = true;
    const auto &w = s.windows[i];
    Json j = {{"hwnd", w.hwnd},
              {"parent", w.parent},
              {"id", w.id},
              {"ownerTask", w.ownerTask},
              {"module", jsonText(w.module)},
              {"class", jsonText(w.className)},
              {"title", jsonText(w.title)},
              {"style", w.style},
              {"x", w.x},
              {"y", w.y},
              {"w", w.w},
              {"h", w.h},
              {"visible", w.visible != 0},
              {"iconic", w.iconic != 0},
              {"enabled", w.enabled != 0},
              {"needsPaint", w.needsPaint != 0},
              {"focus", w.focus != 0},
              {"classIcon", w.classIcon},
              {"messageBox", isMessageBox(w)},
              {"kind", windowKind(w)}};
    // The keys "notes", "sysMenu" and "children" are there for every window, if need be empty,
    // while "screen", "menu" and "trackedPopup" appear only when there is something to tell. The
    // references into j are each filled before the next key is added, so nothing relies on them
    // surviving an insertion.
    Json &notes = j["notes"] = Json::object();  // the known facts, each as `win screen` words it
    for (const auto &[k, v] : wire::factTexts(w.facts)) notes[jsonText(k)] = jsonText(v);
    if (w.facts.dosScreen) {
        // A DOS window's screen: its 25 lines (trailing blanks dropped) and its cursor.
        const wire::DosScreenFact &screen = *w.facts.dosScreen;
        Json lines = Json::array();
        for (int row = 0; row < wire::DosScreenFact::kRows; ++row)
            lines.push_back(jsonText(screen.line(row)));
        j["screen"] = {{"lines", std::move(lines)},
                       {"cursorRow", screen.cursorRow},
                       {"cursorColumn", screen.cursorColumn}};
    }
    // The whole menu tree is written whatever the value of open, which the text report uses as the
    // number of popup levels to follow along the lit items.
    if (w.facts.menuBar && !w.facts.menuBar->items.empty())
        j["menu"] = {{"open", w.facts.menuBar->open},
                     {"items", menuJson(w.facts.menuBar->items, wire::kBarItems)}};
    // The tracked popup is a list of its own whose top level is also keyed by kBarItems. It does
    // not depend on the bar: a window with no bar items can still have one.
    if (w.facts.menuBar && !w.facts.menuBar->tracked.empty())  // TrackPopupMenu's, while it runs
        j["trackedPopup"] = {{"x", w.facts.menuBar->trackX},
                             {"y", w.facts.menuBar->trackY},
                             {"items", menuJson(w.facts.menuBar->tracked, wire::kBarItems)}};
    Json &sysMenu = j["sysMenu"] = Json::array();
    for (const auto &m : w.sysMenu)
        sysMenu.push_back({{"id", m.id},
                           {"flags", m.flags},
                           {"text", jsonText(m.text)},
                           {"separator", isSeparator(m)},
                           {"grayed", (m.flags & MF_GRAYED) != 0},
                           {"disabled", (m.flags & MF_DISABLED) != 0},
                           {"checked", (m.flags & MF_CHECKED) != 0}});
    Json &children = j["children"] = Json::array();
    for (size_t c : t.children[i])
        if (!seen[c]) children.push_back(windowJson(s, t, c, seen));
    return j;
}

}  // namespace

// The limit counts input bytes, not characters written: a byte such as 0x01 takes four characters
// of output. Bytes from 0x7F up are escaped too, which makes the result plain ASCII, unlike that
// of printable.
std::string cEscape(std::string_view bytes, size_t limit) {
    std::string out;
    size_t n = bytes.size() < limit ? bytes.size() : limit;
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, 0xE9 would be negative without this cast: it would pass the test
        // for control characters and print as FFFFFFE9 instead of E9.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (const char *e = common::backslashEscape(c, true))
            out += e;
        else if (c < 0x20 || c >= 0x7F)
            out += format("\\x%02X", c);
        else
            out += static_cast<char>(c);
    }
    // With a limit of 200, a text of 250 bytes ends in "... (50 more bytes)". The note is part of
    // the returned string, so quotes put round the result by a caller enclose it as well.
    if (n < bytes.size()) out += format("... (%zu more bytes)", bytes.size() - n);
    return out;
}

std::string controlKind(const wire::WindowSnap &w) {
    // The position in the table is the style value, so the order must not change. A button whose
    // low four bits are 3 is an "automatic check box".
    static const char *const buttons[] = {"push button",
                                          "default push button",
                                          "check box",
                                          "automatic check box",
                                          "radio button",
                                          "three-state check box",
                                          "automatic three-state check box",
                                          "group box",
                                          "user button",
                                          "automatic radio button"};
    // Indexed by style value like the buttons, here from 0 to 12.
    static const char *const statics[] = {"static text",
                                          "centred static text",
                                          "right-aligned static text",
                                          "static icon",
                                          "black rectangle",
                                          "grey rectangle",
                                          "white rectangle",
                                          "black frame",
                                          "grey frame",
                                          "white frame",
                                          "user item",
                                          "simple static text",
                                          "static text without word wrap"};
    static const char *const combos[] = {"combo box", "simple combo box", "drop-down combo box",
                                         "drop-down list"};
    // The low four bits hold the type of a button or static control and can reach 15, beyond both
    // tables. Values past the end, such as 10 for a button or 13 for a static, fall back to the
    // plain class word.
    uint32_t low = w.style & 0x0F;
    if (equalsIgnoreCase(w.className, "button")) return low < 10 ? buttons[low] : "button";
    if (equalsIgnoreCase(w.className, "static")) return low < 13 ? statics[low] : "static";
    // The multi-line style is tested first, so a field with both styles is called multi-line.
    if (equalsIgnoreCase(w.className, "edit"))
        return (w.style & ES_MULTILINE)  ? "multi-line edit field"
               : (w.style & ES_PASSWORD) ? "password edit field"
                                         : "edit field";
    if (equalsIgnoreCase(w.className, "listbox"))
        return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? "multiple-selection list box"
                                                               : "list box";
    // The mask leaves 0 to 3 and the table has four entries, so no range check is needed.
    if (equalsIgnoreCase(w.className, "combobox")) return combos[w.style & 0x03];
    if (equalsIgnoreCase(w.className, "scrollbar"))
        return (w.style & SBS_SIZEBOX) ? "size box"
               : (w.style & SBS_VERT)  ? "vertical scroll bar"
                                       : "horizontal scroll bar";
    return "";
}

// Links by handle, then adds roots for whatever the ordinary roots do not reach. The links that
// close a circle stay in children, so whoever descends the tree must keep a seen vector, as walk
// does.
WindowTree buildWindowTree(const std::vector<wire::WindowSnap> &windows) {
    WindowTree t;
    t.children.resize(windows.size());
    std::map<uint16_t, size_t> index;
    // All handles are indexed before any link is made, because a child may stand before its parent
    // in the snapshot. If a handle occurs twice, emplace keeps the first window and children are
    // attached to that one.
    for (size_t i = 0; i < windows.size(); ++i) index.emplace(windows[i].hwnd, i);
    std::vector<bool> hasParent(windows.size(), false);
    for (size_t i = 0; i < windows.size(); ++i) {
        auto p = windows[i].parent ? index.find(windows[i].parent) : index.end();
        // A window that names itself as parent becomes a root, as does one whose parent is 0 or
        // not in the snapshot.
        if (p != index.end() && p->second != i) {
            t.children[p->second].push_back(i);
            hasParent[i] = true;
        } else {
            t.roots.push_back(i);
        }
    }
    // Windows whose parent links run in a circle are reached from no root: make the first of
    // each circle a root, so that every window is shown.
    std::vector<bool> seen(windows.size(), false);
    // The visitor does nothing; the walk is made only for the marks it leaves in seen.
    auto mark = [&](size_t r) { walk(t, r, 0, seen, [](size_t, int, bool) {}); };
    for (size_t r : t.roots) mark(r);
    for (size_t i = 0; i < windows.size(); ++i) {
        if (seen[i]) continue;
        // Take two windows that are each other's parent: neither is a root so far, the first is
        // added here, and marking it reaches the second, so one root results. Such a root follows
        // the ordinary ones in the list and still has a nonzero parent.
        t.roots.push_back(i);
        mark(i);
    }
    return t;
}

std::string programText(const wire::TaskSnap &t) {
    // One path is enough when the two agree or only one is known; if both are empty the result is
    // empty. printable is used because cEscape would double the backslashes of a DOS path.
    if (t.modulePath.empty() || t.modulePath == t.exePath) return printable(t.exePath);
    if (t.exePath.empty()) return printable(t.modulePath);
    return printable(t.modulePath) + "  (" + printable(t.exePath) + ")";
}

std::string statusText(const wire::Snapshot::Reply &s) {
    std::string out;
    out += format("mode    %s\n", modeLongName(s.mode));
    out += format("clock   %s, now %u ms\n", s.manualClock ? "manual" : "real", s.now);
    out += format("debug   %s\n", s.debug ? "on" : "off");
    out += "dir     " + s.dir + "\n";
    out += format("drives  %zu\n", s.drives.size());
    for (const auto &d : s.drives)
        out += format("    %c:  %s%s\n", d.letter, d.root.c_str(),
                      d.role == "windows"  ? "  (the Windows directory)"
                      : d.role == "system" ? "  (the system's programs)"
                                           : "");
    out += format("tasks   %zu\n", s.tasks.size());
    if (!s.tasks.empty()) {
        // These column widths must match those of the row format below. They are minimum widths: a
        // longer value pushes the rest of its row to the right and is not cut.
        out += format("    %4s  %-9s  %-8s  %7s  %-8s  %-18s  %s\n", "id", "hInstance", "kind",
                      "pid", "module", "state", "program");
        // The temporary strings behind the c_str() calls live until the end of the whole
        // statement, which covers the format call. A pointer stored in a variable beforehand would
        // dangle.
        for (const auto &t : s.tasks)
            out += format("    %4u  %-9s  %-8s  %7u  %-8s  %-18s  %s\n", t.id,
                          hex4(t.hInstance).c_str(), taskKindName(t.kind).c_str(), t.pid,
                          cEscape(t.module).c_str(), cEscape(t.state).c_str(),
                          programText(t).c_str());
    }
    out += format("heap    %u of %u bytes used, %zu blocks\n", s.heapUsed, s.heapLimit,
                  s.blocks.size());
    for (const auto &b : s.blocks)
        out += format("    %s  size %u  task %u  flags 0x%04X  locks %u%s\n", hex4(b.h).c_str(),
                      b.size, b.ownerTask, b.flags, b.locks, b.clipboard ? "  clipboard" : "");
    out += format("atoms   %zu\n", s.atoms.size());
    for (const auto &a : s.atoms)
        out += format("    %s  refs %u  %s\n", hex4(a.atom).c_str(), a.refs,
                      wincmd::quoted(a.name).c_str());
    return out;
}

// Carries the same facts as statusText in raw form: handles, flags and task kinds stay numbers,
// and nothing is shortened or put into words except the mode.
std::string statusJson(const wire::Snapshot::Reply &s) {
    // Starting from Json::array() fixes the type, so a session without drives still gives an empty
    // array. The other lists begin in the same way.
    Json drives = Json::array();
    for (const auto &d : s.drives)
        drives.push_back({{"letter", jsonText(std::string(1, static_cast<char>(d.letter)))},
                          {"root", jsonText(d.root)},
                          {"role", jsonText(d.role)}});
    Json tasks = Json::array();
    for (const auto &t : s.tasks)
        tasks.push_back({{"id", t.id},
                         {"hInstance", t.hInstance},
                         {"kind", t.kind},
                         {"pid", t.pid},
                         {"module", jsonText(t.module)},
                         {"exePath", jsonText(t.exePath)},
                         {"modulePath", jsonText(t.modulePath)},
                         {"state", jsonText(t.state)}});
    Json blocks = Json::array();
    for (const auto &b : s.blocks)
        blocks.push_back({{"handle", b.h},
                          {"size", b.size},
                          {"ownerTask", b.ownerTask},
                          {"flags", b.flags},
                          {"locks", b.locks},
                          {"clipboard", b.clipboard != 0}});
    Json atoms = Json::array();
    for (const auto &a : s.atoms)
        atoms.push_back({{"atom", a.atom}, {"refs", a.refs}, {"name", jsonText(a.name)}});
    // Under "heap", "blocks" is the count and "blockList" the entries. The count is taken from the
    // reply, so moving the local list does not affect it.
    Json doc = {{"mode", modeName(s.mode)},
                {"clock", {{"manual", s.manualClock != 0}, {"now", s.now}}},
                {"debug", s.debug != 0},
                {"dir", jsonText(s.dir)},
                {"drives", std::move(drives)},
                {"tasks", std::move(tasks)},
                {"heap",
                 {{"used", s.heapUsed},
                  {"limit", s.heapLimit},
                  {"blocks", s.blocks.size()},
                  {"blockList", std::move(blocks)}}},
                {"atoms", std::move(atoms)}};
    return jsonDocument(doc) + "\n";
}
std::string screenJson(const wire::Snapshot::Reply &s) {
    WindowTree t = buildWindowTree(s.windows);
    // One vector serves all the roots, so a window written under an earlier root is not written
    // again under a later one.
    std::vector<bool> seen(s.windows.size(), false);
    Json windows = Json::array();
    for (size_t r : t.roots)
        if (!seen[r]) windows.push_back(windowJson(s, t, r, seen));
    return jsonDocument({{"windows", std::move(windows)}}) + "\n";
}

std::string clipboardText(const wire::Snapshot::Reply &s) {
    std::string out;
    out += "opener  " + hex4(s.clipOpener) + "\n";
    out += "owner   " + hex4(s.clipOwner) + "\n";
    out += "viewer  " + hex4(s.clipViewer) + "\n";
    out += format("formats %zu\n", s.clipboard.size());
    for (const auto &c : s.clipboard) {
        // A view of the snapshot's bytes, not a copy. Its length comes from the vector, so zero
        // bytes inside the data do not end it.
        std::string_view bytes(reinterpret_cast<const char *>(c.bytes.data()), c.bytes.size());
        std::string name = formatName(c);
        out += format("    %s %s  %zu bytes  block %s\n", hex4(c.format).c_str(),
                      name.empty() ? "(unnamed)" : cEscape(name).c_str(), c.bytes.size(),
                      hex4(c.hmem).c_str());
        // Only the first 200 bytes are previewed, while the size printed above is the full one.
        // clipboardJson gives the data uncut.
        out += "        \"" + cEscape(bytes, 200) + "\"\n";
    }
    return out;
}

std::string clipboardJson(const wire::Snapshot::Reply &s) {
    Json formats = Json::array();
    for (const auto &c : s.clipboard) {
        // Every byte becomes one character of the string, so the bytes come through whole.
        std::string_view bytes(reinterpret_cast<const char *>(c.bytes.data()), c.bytes.size());
        formats.push_back({{"format", c.format},
                           {"name", jsonText(formatName(c))},
                           {"handle", c.hmem},
                           {"size", c.bytes.size()},
                           {"text", jsonText(bytes)}});
    }
    Json doc = {{"opener", s.clipOpener},
                {"owner", s.clipOwner},
                {"viewer", s.clipViewer},
                {"formats", std::move(formats)}};
    return jsonDocument(doc) + "\n";
}

// Works on the finished log line, not on the entry's fields, so the escaping stays that of the log
// file. No line end is added here; the one in the output is whatever logLine supplies.
std::string logText(const wire::GetLog::Reply &log) {
    std::string out;
    for (const auto &e : log.entries) {
        // The file's own line, whose kind and text are escaped as the file escapes them.
        std::string line = wire::logLine(e);
        std::string_view text(line);
        const size_t time = text.find(' ');
        // If no space was found, time is npos and time + 1 wraps to 0. This search then starts at
        // the beginning and fails too, so both results can be tested together afterwards.
        const size_t kind = text.find(' ', time + 1);
        // A line without two spaces cannot be split into time, kind and text, and is passed on
        // unchanged.
        if (time == std::string_view::npos || kind == std::string_view::npos) {
            out += line;
            continue;
        }
        std::string_view kindText = text.substr(time + 1, kind - time - 1);
        std::string_view rest = text.substr(kind + 1);
        // For "120 task task 2 joined" the kind is "task" and the rest "task 2 joined", so the
        // kind is dropped and "120 task 2 joined" remains. The space after the word is required: a
        // text beginning "tasks" keeps its kind. The size test comes first so that the index stays
        // in range.
        bool named = rest.size() > kindText.size() && rest.starts_with(kindText) &&
                     rest[kindText.size()] == ' ';
        out += std::string(text.substr(0, time + 1));
        if (!named) out += std::string(kindText) + " ";
        out += std::string(rest);
    }
    return out;
}

std::string waitTimedOut(const std::string &forTitle, uint32_t timeoutMs,
                         const wire::Snapshot::Reply &now) {
    std::string out = "timed out after " + std::to_string(timeoutMs) + " ms waiting for ";
    // An empty title means that the wait was for idleness alone, so no window is looked for.
    if (forTitle.empty()) {
        out += "the session to be idle";
    } else {
        out += "a window titled '" + printable(forTitle) + "' and idle";
        bool there = false;
        // Only top-level windows count, and the title must match exactly, including case.
        for (const auto &w : now.windows)
            if (w.parent == 0 && w.title == forTitle) there = true;
        out += there ? ": the window is there" : ": no window of that title appeared";
    }
    // Collected for both sorts of wait: the window may well be there while a busy task is what
    // used up the time.
    std::string busy;
    for (const auto &t : now.tasks) {
        // A DOS machine between its calls counts as waiting, as the session's idleness has it.
        if (t.state == "waiting" || t.state == "DOS") continue;
        busy += (busy.empty() ? "" : ", ") + printable(t.module) + " (" + t.state + ")";
    }
    if (!busy.empty()) out += "; not waiting for a message: " + busy;
    return out;
}

// Quotes, backslashes and bytes from 0x80 up pass through, which keeps paths and accented titles
// readable. A line feed becomes \x0A, so a text cannot break the line it is printed on.
std::string printable(std::string_view text) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up do not compare as less than 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            out += format("\\x%02X", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Built from the entry's own fields, so the kind is given even where logText would leave it out.
std::string logJson(const wire::GetLog::Reply &log) {
    Json entries = Json::array();
    for (const auto &e : log.entries)
        entries.push_back(
            {{"time", e.time}, {"kind", jsonText(e.kind)}, {"text", jsonText(e.text)}});
    return jsonDocument({{"entries", std::move(entries)}}) + "\n";
}

}  // namespace wincmd
