// The `win` command: starts a session and inspects and drives a running one. Its verbs are the
// table at the end of this file.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control.h"
#include "dos_prompt.h"
#include "log_file.h"
#include "log_follow.h"
#include "numbers.h"
#include "report.h"
#include "screen_verbs.h"
#include "session_dir.h"
#include "start.h"
#include "text_helpers.h"
#include "verbs.h"
#include "windows_constants.h"
#include "winexec_result.h"
#include "key_names.h"
#include "wire.h"

namespace {

using namespace wincmd;
using common::equalsIgnoreCase;

// The time in milliseconds that `win stop` gives stopSession; no option of the verb changes it.
constexpr int kStopTimeoutMs = 5000;
// The time `win wait` allows without --timeout. The help text of that option spells out 30000 by
// itself, so the two must change together.
constexpr uint32_t kWaitDefaultMs = 30'000;

// Puts `by` before every word but the first, so an empty list gives "" and a single word comes
// back unchanged. Nothing is quoted: the words `a b` and `c` become `a b c`.
std::string joined(const std::vector<std::string> &words, std::string_view by = " ") {
    std::string s;
    for (size_t i = 0; i < words.size(); ++i) s += (i ? std::string(by) : "") + words[i];
    return s;
}

// Writes by length and not through a format string, so a % or a zero byte in the text goes out as
// it is.
void print(const std::string &s) { std::fwrite(s.data(), 1, s.size(), stdout); }

int stopCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    stopSession(ctl, kStopTimeoutMs);
    return 0;
}

int waitCommand(const VerbArgs &v) {
    uint32_t timeout = kWaitDefaultMs;
    if (auto t = v.value("--timeout")) {
        auto n = parseNumber(*t, UINT32_MAX);
        if (!n) throw UsageError("--timeout takes milliseconds, not '" + *t + "'");
        timeout = static_cast<uint32_t>(*n);
    }
    Control ctl(v.dir);
    wire::Wait req;
    req.forTitle = v.value("--for").value_or("");
    req.timeoutMs = timeout;
    if (ctl.call(req).ok) return 0;
    throw Failure(waitTimedOut(req.forTitle, timeout, ctl.call(wire::Snapshot{})));
}

int runCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    wire::Run req;
    // The command line is rebuilt with one space between the words.
    req.cmdLine = joined(v.words);
    uint16_t h = ctl.call(req).h;
    // WinExec returns an instance handle from 32 up and an error code below that. So 2 becomes a
    // Failure with its reason, while 0x0106 is printed as "0x0106 (262)".
    if (h < 32) throw Failure(winExecFailure(req.cmdLine, h));
    std::printf("0x%04X (%u)\n", h, h);
    return 0;
}

// The system menu of the window `win menu` names, as "item, item (grayed), ...".
std::string menuItems(Control &ctl, const std::string &window) {
    // Called only after the session has refused an item, so the extra snapshot costs a successful
    // `win menu` nothing.
    auto s = ctl.call(wire::Snapshot{});
    // Matches by handle or by title, so 0x1A2C, 6700 and the window's title in any case all find
    // the same window. A title made of digits still matches as a title when no handle equals it.
    auto named = [&](const wire::WindowSnap &w) {
        auto h = parseNumber(window, 0xFFFF);
        return (h && w.hwnd == *h) || equalsIgnoreCase(w.title, window);
    };
    // Windows without a system menu are passed over, so of two windows with the same title the one
    // that has items to list is found.
    auto it = std::find_if(s.windows.begin(), s.windows.end(),
                           [&](const auto &w) { return named(w) && !w.sysMenu.empty(); });
    // The empty string tells menuCommand that there is nothing to add to the session's own error.
    if (it == s.windows.end()) return "";
    std::vector<std::string> items;
    for (const auto &m : it->sysMenu) {
        // A separator cannot be chosen, so it has no place in a list of possible items.
        if (m.flags & MF_SEPARATOR) continue;
        items.push_back("\"" + m.text + "\"" +
                        ((m.flags & (MF_GRAYED | MF_DISABLED)) ? " (grayed)" : ""));
    }
    return joined(items, ", ");
}

