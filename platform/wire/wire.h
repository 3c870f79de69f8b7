// The link between the session and its clients: one SOCK_SEQPACKET packet per message.
//
// A packet is a fixed header (op, sequence number) followed by the fields of one message, in
// the order its fields() visits them, little-endian, strings and byte arrays prefixed by a
// 32-bit length (fields.h). Every message kind is a struct with a fields() template; the same
// template encodes and decodes it. The structs live by area in the headers included below; each
// one's op is given once, in WIRE_REQUESTS or WIRE_EVENTS here, which make the Op enum, opOf<T>
// and the session's dispatch: adding a request is its struct and one line in WIRE_REQUESTS.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "clipboard_requests.h"
#include "control_requests.h"
#include "events.h"
#include "fields.h"
#include "kernel_requests.h"
#include "user_requests.h"
#include "window_facts.h"

namespace wire {

// Every message a client sends the session, with its op: X(struct, op). The ops are on the
// wire; an op once given is never renumbered or reused.
#define WIRE_REQUESTS(X)                                              \
    /* answers to events */                                           \
    X(SentResult, 20)                                                 \
    X(DataResult, 21)                                                 \
    /* tasks and DOS machines */                                      \
    X(Hello, 40)                                                      \
    X(Log, 41)                                                        \
    X(RegisterClass, 42)                                              \
    X(CreateWindow, 43)                                               \
    X(DestroyBegin, 44)                                               \
    X(DestroyEnd, 45)                                                 \
    X(ShowWindow, 46)                                                 \
    X(WindowInfo, 47)                                                 \
    X(EnableWindow, 48)                                               \
    X(SetWindowText, 49)                                              \
    X(InvalidateRect, 50)                                             \
    X(BeginPaint, 51)                                                 \
    X(NeedsPaint, 52)                                                 \
    X(SetFocus, 53)                                                   \
    X(GetFocus, 54)                                                   \
    X(GetSystemMenu, 55)                                              \
    X(InsertMenu, 56)                                                 \
    /* 57 was a window's facts as key/value text; not to be reused */ \
    X(SendMessage, 58)                                                \
    X(PostMessage, 59)                                                \
    X(PostQuit, 60)                                                   \
    X(GetMessage, 61)                                                 \
    X(SetTimer, 62)                                                   \
    X(KillTimer, 63)                                                  \
    X(OpenClipboard, 64)                                              \
    X(CloseClipboard, 65)                                             \
    X(EmptyClipboard, 66)                                             \
    X(SetClipboardData, 67)                                           \
    X(SetClipboardBytes, 68)                                          \
    X(GetClipboardData, 69)                                           \
    X(GetClipboardOwner, 70)                                          \
    X(SetClipboardViewer, 71)                                         \
    X(ChangeClipboardChain, 72)                                       \
    X(RegisterClipboardFormat, 73)                                    \
    X(GlobalAlloc, 74)                                                \
    X(GlobalFree, 75)                                                 \
    X(AddAtom, 76)                                                    \
    X(DeleteAtom, 77)                                                 \
    X(FindAtom, 78)                                                   \
    X(GetAtomName, 79)                                                \
    X(GetProfileString, 80)                                           \
    X(WriteProfileString, 81)                                         \
    X(WinExec, 82)                                                    \
    X(GetInstanceData, 83)                                            \
    X(RegisterIcon, 84)                                               \
    X(ClipboardFormats, 85)                                           \
    X(GetClipboardViewer, 86)                                         \
    X(SetWindowFacts, 87)                                             \
    X(SetClipboardBlock, 88)                                          \
    X(GlobalAllocKept, 89)                                            \
    /* DOS machines */                                                \
    X(ReleaseTimeSlice, 90)                                           \
    /* control requests of the `win` command */                       \
    X(Snapshot, 100)                                                  \
    X(GetLog, 101)                                                    \
    X(Wait, 102)                                                      \
    X(Run, 103)                                                       \
    X(Menu, 104)                                                      \
    X(Click, 105)                                                     \
    X(Key, 106)                                                       \
    X(Clock, 107)                                                     \
    X(Fail, 108)                                                      \
    X(Stop, 109)                                                      \
    X(Type, 110)                                                      \
    X(Spy, 111)                                                       \
    X(WatchScreen, 112)

// What the session sends a client besides replies: messages for its windows, reads of its data.
#define WIRE_EVENTS(X) \
    X(Sent, 3)         \
    X(ReadData, 4)     \
    X(Spied, 5)        \
    X(ScreenChanged, 6)

enum class Op : uint16_t {
    Reply = 1,    // the answer to a request; seq names it; the body is the request's Reply
    Refused = 2,  // the request was refused; the body is a Refusal
#define WIRE_OP(T, n) T = n,
    WIRE_EVENTS(WIRE_OP) WIRE_REQUESTS(WIRE_OP)
#undef WIRE_OP
};

struct Header {
    uint16_t op;
    uint16_t flags;
    uint32_t seq;
};
// A request whose sender does not wait for its reply (it knows the result): none is sent.
constexpr uint16_t kNoReply = 1;
static_assert(sizeof(Header) == 8);

constexpr size_t kMaxPacket = 256 * 1024;

// The op of each message struct.
template <class T>
struct MessageOp;
#define WIRE_MESSAGE_OP(T, n)              \
    template <>                            \
    struct MessageOp<T> {                  \
        static constexpr Op value = Op::T; \
    };
WIRE_EVENTS(WIRE_MESSAGE_OP)
WIRE_REQUESTS(WIRE_MESSAGE_OP)
#undef WIRE_MESSAGE_OP
template <class T>
constexpr Op opOf = MessageOp<T>::value;

constexpr bool opsAreDistinct() {
#define WIRE_OP_NUMBER(T, n) n,
    const uint16_t ops[] = {1, 2, WIRE_EVENTS(WIRE_OP_NUMBER) WIRE_REQUESTS(WIRE_OP_NUMBER)};
#undef WIRE_OP_NUMBER
    for (size_t i = 0; i < std::size(ops); ++i)
        for (size_t j = i + 1; j < std::size(ops); ++j)
            if (ops[i] == ops[j]) return false;
    return true;
}
static_assert(opsAreDistinct(), "two messages have the same op");

// ---- Packets ----

template <class T>
std::vector<uint8_t> encode(Op op, uint32_t seq, const T &body, uint16_t flags = 0) {
    Writer w;
    Header h{static_cast<uint16_t>(op), flags, seq};
    w.raw(&h, sizeof h);
    w.field(body);
    return std::move(w.buf);
}

template <class T>
std::vector<uint8_t> encode(uint32_t seq, const T &body) {
    return encode(opOf<T>, seq, body);
}

// The body of a message, without a header.
template <class T>
std::vector<uint8_t> bodyOf(const T &body) {
    Writer w;
    w.field(body);
    return std::move(w.buf);
}

inline std::optional<Header> header(std::span<const uint8_t> pkt) {
    if (pkt.size() < sizeof(Header)) return std::nullopt;
    Header h;
    std::memcpy(&h, pkt.data(), sizeof h);
    return h;
}

// Decodes a body without a header (what bodyOf made); nullopt when it is short, long or
// malformed.
template <class T>
std::optional<T> decodeBody(std::span<const uint8_t> body) {
    Reader r(body);
    T v{};
    r.field(v);
    if (!r.done()) return std::nullopt;
    return v;
}

// Decodes the body of a packet; nullopt when it is short, long or malformed.
template <class T>
std::optional<T> decode(std::span<const uint8_t> pkt) {
    if (pkt.size() < sizeof(Header)) return std::nullopt;
    return decodeBody<T>(pkt.subspan(sizeof(Header)));
}

}  // namespace wire
