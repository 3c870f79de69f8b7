// What `win spy` prints of one message, and which messages its filters let through. Pure: the
// session's Spied events in, lines out.
#pragma once

#include <optional>
#include <string>

#include "wire.h"

namespace wincmd {

// A message's name: "WM_DDE_EXECUTE", "WM_USER+5", else its number in hex.
std::string messageName(uint16_t msg);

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
};

}  // namespace wincmd
