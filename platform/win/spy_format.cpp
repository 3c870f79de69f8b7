/*
 * Turns spied events into single lines of text and decides which events a user asked for. One
 * table of message numbers and names serves both directions: output looks up a name by number, and
 * the --message option looks up a number by name. The filter works in three stages: its message is
 * checked for sense, its window and task are compared with a snapshot to warn of absent ones, and
 * then each event is tested. Nothing is remembered from one event to the next.
 */
#include "spy_format.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "clipboard_formats.h"
#include "numbers.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace wincmd {

namespace {

// digits is a minimum width filled with zeros, not a limit: hex(0x2A, 4) gives 0x002A, while a
// larger value keeps all its digits.
std::string hex(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string quoted(const std::string &s) {
    std::string out = "\"";
    // Read as unsigned, bytes from 0x80 up pass through unchanged; as signed values they would be
    // negative and fall into the control character branch. A newline becomes \x0A, so a title
    // cannot break the line in two.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A clipboard format by its name where it has one.
std::string formatText(uint16_t f, const std::string &registered) {
    // Standard names are printed bare and registered ones in quotes, which keeps the two apart in
    // the output.
    if (const char *n = wire::standardFormatName(f)) return n;
    if (!registered.empty()) return quoted(registered);
    return hex(f, 4);
}

// An atom's name, else its number.
std::string atomText(uint16_t a, const std::string &name) {
    return name.empty() ? hex(a, 4) : quoted(name);
}

}  // namespace

// The span points into a static array, so it stays valid for the whole run. An entry added to the
// table is at once printed by messageName and accepted by messageNumber.
std::span<const std::pair<uint16_t, const char *>> messageNames() {
    static const std::pair<uint16_t, const char *> names[] = {
        {WM_NULL, "WM_NULL"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_GETFONT, "WM_GETFONT"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_GETDLGCODE, "WM_GETDLGCODE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {0x0305, "WM_RENDERFORMAT"},
        {0x0306, "WM_RENDERALLFORMATS"},
        {WM_DESTROYCLIPBOARD, "WM_DESTROYCLIPBOARD"},
        {WM_DRAWCLIPBOARD, "WM_DRAWCLIPBOARD"},
        {WM_CHANGECBCHAIN, "WM_CHANGECBCHAIN"},
        {WM_DDE_INITIATE, "WM_DDE_INITIATE"},
        {WM_DDE_TERMINATE, "WM_DDE_TERMINATE"},
        {WM_DDE_ADVISE, "WM_DDE_ADVISE"},
        {WM_DDE_UNADVISE, "WM_DDE_UNADVISE"},
        {WM_DDE_ACK, "WM_DDE_ACK"},
        {WM_DDE_DATA, "WM_DDE_DATA"},
        {WM_DDE_REQUEST, "WM_DDE_REQUEST"},
        {WM_DDE_POKE, "WM_DDE_POKE"},
        {WM_DDE_EXECUTE, "WM_DDE_EXECUTE"},
    };
    return names;
}

std::string messageName(uint16_t msg) {
    for (auto &[n, name] : messageNames())
        if (n == msg) return name;
    // With WM_USER at 0x0400, message 0x0401 becomes WM_USER+1 and 0x7FFF becomes WM_USER+31743.
    // From 0x8000 up, and for unlisted numbers below WM_USER, the plain number is shown.
    if (msg >= WM_USER && msg < 0x8000) return "WM_USER+" + std::to_string(msg - WM_USER);
    return hex(msg, 4);
}

std::string spyLine(const wire::Spied &e) {
    char time[24];
    // The time is split as milliseconds: 12345 prints as 12.345, with the seconds padded to eight
    // places so that the columns line up.
    std::snprintf(time, sizeof time, "%8u.%03u", e.time / 1000, e.time % 1000);
    std::string from =
        e.fromModule.empty() ? "(session)" : e.fromModule + "(" + std::to_string(e.fromTask) + ")";
    std::string line = std::string(time) + "  " + from;
    // A WinExec has no target window, so its line ends here without using the window and message
    // fields. Its result is in wParam: by the Windows rule values below 32 are error codes, and
    // others are the new instance.
    if (e.kind == wire::Spied::WinExec) {
        line +=
            "  WinExec " + quoted(e.cmdLine) + " -> " +
            (e.wParam >= 32 ? "instance " + hex(e.wParam, 4) : "error " + std::to_string(e.wParam));
        return line;
    }
    line += e.kind == wire::Spied::Posted ? "  posts to " : "  sends to ";
    line += hex(e.hwnd, 4) + " " + e.className + " " + quoted(e.title) + "  " + messageName(e.msg);
    // lParam packs two 16-bit values: 0x12345678 gives lo 0x5678 and hi 0x1234. What each half
    // means depends on the message, as the cases below spell out.
    const uint16_t lo = static_cast<uint16_t>(e.lParam & 0xFFFF),
                   hi = static_cast<uint16_t>((static_cast<uint32_t>(e.lParam) >> 16) & 0xFFFF);
    std::string params;
    switch (e.msg) {
        case WM_DDE_INITIATE:
            params = "from " + hex(e.wParam, 4) + " app " + atomText(lo, e.loName) + " topic " +
                     atomText(hi, e.hiName);
            break;
        // An empty loName selects the status form, in which bit 0x8000 of the low word means
        // acknowledged: lo 0x8000 prints "status 0x8000 (acknowledged)". The high word is then
        // shown as an item if a name came with it, otherwise as a data handle.
        case WM_DDE_ACK:
            // The answer to an initiate names the server's application and topic; any other
            // carries a status and the item or the command block it answers.
            if (!e.loName.empty())
                params = "from " + hex(e.wParam, 4) + " app " + quoted(e.loName) + " topic " +
                         atomText(hi, e.hiName);
            else
                params = "from " + hex(e.wParam, 4) + " status " + hex(lo, 4) +
                         ((lo & 0x8000) ? " (acknowledged)" : " (not acknowledged)") +
                         (e.hiName.empty() ? " data " + hex(hi, 4) : " item " + quoted(e.hiName));
            break;
        // The commands travel in a memory block whose handle is the high word; the text printed
        // after it comes from the event's own block field.
        case WM_DDE_EXECUTE:
            params = "from " + hex(e.wParam, 4) + " commands " + hex(hi, 4) + " " + quoted(e.block);
            break;
        case WM_DDE_TERMINATE:
            params = "from " + hex(e.wParam, 4);
            break;
        // These five share a layout with the item in the high word. The low word differs: request
        // and unadvise carry a clipboard format there, while advise, data and poke carry a memory
        // handle, printed as a number.
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
        case WM_DDE_DATA:
        case WM_DDE_REQUEST:
        case WM_DDE_POKE:
            params = "from " + hex(e.wParam, 4) + " item " + atomText(hi, e.hiName) +
                     (e.msg == WM_DDE_REQUEST || e.msg == WM_DDE_UNADVISE
                          ? " format " + formatText(lo, e.loName)
                          : " data " + hex(lo, 4));
            break;
        case 0x0305:  // WM_RENDERFORMAT
            params = "format " + formatText(e.wParam, e.wParamName);
            break;
        case WM_CHANGECBCHAIN:
            params = "removed " + hex(e.wParam, 4) + " next " + hex(lo, 4);
            break;
        // Messages without a layout of their own show both parameters raw, lParam at its full
        // eight digits.
        default:
            params =
                "wParam " + hex(e.wParam, 4) + " lParam " + hex(static_cast<uint32_t>(e.lParam), 8);
    }
    return line + "  " + params;
}

std::optional<uint16_t> messageNumber(const std::string &name) {
    for (auto &[n, known] : messageNames())
        if (common::equalsIgnoreCase(name, known)) return n;
    // The prefix is eight characters long, so more than eight are needed for an offset to follow
    // it.
    if (name.size() > 8 && common::equalsIgnoreCase(name.substr(0, 8), "WM_USER+")) {
        // The largest offset is 31743, which gives 0x7FFF, the same upper end messageName uses. A
        // bad offset ends the search instead of being tried as a plain number.
        auto offset = parseNumber(name.substr(8), 0x8000 - WM_USER - 1);
        if (offset) return static_cast<uint16_t>(WM_USER + *offset);
        return std::nullopt;
    }
    if (auto n = parseNumber(name, 0xFFFF)) return static_cast<uint16_t>(*n);
    return std::nullopt;
}

// An empty result means the message can be used. WinExec is let through by name because it is an
// event kind without a message number. WM_NULL passes too, since what is tested is whether a
// number was found, not its value.
std::string SpyFilter::unknownMessage() const {
    if (message.empty() || common::equalsIgnoreCase(message, "WinExec") || messageNumber(message))
        return "";
    return "unknown message '" + message +
           "' (a name such as WM_COMMAND or WM_USER+1, a number, or WinExec)";
}

std::string SpyFilter::absentIn(const wire::Snapshot::Reply &now) const {
    std::string notes;
    if (!window.empty()) {
        auto n = parseNumber(window, 0xFFFF);
        bool found = false;
        std::vector<std::string> titles;
        for (const auto &w : now.windows) {
            // Any window can satisfy the filter, child windows included, by the same title or
            // handle test that matches applies to events.
            if (common::equalsIgnoreCase(w.title, window) || (n && *n == w.hwnd)) found = true;
            // The suggestions are narrower than the search: only top-level windows with a title,
            // each title once however many windows share it.
            if (w.parent == 0 && !w.title.empty() &&
                std::find(titles.begin(), titles.end(), w.title) == titles.end())
                titles.push_back(w.title);
        }
        if (!found) {
            std::string list;
            for (const auto &t : titles) list += (list.empty() ? "" : ", ") + quoted(t);
            notes = "no window '" + window + "' in the session yet" +
                    (list.empty() ? "" : " (its top-level windows: " + list + ")");
        }
    }
    if (!task.empty()) {
        auto n = parseNumber(task, UINT32_MAX);
        bool found = false;
        std::vector<std::string> tasks;
        for (const auto &t : now.tasks) {
            // Tasks with id 0 can be found by module name but not by number, so "0" does not match
            // them. They are also left out of the suggestions.
            if (common::equalsIgnoreCase(t.module, task) || (n && t.id && *n == t.id)) found = true;
            if (t.id) tasks.push_back(t.module + " (" + std::to_string(t.id) + ")");
        }
        if (!found) {
            std::string list;
            for (const auto &t : tasks) list += (list.empty() ? "" : ", ") + t;
            // The separator appears only when a window note came first, so either note reads
            // properly on its own.
            notes += (notes.empty() ? "" : "; ") + std::string("no task '") + task +
                     "' in the session yet" + (list.empty() ? "" : " (its tasks: " + list + ")");
        }
    }
    return notes;
}

// The criteria add up: an event must pass each one that is set, and an empty one sets no limit.
bool SpyFilter::matches(const wire::Spied &e) const {
    if (!window.empty()) {
        // A WinExec goes to no window, so naming a window shuts these events out, even when the
        // message asked for is WinExec.
        if (e.kind == wire::Spied::WinExec) return false;
        auto n = parseNumber(window, 0xFFFF);
        if (!common::equalsIgnoreCase(e.title, window) && !(n && *n == e.hwnd)) return false;
    }
    if (!task.empty()) {
        auto n = parseNumber(task, UINT32_MAX);
        if (!common::equalsIgnoreCase(e.fromModule, task) && !(n && *n == e.fromTask)) return false;
    }
    if (!message.empty()) {
        // For this kind only the word WinExec, in any case, can match; the event's msg field is
        // not consulted.
        if (e.kind == wire::Spied::WinExec) return common::equalsIgnoreCase(message, "WinExec");
        auto n = parseNumber(message, 0xFFFF);
        // Either spelling will do: for WM_COMMAND, 0x0111, the filter may be "wm_command" or 273.
        if (!common::equalsIgnoreCase(messageName(e.msg), message) && !(n && *n == e.msg))
            return false;
    }
    return true;
}

}  // namespace wincmd
