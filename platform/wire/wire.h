// The link between the session and its clients: one SOCK_SEQPACKET packet per message.
//
// A packet is a fixed header (op, sequence number) followed by the fields of one message, in
// the order its fields() visits them, little-endian, strings and byte arrays prefixed by a
// 32-bit length (fields.h). Every message kind is a struct with a fields() template; the same
// template encodes and decodes it. The structs live by area in the headers included below; each
// one's op is given once, in WIRE_REQUESTS or WIRE_EVENTS here, which make the Op enum, opOf<T>
// and the session's dispatch, and give each request's properties and name: adding a request is
// its struct and one line in WIRE_REQUESTS.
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

// Every message a client sends the session: X(struct, op, properties). The ops are on the
// wire; an op once given is never renumbered or reused. The properties say what the session and
// the library do with a request besides carrying it out, an | of
//   kScreen      it changes what the screen shows (the windows and what they show): the
//                screen's watchers are told
//   kDosCall     a DOS machine's call that WinOldAp carries out as a Windows task: it takes its
//                turn with the other machines' calls and waits while a Windows task runs
//   kUnanswered  no reply is ever sent (an answer to an event)
//   kMayPost     the library may send it without waiting for its reply (kNoReply), as one whose
//                result it knows
// or 0 for none.
#define WIRE_REQUESTS(X)                                              \
    /* answers to events */                                           \
    X(SentResult, 20, kUnanswered)                                    \
    X(DataResult, 21, kUnanswered)                                    \
    /* tasks and DOS machines */                                      \
    X(Hello, 40, 0)                                                   \
    X(Log, 41, 0)                                                     \
    X(RegisterClass, 42, 0)                                           \
    X(CreateWindow, 43, kScreen)                                      \
    X(DestroyBegin, 44, kScreen)                                      \
    X(DestroyEnd, 45, kScreen)                                        \
    X(ShowWindow, 46, kScreen)                                        \
    X(WindowInfo, 47, 0)                                              \
    X(EnableWindow, 48, kScreen)                                      \
    X(SetWindowText, 49, kScreen)                                     \
    X(InvalidateRect, 50, 0)                                          \
    X(BeginPaint, 51, 0)                                              \
    X(NeedsPaint, 52, 0)                                              \
    X(SetFocus, 53, kScreen)                                          \
    X(GetFocus, 54, 0)                                                \
    X(GetSystemMenu, 55, kScreen)                                     \
    X(InsertMenu, 56, kScreen)                                        \
    /* 57 was a window's facts as key/value text; not to be reused */ \
    X(SendMessage, 58, 0)                                             \
    X(PostMessage, 59, 0)                                             \
    X(PostQuit, 60, 0)                                                \
    X(GetMessage, 61, 0)                                              \
    X(SetTimer, 62, 0)                                                \
    X(KillTimer, 63, 0)                                               \
    X(OpenClipboard, 64, kDosCall)                                    \
    X(CloseClipboard, 65, kDosCall | kMayPost)                        \
    X(EmptyClipboard, 66, kDosCall | kMayPost)                        \
    X(SetClipboardData, 67, kDosCall | kMayPost)                      \
    X(SetClipboardBytes, 68, kDosCall)                                \
    X(GetClipboardData, 69, kDosCall)                                 \
    X(GetClipboardOwner, 70, kDosCall)                                \
    X(SetClipboardViewer, 71, 0)                                      \
    X(ChangeClipboardChain, 72, 0)                                    \
    X(RegisterClipboardFormat, 73, 0)                                 \
    X(GlobalAlloc, 74, 0)                                             \
    X(GlobalFree, 75, 0)                                              \
    X(AddAtom, 76, 0)                                                 \
    X(DeleteAtom, 77, 0)                                              \
    X(FindAtom, 78, 0)                                                \
    X(GetAtomName, 79, 0)                                             \
    X(GetProfileString, 80, 0)                                        \
    X(WriteProfileString, 81, 0)                                      \
    X(WinExec, 82, 0)                                                 \
    X(GetInstanceData, 83, 0)                                         \
    X(RegisterIcon, 84, kScreen)                                      \
    X(ClipboardFormats, 85, 0)                                        \
    X(GetClipboardViewer, 86, 0)                                      \
    X(SetWindowFacts, 87, kScreen | kMayPost)                            \
    X(SetClipboardBlock, 88, kDosCall | kMayPost)                     \
    X(GlobalAllocKept, 89, kMayPost)                                  \
    X(GetClipboardFormatName, 91, 0)                                  \
    X(SetWindowRect, 95, kScreen)                                     \
    /* DOS machines */                                                \
    X(ReleaseTimeSlice, 90, kDosCall)                                 \
    X(DosKeys, 96, 0)                                                 \
    /* control requests of the `win` command */                       \
    X(Snapshot, 100, 0)                                               \
    X(GetLog, 101, 0)                                                 \
    X(Wait, 102, 0)                                                   \
    X(Run, 103, 0)                                                    \
    X(Menu, 104, 0)                                                   \
    X(Click, 105, 0)                                                  \
    X(Key, 106, 0)                                                    \
    X(Clock, 107, 0)                                                  \
    X(Fail, 108, 0)                                                   \
    X(Stop, 109, 0)                                                   \
    X(Type, 110, 0)                                                   \
    X(Spy, 111, 0)                                                    \
    X(WatchScreen, 112, 0)                                            \
    X(Activate, 117, kScreen)                                         \
    X(MenuClick, 113, 0)

