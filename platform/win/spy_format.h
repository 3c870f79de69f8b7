// What `win spy` prints of one message, and which messages its filters let through. Pure: the
// session's Spied events in, lines out.
#pragma once

#include <optional>
#include <string>

#include "wire.h"

namespace wincmd {

// A message's name: "WM_DDE_EXECUTE", "WM_USER+5", else its number in hex.
std::string messageName(uint16_t msg);
// The message a name (any case, "WM_USER+5" too) or a number names; nullopt for neither.
std::optional<uint16_t> messageNumber(const std::string &name);

// One line: time, the sending task, sent or posted, the window (handle, class, title), the
// message's name and its parameters decoded where they mean something (atoms' names, a DDE
// execute's command text, a clipboard format's name); or a WinExec and its result.
std::string spyLine(const wire::Spied &e);

// Filters: a window (title or handle), a task (module name or task id), a message (name or
// number). An empty filter lets everything through; WinExec lines pass a window filter never
// and a message filter only as "WinExec".
struct SpyFilter {
    std::string window, task, message;
    bool matches(const wire::Spied &e) const;
    // A message filter that can name no message (neither a name `win spy` knows, a number nor
    // WinExec), said as a usage error would say it; "" when it names one or there is none.
    std::string unknownMessage() const;
    // A window or a task filter that names none the session has now (as `now` shows it), with
    // those it has: such a one may still come, so this is a note, not a refusal. "" when both
    // name one, or there are none.
    std::string absentIn(const wire::Snapshot::Reply &now) const;
};

}  // namespace wincmd
