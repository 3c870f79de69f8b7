// A client of the session (a task, a DOS machine, or the `win` command) and what it waits for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "unique_fd.h"
#include "wire.h"

namespace session {

using Steady = std::chrono::steady_clock;

// What a client is waiting for, innermost last. A task can take a sent message only while its
// innermost frame is a wait; a handler frame means it is running a window procedure.
struct Frame {
    enum Kind { GetMsg, Wait, Handler } kind = Wait;
    uint32_t seq = 0;  // the request this frame answers
    // GetMsg
    wire::GetMessage get;
    Steady::time_point deadline;
    // Wait: for the result of a send or a data read made on the client's behalf
    uint32_t waitId = 0;
    bool ready = false;
    int32_t result = 0;
    std::vector<uint8_t> bytes;
    std::function<void(Frame &)> then;  // runs when ready and innermost
    // Handler
    uint32_t handling = 0;
    uint16_t message = 0;  // the message being handled
};

struct Incoming {
    enum Kind { Send, Read } kind = Send;
    uint32_t id = 0;
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
    // A send to the caller's own window whose result alone its call waits for: the call and the
    // reply body the call gets (see wire::Sent).
    uint32_t answers = 0;
    std::vector<uint8_t> answer;
};

struct Posted {
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    uint32_t time = 0;
};

struct Client {
    common::UniqueFd fd;
    uint32_t id = 0;
    bool hello = false;
    wire::ClientKind kind = wire::ClientKind::Control;
    pid_t pid = 0;
    std::string module, exePath;
    uint16_t hInstance = 0;
    uint32_t slot = 0;  // heap task slot
    uint16_t dosWindow = 0;  // a DOS machine's window
    uint16_t keptBlock = 0;  // kept by its open for what it puts, while it has the clipboard open
    std::vector<Frame> frames;
    std::deque<Incoming> incoming;
    std::deque<Posted> posted;
    bool quit = false;
    int32_t quitCode = 0;
    std::deque<std::vector<uint8_t>> out;  // packets the socket did not take yet
    size_t outBytes = 0;                   // their size
    bool reading = true;  // false while it leaves too much of its output unread
    // When a new connection must have said hello by: real time, whatever the session's clock,
    // since a manual clock would keep silent connections (and their descriptors) for ever.
    Steady::time_point helloDue;
    bool dead = false;
    bool waitedOnce = false;  // it has waited for a message at least once
    uint32_t unanswered = 0;  // the request being carried out, when its sender wants no reply
    std::vector<uint32_t> answeredAhead;  // calls a sent message has given the reply of

};

}  // namespace session