// Sends both words as typed and leaves finding the window and the item to the session. The words
// are indexed without a test here, which relies on minWords = 2 in kVerbs.
int menuCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    wire::Menu req;
    req.window = v.words[0];
    req.item = v.words[1];
    auto r = ctl.call(req);
    if (r.ok) return 0;
    // The branch depends on the session's wording: only an error that begins with "no item" gets
    // the list of items. If that wording changes, the error is still reported, but without the
    // list.
    if (r.error.starts_with("no item"))
        if (std::string items = menuItems(ctl, req.window); !items.empty())
            throw Failure(r.error + "; its items are " + items);
    // Takes the other refusals, and also a "no item" for which menuItems found nothing to list.
    checked(r);
    return 0;
}

int clickCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    wire::Click req;
    req.window = v.words[0];
    req.control = v.words[1];
    checked(ctl.call(req));
    return 0;
}

// The key is parsed only to refuse an unknown name early, before a Control is opened. The request
// carries the text itself, not the result of the parse.
int keyCommand(const VerbArgs &v) {
    const std::string &key = v.words[1];
    if (!wire::parseKey(key)) throw UsageError("unknown key '" + key + "' (" + wire::keyNames() + ")");
    Control ctl(v.dir);
    wire::Key req;
    req.window = v.words[0];
    req.key = key;
    checked(ctl.call(req));
    return 0;
}

// TEXT is one argument, since kVerbs allows exactly two words; text with spaces has to be quoted
// in the shell.
int typeCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    wire::Type req;
    req.window = v.words[0];
    req.text = v.words[1];
    checked(ctl.call(req));
    return 0;
}

int clockCommand(const VerbArgs &v) {
    std::string t = v.words[0];
    // Drops one plus sign at most, so +500 and 500 mean the same, while ++500 fails at the second
    // plus and a lone + fails as an empty number.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto ms = parseNumber(t, UINT32_MAX);
    if (!ms) throw UsageError("takes +MS, the milliseconds to move on, not '" + v.words[0] + "'");
    Control ctl(v.dir);
    wire::Clock req;
    req.advanceMs = static_cast<uint32_t>(*ms);
    auto r = ctl.call(req);
    // A refused request is reported as a clock that is not manual, whatever else the answer may
    // hold.
    if (!r.ok) throw Failure("the session's clock is not manual (start it with --clock manual)");
    // Prints the time from the session's answer, not the amount that was asked for.
    std::printf("%u\n", r.now);
    return 0;
}

// A fault for a module is for a task of it that runs (or is starting) in the session.
void checkModule(Control &ctl, const std::string &module) {
    // Collects the module names passed on the way, for the error message only; a match returns
    // before they are used.
    std::vector<std::string> modules;
    for (const auto &t : ctl.call(wire::Snapshot{}).tasks) {
        if (equalsIgnoreCase(t.module, module)) return;
        // Several tasks can share a module, and each name is to appear once: with tasks of
        // NOTEPAD, CLOCK and NOTEPAD the message lists "NOTEPAD, CLOCK".
        if (std::find(modules.begin(), modules.end(), t.module) == modules.end())
            modules.push_back(t.module);
    }
    throw UsageError("no task of module '" + module + "' runs in the session" +
                     (modules.empty() ? "" : " (its modules: " + joined(modules, ", ") + ")"));
}

