// The Windows session: one process that holds every system-wide state of KERNEL and USER.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire.h"

namespace session {

struct Options {
    std::string dir;              // the session (and Windows) directory; must exist, mode 0700
    std::string systemDir;        // where the platform's programs are
    std::string currentDir;       // the session's current directory
    // The drives every DOS machine and task of the session shares, in letter order (see
    // `win start`, which adds the Windows directory's and the system's to those asked for).
    std::vector<wire::DriveSnap> drives;
    wire::Mode mode = wire::Mode::Enhanced;
    bool manualClock = false;
    bool debug = false;
    uint32_t heapLimit = 16u << 20;  // bytes of global memory
    uint16_t firstInstance = 0x0106;  // where instance handles begin
    int exitWithPid = 0;             // stop when this process ends (tests)
    // The session is one machine with one processor, as Windows 3.0 ran on: the session and its
    // tasks share one CPU, so that a message passed between them does not wait for another CPU
    // to wake up. A DOS machine with processors to spare stays on its own and waits for its
    // answers awake (task.cpp); one without joins them.
    bool oneCpu = true;
    std::vector<std::string> program;  // started after WIN.INI's load= and run=
    // The directory's lock when the caller took it already (lockSessionDir), for the session's
    // life; -1: the session takes it.
    int lockFd = -1;
};

// The lock file of a session directory, which one session at a time holds.
inline constexpr const char *kLockFile = "session.lock";

// Takes the lock of the session directory dir without waiting: its descriptor (close-on-exec),
// or -1 with *error saying why, another session's hold included.
int lockSessionDir(const std::string &dir, std::string *error);

// Runs the session until it is stopped. Writes one byte to readyFd (if >= 0) once the
// socket accepts connections, then closes it. Returns the process exit code.
int run(const Options &opts, int readyFd);

}  // namespace session
