// The link between the session and its clients: one SOCK_SEQPACKET packet per message.
//
// A packet is a fixed header (op, sequence number) followed by the fields of one message, in
// the order its fields() visits them, little-endian, strings and byte arrays prefixed by a
// 32-bit length. Every message kind is a struct with a fields() template; the same template
// encodes and decodes it. Its op is given once, in WIRE_REQUESTS or WIRE_EVENTS below, which
// make the Op enum, opOf<T> and the session's dispatch: adding a request is its struct and one
// line in WIRE_REQUESTS.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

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
    X(Spy, 111)

// What the session sends a client besides replies: messages for its windows, reads of its data.
#define WIRE_EVENTS(X) \
    X(Sent, 3)         \
    X(ReadData, 4)     \
    X(Spied, 5)

enum class Op : uint16_t {
    Reply = 1,    // the answer to a request; seq names it; the body is the request's Reply
    Refused = 2,  // the request was refused; the body is a Refusal
#define WIRE_OP(T, n) T = n,
    WIRE_EVENTS(WIRE_OP) WIRE_REQUESTS(WIRE_OP)
#undef WIRE_OP
};

struct Header {
    uint16_t op;
    uint16_t pad;
    uint32_t seq;
};
static_assert(sizeof(Header) == 8);

constexpr size_t kMaxPacket = 256 * 1024;

class Writer {
  public:
    std::vector<uint8_t> buf;
    void raw(const void *p, size_t n) {
        auto b = static_cast<const uint8_t *>(p);
        buf.insert(buf.end(), b, b + n);
    }
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    void field(const T &v) { raw(&v, sizeof v); }
    void field(const std::string &s) { counted(s.data(), s.size()); }
    void field(const std::vector<uint8_t> &v) { counted(v.data(), v.size()); }
    template <class T>
    requires requires(T t, Writer &w) { t.fields(w); }
    void field(const T &v) { const_cast<T &>(v).fields(*this); }
    template <class T>
    void field(const std::vector<T> &v) {
        count(v.size());
        for (const auto &e : v) field(e);
    }

