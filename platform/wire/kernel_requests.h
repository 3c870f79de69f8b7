// A client's requests for what every task has: its start, its log, global memory, atoms, profile
// strings, starting other programs and reading another instance's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"

namespace wire {

enum class ClientKind : uint16_t { Task = 1, Dos = 2, Control = 3 };
enum class Mode : uint16_t { Real = 1, Standard = 2, Enhanced = 3 };

// One of the session's drives: its letter, the host directory it is rooted at, and what the
// session made it for ("windows" for the Windows directory, "system" for the system's
// programs; empty for a drive `win start` was asked for).
struct DriveSnap {
    uint8_t letter = 0;
    std::string root, role;
    WIRE_FIELDS(letter, root, role)
};

struct Hello {
    ClientKind kind = ClientKind::Control;
    std::string token;  // a task's start token, given by WinExec
    uint32_t pid = 0;
    std::string exePath;
    std::string module;  // a DOS machine's program name
    // A DOS machine that waits for its answers awake on a processor of its own, which the
    // session must not give its own processor.
    uint8_t waitsAwake = 0;
    int16_t cpu = -1;  // the processor a DOS machine's hello was sent from
    // A DOS machine that runs in another's box (a program its prompt started): the window of
    // that box, which shows the screen they share; 0 for a machine in a box of its own.
    uint16_t box = 0;
    WIRE_FIELDS(kind, token, pid, exePath, module, waitsAwake, cpu, box)
    struct Reply {
        uint32_t taskId = 0;
        uint16_t hInstance = 0, hPrevInstance = 0, cmdShow = 0, hwnd = 0;
        std::string cmdLine;
        Mode mode = Mode::Enhanced;
        uint8_t debug = 0;
        uint32_t heapSlot = 0;  // this task's slot in the shared heap's task table
        int16_t cpu = -1;       // the session's processor, -1 when it has none of its own
        // The session's drives, which every DOS machine and task shares, and the host
        // directories of Windows and of the system's programs.
        std::vector<DriveSnap> drives;
        std::string windowsDir, systemDir;
        // The DOS path of the task's (or the DOS machine's) program file, as it sees its own:
        // on the drives, or on the system's drive for a file on none.
        std::string modulePath;
        WIRE_FIELDS(taskId, hInstance, hPrevInstance, cmdShow, hwnd, cmdLine, mode, debug, heapSlot,
                    cpu, drives, windowsDir, systemDir, modulePath)
    };
};

struct Log {
    std::string kind, text;
    WIRE_FIELDS(kind, text)
    using Reply = Empty;
};

struct GlobalAlloc {
    uint16_t flags = 0;
    uint32_t size = 0;
    WIRE_FIELDS(flags, size)
    using Reply = HandleReply;
};
// GlobalAlloc by a task that holds the clipboard open, of no more bytes than the block the open
// kept for it: that block, cut to size, with these flags.
struct GlobalAllocKept {
    uint16_t flags = 0;
    uint32_t size = 0;
    WIRE_FIELDS(flags, size)
    using Reply = HandleReply;
};
struct GlobalFree {
    uint16_t h = 0;
    WIRE_FIELDS(h)
    using Reply = HandleReply;  // 0 on success, the handle on failure
};

struct AddAtom {
    std::string name;
    WIRE_FIELDS(name)
    using Reply = HandleReply;
};
struct FindAtom {
    std::string name;
    WIRE_FIELDS(name)
    using Reply = HandleReply;
};
struct DeleteAtom {
    uint16_t atom = 0;
    WIRE_FIELDS(atom)
    using Reply = HandleReply;  // 0 on success
};
struct GetAtomName {
    uint16_t atom = 0;
    WIRE_FIELDS(atom)
    struct Reply {
        uint8_t ok = 0;
        std::string name;
        WIRE_FIELDS(ok, name)
    };
};

struct GetProfileString {
    std::string file;  // empty: WIN.INI
    std::string section, key, def;
    WIRE_FIELDS(file, section, key, def)
    struct Reply {
        std::string value;
        WIRE_FIELDS(value)
    };
};
struct WriteProfileString {
    std::string file, section, key, value;
    uint8_t hasKey = 1, hasValue = 1;  // no key: remove the section; no value: remove the key
    WIRE_FIELDS(file, section, key, value, hasKey, hasValue)
    using Reply = BoolReply;
};

struct WinExec {
    std::string cmdLine;
    uint16_t show = 0;
    WIRE_FIELDS(cmdLine, show)
    using Reply = HandleReply;
};

struct GetInstanceData {
    uint16_t hInstance = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
    WIRE_FIELDS(hInstance, offset, count)
    struct Reply {
        uint8_t ok = 0;
        std::vector<uint8_t> bytes;
        WIRE_FIELDS(ok, bytes)
    };
};

}  // namespace wire