// What the session sends a client besides replies: messages for its windows, reads of its data.
#define WIRE_EVENTS(X) \
    X(Sent, 3)         \
    X(ReadData, 4)     \
    X(Spied, 5)        \
    X(ScreenChanged, 6)

enum class Op : uint16_t {
    Reply = 1,    // the answer to a request; seq names it; the body is the request's Reply
    Refused = 2,  // the request was refused; the body is a Refusal
#define WIRE_OP(T, n, ...) T = n,
    WIRE_EVENTS(WIRE_OP) WIRE_REQUESTS(WIRE_OP)
#undef WIRE_OP
};

// A request's properties, as WIRE_REQUESTS gives them.
enum RequestProperty : uint8_t { kScreen = 1, kDosCall = 2, kUnanswered = 4, kMayPost = 8 };

constexpr uint8_t propertiesOf(Op op) {
    switch (op) {
#define WIRE_PROPERTIES(T, n, properties) \
    case Op::T:                           \
        return properties;
        WIRE_REQUESTS(WIRE_PROPERTIES)
#undef WIRE_PROPERTIES
        default:
            return 0;
    }
}
constexpr bool hasProperty(Op op, RequestProperty p) {
    return (propertiesOf(op) & p) != 0;
}

// A request's name (its struct's), for the log; nullptr for an op that is no request.
constexpr const char *requestName(Op op) {
    switch (op) {
#define WIRE_NAME(T, ...) \
    case Op::T:           \
        return #T;
        WIRE_REQUESTS(WIRE_NAME)
#undef WIRE_NAME
        default:
            return nullptr;
    }
}

struct Header {
    uint16_t op;
    uint16_t flags;
    uint32_t seq;
};
// A request whose sender does not wait for its reply (it knows the result): none is sent.
constexpr uint16_t kNoReply = 1;
// A reply too large for a packet: its whole packet, header and body, is in the file (a memfd)
// that comes with this header alone.
constexpr uint16_t kReplyInFile = 2;
// Replies larger than this go in a file: a packet far below the socket's buffer always fits.
constexpr size_t kMaxInlineReply = 64 * 1024;
static_assert(sizeof(Header) == 8);

constexpr size_t kMaxPacket = 256 * 1024;

// The op of each message struct.
template <class T>
struct MessageOp;
#define WIRE_MESSAGE_OP(T, ...)            \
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
#define WIRE_OP_NUMBER(T, n, ...) n,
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