  private:
    void count(size_t n) { field(static_cast<uint32_t>(n)); }
    void counted(const void *p, size_t n) {
        count(n);
        raw(p, n);
    }
};

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> d) : data_(d) {}
    bool ok() const { return ok_; }
    bool done() const { return ok_ && pos_ == data_.size(); }
    bool raw(void *p, size_t n) {
        if (!ok_ || data_.size() - pos_ < n) return ok_ = false;
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    void field(T &v) {
        if (!raw(&v, sizeof v)) v = T{};
    }
    void field(std::string &s) {
        if (auto b = counted()) s.assign(reinterpret_cast<const char *>(b->data()), b->size());
    }
    void field(std::vector<uint8_t> &v) {
        if (auto b = counted()) v.assign(b->begin(), b->end());
    }
    template <class T>
    requires requires(T t, Reader &r) { t.fields(r); }
    void field(T &v) { v.fields(*this); }
    template <class T>
    void field(std::vector<T> &v) {
        auto n = count();
        if (!n) return;
        v.clear();
        for (uint32_t i = 0; i < *n && ok_; ++i) {
            T e{};
            field(e);
            v.push_back(std::move(e));
        }
    }

  private:
    // The count of what follows. Every element takes at least one byte, so a count beyond the
    // bytes left is malformed.
    std::optional<uint32_t> count() {
        uint32_t n = 0;
        if (!raw(&n, 4) || n > data_.size() - pos_) {
            ok_ = false;
            return std::nullopt;
        }
        return n;
    }
    // A run of bytes after its count.
    std::optional<std::span<const uint8_t>> counted() {
        auto n = count();
        if (!n) return std::nullopt;
        auto bytes = data_.subspan(pos_, *n);
        pos_ += *n;
        return bytes;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

#define WIRE_FIELDS(...)                           \
    template <class IO>                            \
    void fields(IO &io) {                          \
        wire_visit(io __VA_OPT__(, ) __VA_ARGS__); \
    }

template <class IO, class... T>
void wire_visit(IO &io, T &...v) {
    (io.field(v), ...);
}

struct Empty {
    template <class IO>
    void fields(IO &) {}
};

// ---- Events and their answers ----

struct Sent {
    uint32_t sendId = 0;
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    WIRE_FIELDS(sendId, hwnd, msg, wParam, lParam)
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

// ---- Requests; each has a nested Reply ----

enum class ClientKind : uint16_t { Task = 1, Dos = 2, Control = 3 };
enum class Mode : uint16_t { Real = 1, Standard = 2, Enhanced = 3 };

struct Hello {
    ClientKind kind = ClientKind::Control;
    std::string token;  // a task's start token, given by WinExec
    uint32_t pid = 0;
    std::string exePath;
    std::string module;  // a DOS machine's program name
    WIRE_FIELDS(kind, token, pid, exePath, module)
    struct Reply {
        uint32_t taskId = 0;
        uint16_t hInstance = 0, hPrevInstance = 0, cmdShow = 0, hwnd = 0;
        std::string cmdLine;
        Mode mode = Mode::Enhanced;
        uint8_t debug = 0;
        uint32_t heapSlot = 0;  // this task's slot in the shared heap's task table
        int16_t cpu = -1;       // the session's processor, -1 when it has none of its own
        WIRE_FIELDS(taskId, hInstance, hPrevInstance, cmdShow, hwnd, cmdLine, mode, debug, heapSlot,
                    cpu)
    };
};

struct Log {
    std::string kind, text;
    WIRE_FIELDS(kind, text)
    using Reply = Empty;
};

struct RegisterClass {
    std::string name, exportName, menuName;
    uint16_t style = 0, hIcon = 0, hCursor = 0, hbrBackground = 0;
    int32_t cbClsExtra = 0, cbWndExtra = 0;
    WIRE_FIELDS(name, exportName, menuName, style, hIcon, hCursor, hbrBackground, cbClsExtra,
                cbWndExtra)
    struct Reply {
        uint8_t ok = 0;
        WIRE_FIELDS(ok)
    };
};

struct CreateWindow {
    std::string className, title;
    uint32_t style = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint16_t parent = 0, menuOrId = 0, hInstance = 0;
    WIRE_FIELDS(className, title, style, x, y, w, h, parent, menuOrId, hInstance)
    struct Reply {
        uint16_t hwnd = 0;
        std::string exportName;  // the class's window procedure, by export name
        WIRE_FIELDS(hwnd, exportName)
    };
};

struct HwndRequest {
    uint16_t hwnd = 0;
    WIRE_FIELDS(hwnd)
};
struct BoolReply {
    uint8_t ok = 0;
    WIRE_FIELDS(ok)
};
struct HandleReply {
    uint16_t h = 0;
    WIRE_FIELDS(h)
};

// DestroyWindow runs in two steps: the session names the windows that go (the window and its
// descendants, parents first), the task sends each its WM_DESTROY, then the session removes them.
struct DestroyBegin : HwndRequest {
    struct Reply {
        std::vector<uint16_t> windows;
        WIRE_FIELDS(windows)
    };
};
struct DestroyEnd : HwndRequest {
    using Reply = BoolReply;
};

struct ShowWindow {
    uint16_t hwnd = 0, cmd = 0;
    WIRE_FIELDS(hwnd, cmd)
    using Reply = BoolReply;  // was visible before
};

struct WindowInfo : HwndRequest {
    struct Reply {
        uint8_t exists = 0, visible = 0, iconic = 0, enabled = 0;
        uint16_t parent = 0, id = 0;
        uint32_t style = 0;
        uint32_t ownerTask = 0;
        std::string className, title;
        WIRE_FIELDS(exists, visible, iconic, enabled, parent, id, style, ownerTask, className,
                    title)
    };
};

struct EnableWindow {
    uint16_t hwnd = 0;
    uint8_t enable = 0;
    WIRE_FIELDS(hwnd, enable)
    using Reply = BoolReply;  // was disabled before
};

struct SetWindowText {
    uint16_t hwnd = 0;
    std::string text;
    WIRE_FIELDS(hwnd, text)
    using Reply = BoolReply;
};

struct InvalidateRect {
    uint16_t hwnd = 0;
    uint8_t erase = 0;
    WIRE_FIELDS(hwnd, erase)
    using Reply = BoolReply;
};
struct BeginPaint : HwndRequest {  // validates the window; says whether to erase
    using Reply = BoolReply;
};
struct NeedsPaint : HwndRequest {
    using Reply = BoolReply;
};
struct SetFocus : HwndRequest {
    using Reply = HandleReply;
};
struct GetFocus {
    WIRE_FIELDS()
    using Reply = HandleReply;
};

struct GetSystemMenu {
    uint16_t hwnd = 0;
    uint8_t revert = 0;
    WIRE_FIELDS(hwnd, revert)
    using Reply = HandleReply;
};
// Inserts before a position or command, or appends (MF_APPEND in flags).
struct InsertMenu {
    uint16_t hmenu = 0, position = 0, flags = 0, id = 0;
    std::string text;
    WIRE_FIELDS(hmenu, position, flags, id, text)
    struct Reply {
        uint8_t ok = 0;
        uint16_t count = 0;
        WIRE_FIELDS(ok, count)
    };
};

// A fact about a window: whether it is known, and its value. Facts the library has not told
// stay unknown and are left out of `win screen`.
template <class T>
struct Fact {
    uint8_t known = 0;
    T value{};
    WIRE_FIELDS(known, value)
    void set(T v) {
        known = 1;
        value = std::move(v);
    }
    explicit operator bool() const { return known != 0; }
    const T *operator->() const { return &value; }
    const T &operator*() const { return value; }
    std::optional<T> get() const { return known ? std::optional<T>(value) : std::nullopt; }
};

enum class WindowKind : uint8_t { Plain, Dialog, MessageBox };
enum class Modality : uint8_t { Application, Task, System };
enum class DropState : uint8_t { Up, Down };  // a combo box's list

// A list's items, in order.
struct ListItems {
    std::vector<std::string> texts;
    WIRE_FIELDS(texts)
    bool operator==(const ListItems &) const = default;
};

// A placement in dialog units.
struct DialogRect {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WIRE_FIELDS(x, y, cx, cy)
    bool operator==(const DialogRect &) const = default;
};
// The width of a character and the height of a line of a dialog's font, in pixels.
struct BaseUnitsFact {
    uint16_t cx = 0, cy = 0;
    WIRE_FIELDS(cx, cy)
    bool operator==(const BaseUnitsFact &) const = default;
};
struct FontFact {
    uint16_t pointSize = 0;
    std::string face;
    WIRE_FIELDS(pointSize, face)
    bool operator==(const FontFact &) const = default;
};
// A selection of text: the offsets of its first character and of the one after it.
struct TextRange {
    int32_t start = 0, end = 0;
    WIRE_FIELDS(start, end)
    bool operator==(const TextRange &) const = default;
};
struct ScrollState {
    int32_t pos = 0, min = 0, max = 0;
    WIRE_FIELDS(pos, min, max)
    bool operator==(const ScrollState &) const = default;
};

// What the library tells the session about a window that the session does not otherwise know,
// for `win screen` and the renderer: X(type, member, name in `win screen`). A new fact is one
// line here (and, for a new type, its factText in fact_text.h). An edit field's selection and a
// list's selection share their name; a window has one of them.
#define WINDOW_FACTS(X)                                                                           \
    X(WindowKind, kind, "kind")                                                                   \
    X(std::string, text, "text")                        /* a message box's */                     \
    X(std::string, icon, "icon")                        /* a message box's or a static icon's */  \
    X(Modality, modal, "modal")                         /* a message box's */                     \
    X(std::vector<std::string>, buttons, "buttons")     /* a message box's */                     \
    X(uint16_t, owner, "owner")                         /* a top-level window's owner */          \
    X(int16_t, check, "check")                          /* 0, 1, 2 of a button */                 \
    X(std::string, templateName, "template")            /* a dialog's */                          \
    X(DialogRect, du, "du")                             /* a dialog's or its control's */         \
    X(BaseUnitsFact, baseUnits, "base units")           /* a dialog's */                          \
    X(FontFact, font, "font")                           /* a dialog's, from its template */       \
    X(std::string, menu, "menu")                        /* a dialog's menu name */                \
    X(TextRange, editSelection, "selection")            /* an edit field's */                     \
    X(int32_t, firstLine, "first line")                 /* a multi-line edit field's */           \
    X(int32_t, lines, "lines")                          /* a multi-line edit field's */           \
    X(char, password, "password")                       /* the character shown, 0 for the text */ \
    X(ListItems, items, "items")                        /* a list's or a combo box's */           \
    X(std::vector<int32_t>, listSelection, "selection") /* the selected indices */                \
    X(int32_t, top, "top")                                                                        \
    X(int32_t, caret, "caret") /* a multiple-selection list's */                                  \
    X(TextRange, comboEditSelection, "edit selection")                                            \
    X(DropState, dropped, "dropped")   /* a combo box's */                                        \
    X(ScrollState, scroll, "scroll")   /* a scroll bar control's */                               \
    X(ScrollState, vscroll, "vscroll") /* a window's own bars */                                  \
    X(ScrollState, hscroll, "hscroll")

struct WindowFacts {
#define WIRE_FACT_MEMBER(type, member, name) Fact<type> member;
    WINDOW_FACTS(WIRE_FACT_MEMBER)
#undef WIRE_FACT_MEMBER

    template <class IO>
    void fields(IO &io) {
#define WIRE_FACT_FIELD(type, member, name) io.field(member);
        WINDOW_FACTS(WIRE_FACT_FIELD)
#undef WIRE_FACT_FIELD
    }
    // Calls f(name, fact) for each fact, in the order of WINDOW_FACTS.
    template <class F>
    void forEach(F &&f) const {
#define WIRE_FACT_VISIT(type, member, name) f(name, member);
        WINDOW_FACTS(WIRE_FACT_VISIT)
#undef WIRE_FACT_VISIT
    }
    // Takes every fact that `news` knows; the others stay as they were.
    void merge(const WindowFacts &news) {
#define WIRE_FACT_MERGE(type, member, name) \
    if (news.member) member = news.member;
        WINDOW_FACTS(WIRE_FACT_MERGE)
#undef WIRE_FACT_MERGE
    }
};

// What a window shows that the session does not otherwise know (a message box's icon, a
// control's check state), kept for `win screen`: the facts it knows, merged into the window's.
struct SetWindowFacts {
    uint16_t hwnd = 0;
    WindowFacts facts;
    WIRE_FIELDS(hwnd, facts)
    using Reply = BoolReply;
};

struct MessageFields {
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    WIRE_FIELDS(hwnd, msg, wParam, lParam)
};
struct SendMessage : MessageFields {
    struct Reply {
        int32_t result = 0;
        WIRE_FIELDS(result)
    };
};
struct PostMessage : MessageFields {
    using Reply = BoolReply;
};
struct PostQuit {
    int32_t code = 0;
    WIRE_FIELDS(code)
    using Reply = Empty;
};

struct GetMessage {
    uint16_t hwnd = 0, min = 0, max = 0;
    uint8_t remove = 1, yield = 1, wait = 1;
    WIRE_FIELDS(hwnd, min, max, remove, yield, wait)
    struct Reply {
        uint8_t got = 0;
        uint16_t hwnd = 0, msg = 0, wParam = 0;
        int32_t lParam = 0;
        uint32_t time = 0;
        uint64_t timerProc = 0;  // a WM_TIMER's callback, as the task gave it
        WIRE_FIELDS(got, hwnd, msg, wParam, lParam, time, timerProc)
    };
};

struct SetTimer {
    uint16_t hwnd = 0, id = 0, elapse = 0;
    uint64_t timerProc = 0;
    WIRE_FIELDS(hwnd, id, elapse, timerProc)
    using Reply = HandleReply;
};
struct KillTimer {
    uint16_t hwnd = 0, id = 0;
    WIRE_FIELDS(hwnd, id)
    using Reply = BoolReply;
};

struct OpenClipboard : HwndRequest {
    using Reply = BoolReply;
};
struct CloseClipboard {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct EmptyClipboard {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct SetClipboardData {
    uint16_t format = 0, hmem = 0;
    WIRE_FIELDS(format, hmem)
    using Reply = HandleReply;
};
// A DOS machine's set: a new block of exactly these bytes goes onto the clipboard.
struct SetClipboardBytes {
    uint16_t format = 0;
    std::vector<uint8_t> bytes;
    WIRE_FIELDS(format, bytes)
    using Reply = HandleReply;
};
struct GetClipboardData {
    uint16_t format = 0;
    WIRE_FIELDS(format)
    using Reply = HandleReply;
};
struct GetClipboardOwner {
    WIRE_FIELDS()
    using Reply = HandleReply;
};
// A DOS machine gives up the rest of its time slice (INT 2Fh AX=1680h): the reply comes when
// the other machines' waiting clipboard calls have been carried out.
struct ReleaseTimeSlice {
    WIRE_FIELDS()
    using Reply = Empty;
};
struct SetClipboardViewer : HwndRequest {
    using Reply = HandleReply;
};
struct ChangeClipboardChain {
    uint16_t hwnd = 0, next = 0;
    WIRE_FIELDS(hwnd, next)
    using Reply = BoolReply;
};
// The formats on the clipboard in the order they were put there, for CountClipboardFormats,
// IsClipboardFormatAvailable and EnumClipboardFormats; `open` says whether the caller holds the
// clipboard open, which EnumClipboardFormats requires.
struct ClipboardFormats {
    WIRE_FIELDS()
    struct Reply {
        std::vector<uint16_t> formats;
        uint8_t open = 0;
        WIRE_FIELDS(formats, open)
    };
};
struct GetClipboardViewer {
    WIRE_FIELDS()
    using Reply = HandleReply;
};
struct RegisterClipboardFormat {
    std::string name;
    WIRE_FIELDS(name)
    using Reply = HandleReply;
};

struct GlobalAlloc {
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

struct RegisterIcon {
    std::string name;  // the resource name, or "#n" for an ordinal
    uint16_t width = 0, height = 0, colors = 0;
    WIRE_FIELDS(name, width, height, colors)
    using Reply = HandleReply;
};

// ---- Control requests ----

struct MenuItemInfo {
    uint16_t id = 0, flags = 0;
    std::string text;
    WIRE_FIELDS(id, flags, text)
};
struct TaskSnap {
    uint32_t id = 0;
    uint16_t hInstance = 0;
    uint16_t kind = 0;
    uint32_t pid = 0;
    std::string module, exePath, state;
    WIRE_FIELDS(id, hInstance, kind, pid, module, exePath, state)
};
struct WindowSnap {
    uint16_t hwnd = 0, parent = 0, id = 0;
    uint32_t ownerTask = 0;
    std::string module, className, title;
    uint32_t style = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t visible = 0, iconic = 0, enabled = 0, needsPaint = 0, focus = 0, active = 0,
            maximized = 0;
    std::string classIcon;
    WindowFacts facts;
    std::vector<MenuItemInfo> sysMenu;
    WIRE_FIELDS(hwnd, parent, id, ownerTask, module, className, title, style, x, y, w, h, visible,
                iconic, enabled, needsPaint, focus, active, maximized, classIcon, facts, sysMenu)
};
struct ClipFormatSnap {
    uint16_t format = 0, hmem = 0;
    std::string name;
    std::vector<uint8_t> bytes;
    WIRE_FIELDS(format, hmem, name, bytes)
};
struct BlockSnap {
    uint16_t h = 0, flags = 0, locks = 0;
    uint32_t size = 0, ownerTask = 0;
    uint8_t clipboard = 0;
    WIRE_FIELDS(h, flags, locks, size, ownerTask, clipboard)
};
struct AtomSnap {
    uint16_t atom = 0, refs = 0;
    std::string name;
    WIRE_FIELDS(atom, refs, name)
};
struct Snapshot {
    WIRE_FIELDS()
    struct Reply {
        Mode mode = Mode::Enhanced;
        uint8_t manualClock = 0, debug = 0;
        uint32_t now = 0;
        std::string dir;
        std::vector<TaskSnap> tasks;
        std::vector<WindowSnap> windows;
        uint16_t clipOpener = 0, clipOwner = 0, clipViewer = 0;
        std::vector<ClipFormatSnap> clipboard;
        uint32_t heapLimit = 0, heapUsed = 0;
        std::vector<BlockSnap> blocks;
        std::vector<AtomSnap> atoms;
        WIRE_FIELDS(mode, manualClock, debug, now, dir, tasks, windows, clipOpener, clipOwner,
                    clipViewer, clipboard, heapLimit, heapUsed, blocks, atoms)
    };
};

struct LogEntry {
    uint32_t time = 0;
    std::string kind, text;
    WIRE_FIELDS(time, kind, text)
};
struct GetLog {
    WIRE_FIELDS()
    struct Reply {
        std::vector<LogEntry> entries;
        WIRE_FIELDS(entries)
    };
};

struct Wait {
    std::string forTitle;    // also wait until a top-level window with this title exists
    uint32_t timeoutMs = 0;  // real time; 0 waits as long as it takes
    WIRE_FIELDS(forTitle, timeoutMs)
    using Reply = BoolReply;
};
struct Run {
    std::string cmdLine;
    uint16_t show = 1;
    WIRE_FIELDS(cmdLine, show)
    using Reply = HandleReply;
};
struct ErrorReply {
    uint8_t ok = 0;
    std::string error;
    WIRE_FIELDS(ok, error)
};
struct Menu {
    std::string window, item;
    WIRE_FIELDS(window, item)
    using Reply = ErrorReply;
};
struct Click {
    std::string window, control;
    WIRE_FIELDS(window, control)
    using Reply = ErrorReply;
};
struct Key {
    std::string window, key;
    WIRE_FIELDS(window, key)
    using Reply = ErrorReply;
};
// Characters typed to the focus of a window, one WM_CHAR each.
struct Type {
    std::string window, text;
    WIRE_FIELDS(window, text)
    using Reply = ErrorReply;
};

// From now on the session tells this control client of every message sent or posted to a
// window and of every WinExec, each as a Spied event, until the client goes. Nobody asked, nothing
// is told: the session does no work for it.
struct Spy {
    WIRE_FIELDS()
    using Reply = BoolReply;
};
struct Spied {
    enum Kind : uint8_t { Sent, Posted, WinExec };
    uint32_t time = 0;
    uint8_t kind = Sent;
    uint32_t fromTask = 0;   // 0 for the session itself (a `win` command's click or key)
    std::string fromModule;  // "" for the session
    uint16_t hwnd = 0, msg = 0, wParam = 0;
    int32_t lParam = 0;
    std::string toModule, className, title;  // of the window
    // Names that wParam, LOWORD(lParam) and HIWORD(lParam) have as global atoms or registered
    // clipboard formats (0xC000 and up), else "".
    std::string wParamName, loName, hiName;
    // The bytes (up to 256) of the global block that HIWORD(lParam) names, else "": a DDE
    // execute's command text.
    std::string block;
    std::string cmdLine;  // WinExec's command line; its result is in wParam
    WIRE_FIELDS(time, kind, fromTask, fromModule, hwnd, msg, wParam, lParam, toModule, className,
                title, wParamName, loName, hiName, block, cmdLine)
};
struct Clock {
    uint32_t advanceMs = 0;
    WIRE_FIELDS(advanceMs)
    struct Reply {
        uint8_t ok = 0;
        uint32_t now = 0;
        WIRE_FIELDS(ok, now)
    };
};
struct Fail {
    std::string what;    // "alloc", "lock", "winexec"
    std::string module;  // the module whose next call fails
    uint16_t value = 0;  // the forced WinExec result
    WIRE_FIELDS(what, module, value)
    using Reply = ErrorReply;
};
struct Stop {
    WIRE_FIELDS()
    using Reply = Empty;
};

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
std::vector<uint8_t> encode(Op op, uint32_t seq, const T &body) {
    Writer w;
    Header h{static_cast<uint16_t>(op), 0, seq};
    w.raw(&h, sizeof h);
    w.field(body);
    return std::move(w.buf);
}

template <class T>
std::vector<uint8_t> encode(uint32_t seq, const T &body) {
    return encode(opOf<T>, seq, body);
}

inline std::optional<Header> header(std::span<const uint8_t> pkt) {
    if (pkt.size() < sizeof(Header)) return std::nullopt;
    Header h;
    std::memcpy(&h, pkt.data(), sizeof h);
    return h;
}

// Decodes the body of a packet; nullopt when it is short, long or malformed.
template <class T>
std::optional<T> decode(std::span<const uint8_t> pkt) {
    if (pkt.size() < sizeof(Header)) return std::nullopt;
    Reader r(pkt.subspan(sizeof(Header)));
    T v{};
    r.field(v);
    if (!r.done()) return std::nullopt;
    return v;
}

}  // namespace wire
