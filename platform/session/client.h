// A client of the session (a task, a DOS machine, or the `win` command): who it is, and its link.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "client_link.h"
#include "wire.h"

namespace session {

using Steady = std::chrono::steady_clock;

struct Client {
    uint32_t id = 0;
    bool hello = false;
    bool helloHeld = false;  // a task's hello, answered once an earlier instance is on its way
    wire::ClientKind kind = wire::ClientKind::Control;
    pid_t pid = 0;
    std::string module, exePath;
    std::string modulePath;  // its program's DOS path, as the hello gave it
    uint16_t hInstance = 0;
    uint32_t slot = 0;  // heap task slot
    uint16_t dosWindow = 0;  // a DOS machine's window
    uint16_t dosBox = 0;     // the window of the box whose keyboard it reads (0: none)
    uint16_t keptBlock = 0;  // kept by its open for what it puts, while it has the clipboard open
    bool dead = false;
    ClientLink link;
    uint32_t unanswered = 0;  // the request being carried out, when its sender wants no reply

};

}  // namespace session