// Builds the request in full before it opens the Control, so a wrong kind or number is a usage
// error first. The second word means different things: a result for winexec, a module for alloc
// and lock.
int failCommand(const VerbArgs &v) {
    wire::Fail req;
    req.what = v.words[0];
    if (req.what == "winexec") {
        auto n = parseNumber(v.words[1], 0xFFFF);
        if (!n)
            throw UsageError("winexec takes a result from 0 to 0xFFFF, not '" + v.words[1] + "'");
        // Lossless, because parseNumber has refused anything above 0xFFFF.
        req.value = static_cast<uint16_t>(*n);
    } else if (req.what == "alloc" || req.what == "lock") {
        req.module = v.words[1];
    } else {
        throw UsageError("takes alloc, lock or winexec, not '" + req.what + "'");
    }
    Control ctl(v.dir);
    // winexec leaves the module empty, as its fault belongs to no single module, and so skips this
    // check. For the others it catches a mistyped module, whose fault would otherwise wait for a
    // call that does not come.
    if (!req.module.empty()) checkModule(ctl, req.module);
    checked(ctl.call(req));
    return 0;
}

// The log is a file in the session directory: it is read there, whether a session runs or not.
int logCommand(const VerbArgs &v) {
    // Chooses the directory without opening a Control, which is what lets the log of an ended
    // session be read. namedBy goes into the error, to show where the directory came from.
    SessionChoice session = chooseSession(v.dir);
    if (v.has("--follow")) {
        if (v.has("--json")) throw UsageError("--follow prints text lines; it takes no --json");
        // Wraps each entry in a reply of its own, so that logText gives followed lines the same
        // form as a plain `win log`. The flush matters when stdout is a pipe or a file: it is then
        // buffered in blocks, and new entries would stay unseen until a block fills.
        followLog(session.dir, [](const wire::LogEntry &e) {
            print(logText(wire::GetLog::Reply{{e}}));
            std::fflush(stdout);
        });
        return 0;
    }
    wire::GetLog::Reply log;
    std::string error;
    if (!wire::readLog(session.dir, &log.entries, &error))
        throw Failure("no session log in " + session.dir + " (" + session.namedBy + "): " + error);
    print(v.has("--json") ? logJson(log) : logText(log));
    return 0;
}

// The two report functions are template arguments, so each pair yields a plain function with the
// same signature as the other commands, ready for the table. A new report of the snapshot needs
// only two functions of this signature and an entry in kVerbs.
template <std::string (*text)(const wire::Snapshot::Reply &),
          std::string (*json)(const wire::Snapshot::Reply &)>
int snapshotCommand(const VerbArgs &v) {
    Control ctl(v.dir);
    auto s = ctl.call(wire::Snapshot{});
    print(v.has("--json") ? json(s) : text(s));
    return 0;
}

int dosCommand(const VerbArgs &v) {
    // win dos -c LINE | win dos FILE.BAT ARGS... | win dos
    auto line = v.value("-c");
    // Both forms end up as the one /C tail below, so only one of them can be given.
    if (line && !v.words.empty()) throw UsageError("takes -c LINE or FILE.BAT ARGS, not both");
    std::string dir;
    {
        // The Control lives only in this block: the directory it found is copied out, and the
        // Control is destroyed before the prompt replaces this process.
        Control ctl(v.dir);  // a prompt attached to no session would be on plain DOS
        dir = ctl.dir();
    }
    char buf[PATH_MAX];
    // Makes the path absolute, so it still holds if the prompt changes its working directory. When
    // realpath fails, the directory stays as the Control gave it.
    if (::realpath(dir.c_str(), buf)) dir = buf;
    std::string tail;
    // /C makes the interpreter run one command and exit: FILE.BAT with a and b gives " /C FILE.BAT
    // a b". With neither form the tail stays empty and the prompt is interactive.
    if (line) tail = " /C " + *line;
    if (!v.words.empty()) tail = " /C " + joined(v.words);
    // An exec that succeeds does not return, so coming back from the call is itself the failure,
    // and the returned value is its message.
    throw Failure(wincmd::execDosPrompt(dir, tail));
}

// Shared by the verbs that only report, so that the option reads the same in the help of each.
const Option kJson{"--json", "", "print for programs: one JSON document"};

