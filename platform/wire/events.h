// What the session sends a client besides replies, and the client's answers: a message for one
// of its windows, a read of its data; and the body of a refused request. What a spy is told
// (Spied) is with the control requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"

namespace wire {

struct Sent {
    uint32_t sendId = 0;
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    // When the receiver's own call `answers` waits for nothing but this message's result: the
    // call's reply body, which the receiver takes as the reply once it has answered the message
    // (the session sends no other).
    uint32_t answers = 0;
    std::vector<uint8_t> answer;
    WIRE_FIELDS(sendId, hwnd, msg, wParam, lParam, answers, answer)
};
struct SentResult {
    uint32_t sendId = 0;
    int32_t result = 0;
    WIRE_FIELDS(sendId, result)
};
struct ReadData {
    uint32_t readId = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
    WIRE_FIELDS(readId, offset, count)
};
struct DataResult {
    uint32_t readId = 0;
    uint8_t ok = 0;
    std::vector<uint8_t> bytes;
    WIRE_FIELDS(readId, ok, bytes)
};
struct Refusal {
    std::string reason;
    WIRE_FIELDS(reason)
};

}  // namespace wire