const Verb kVerbs[] = {
    {.name = "start",
     .words = "[/3|/S|/R] [PROGRAM [ARGS...]]",
     .help = "Starts a session in the background and returns once it accepts connections, and\n"
             "once PROGRAM (when given) has been started in it; prints WIN_SESSION=DIR for the\n"
             "shell (eval \"export $(win start)\"). WIN.INI's load= and run= programs start\n"
             "first. /3 is 386 enhanced mode (the default), /S standard mode, /R real mode.\n"
             "A PROGRAM that does not start stops the session again and exits with 1.\n"
             "Drives: C: is the current directory, D: the Windows directory and S: the system's\n"
             "programs, unless --drive gives those letters to others.\n",
     .options = {{"--clock", "manual|real", "a manual clock moves only with `win clock`"},
                 {"--debug", "", "GetSystemMetrics(SM_DEBUG) is non-zero"},
                 {"--heap", "BYTES", "the size of global memory (K and M allowed; default 16M)"},
                 {"--first-instance", "N", "where instance handles begin (default 0x0106)"},
                 {"--exit-with", "PID", "the session ends when that process ends"},
                 {"--drive", "L=DIR", "drive L: is the directory DIR (repeatable)"}},
     .maxWords = kAnyWords,
     .ownArguments = true,
     .run = startCommand},
    {.name = "stop",
     .help = "Stops the session and every program in it; returns once it has ended.\n",
     .run = stopCommand},
    {.name = "status",
     .help = "The session's mode, clock, drives, tasks, global memory and atoms.\n",
     .options = {kJson},
     .run = snapshotCommand<statusText, statusJson>},
    {.name = "screen",
     .help = "Every window: class, title, state, children, menu bars (and the popups open),\n"
             "system menus, message boxes; a text longer than 60 characters is cut, its length\n"
             "said. Each rectangle says what it is: a top-level window's whole and client area\n"
             "on the screen, a child's in its parent's client area, a dialog's and its\n"
             "controls' in dialog units.\n",
     .options = {kJson,
                 {"--window", "WINDOW",
                  "only this window and those in it (a top-level title or any handle)"}},
     .run = screenCommand},
    {.name = "log",
     .help = "The session's log: every WinExec, fault and refused request, and more.\n",
     .options = {kJson,
                 {"--follow", "", "then each new entry as it is written, until the session ends"}},
     .run = logCommand},
    {.name = "clipboard",
     .help = "The clipboard's owner, viewer and formats with their data.\n",
     .options = {kJson},
     .run = snapshotCommand<clipboardText, clipboardJson>},
    {.name = "wait",
     .help = "Returns when the session is idle: every task waits for a message, nothing posted\n"
             "or sent is unhandled, no DOS call is under way and no program WinExec started is\n"
             "still on its way to its first wait or its end. Exits with 1 on the time-out.\n",
     .options = {{"--for", "TITLE", "also wait until a top-level window of this title exists"},
                 {"--timeout", "MS", "give up after MS milliseconds (default 30000, 0: never)"}},
     .run = waitCommand},
    {.name = "run",
     .words = "COMMAND-LINE",
     .help = "Starts a program from the session as WinExec does and prints its instance handle;\n"
             "when it does not start, says why and exits with 1.\n",
     .minWords = 1,
     .maxWords = kAnyWords,
     .commandLine = true,
     .run = runCommand},
    {.name = "menu",
     .words = "WINDOW ITEM",
     .help = "Chooses an item of a window's system menu or menu bar. WINDOW is a title or a\n"
             "handle, ITEM a text (with or without its &) or an id; an item of the menu bar's\n"
             "popups is named by its labels from the bar down, as \"File>Open...\" (without the\n"
             "accelerator text after the tab).\n",
     .minWords = 2,
     .maxWords = 2,
     .run = menuCommand},
    {.name = "click",
     .words = "WINDOW CONTROL",
     .help = "Clicks a control of a dialog or message box. WINDOW is a title or a handle,\n"
             "CONTROL a text (with or without its &) or an id.\n",
     .minWords = 2,
     .maxWords = 2,
     .run = clickCommand},
    {.name = "key",
     .words = "WINDOW KEY",
     .help = "Presses a key in a window (its focus when inside it): Enter, Escape, Tab, Space,\n"
             "Backspace, Delete, Insert, Home, End, PageUp, PageDown, Left, Right, Up, Down, F3, F4,\n"
             "F5, F10, Alt (alone) or a printable character, with Shift+, Ctrl+ or Alt+ before it\n"
             "as wanted (Shift+Tab, Ctrl+End, Alt+F). Alt, F10 and Alt+F reach a menu bar.\n",
     .minWords = 2,
     .maxWords = 2,
     .run = keyCommand},
    {.name = "type",
     .words = "WINDOW TEXT",
     .help = "Types TEXT in a window (its focus when inside it), one character after the other:\n"
             "into an edit field, or to move a list's selection to the item it begins.\n",
     .minWords = 2,
     .maxWords = 2,
     .run = typeCommand},
    {.name = "clock",
     .words = "+MS",
     .help = "Moves a manual clock on by MS milliseconds and prints the time; due timers fire.\n",
     .minWords = 1,
     .maxWords = 1,
     .run = clockCommand},
    {.name = "fail",
     .words = "alloc MODULE | lock MODULE | winexec RESULT",
     .help = "Makes one call fail, once: the next GlobalAlloc of a task of MODULE returns 0, the\n"
             "next GlobalLock of a task of MODULE returns NULL, the next WinExec in the session\n"
             "returns RESULT. The fault waits for that call as long as the session runs; each\n"
             "`win fail` arms one more. MODULE must run in the session.\n",
     .minWords = 2,
     .maxWords = 2,
     .run = failCommand},
    {.name = "dos",
     .words = "[FILE.BAT [ARGS...]]",
     .help = "A DOS prompt attached to the session: the platform's command interpreter, COMMAND.\n"
             "With -c, runs one line; with FILE.BAT, runs the batch file; either exits with the\n"
             "exit code of what ran.\n",
     .options = {{"-c", "LINE", "run this line and exit"}},
     .maxWords = kAnyWords,
     .commandLine = true,
     .run = dosCommand},
    {.name = "shot",
     .words = "FILE.png",
     .help = "Draws the screen as Windows 3.0 shows it on a VGA display into a PNG file.\n",
     .options = {{"--window", "WINDOW", "only this top-level window (a title or a handle)"}},
     .maxWords = kAnyWords,  // shotCommand says what is wrong with them
     .run = shotCommand},
    {.name = "desktop",
     .help = "Serves the screen as a live page on 127.0.0.1 and prints its address, which\n"
             "carries a random token that every request must bring. The page follows every\n"
             "change; clicks, double-clicks and keys on it go to the session as the mouse and\n"
             "the keyboard would. Runs until interrupted or until the session ends.\n",
     .options = {{"--port", "N", "the port to listen on (default: any free one)"}},
     .run = desktopCommand},
    {.name = "spy",
     .help = "Prints every message sent or posted to a window and every WinExec, as they\n"
             "happen: the time, the task that sent it, the window (class and title), the\n"
             "message's name and its parameters decoded (DDE atoms and command texts, clipboard\n"
             "formats). Runs until interrupted or until the session ends; costs the session\n"
             "nothing while nobody spies.\n",
     .options = {{"--window", "WINDOW", "only messages to this window (a title or a handle)"},
                 {"--task", "TASK", "only what this task does (a module name or a task id)"},
                 {"--message", "MESSAGE", "only this message (a name, a number, or WinExec)"}},
     .run = spyCommand},
};

}  // namespace

// Passes on the arguments without the program's name. The five arguments select the dispatcher,
// not the handler of `win run` above, which has the same name but takes only a VerbArgs. The
// dispatcher's result is the exit code.
int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runCommand(kVerbs, args, defaultSessionDir(), stdout, stderr);
}
