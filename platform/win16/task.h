// The program's side of its task: the link to the session, the shared heap, its windows'
// procedures, its module and resources. The code behind <windows.h> runs on this.
#pragma once

#include <unistd.h>
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "connection.h"
#include "heap_layout.h"
#include "module.h"
#include "resources.h"

namespace w16 {

class Task {
  public:
    static Task &get();

    // Joins the session as the task that WinExec started (token from the environment).
    bool joinAsTask(const std::string &dir, const std::string &token, std::string *error);
    // Joins as a DOS machine's hidden WinOldAp task: the machine's window, 0 on failure.
    // `box`: the window of the box the machine runs in (its prompt's), 0 for a box of its own.
    HWND joinAsDos(const std::string &dir, const std::string &programName, std::string *error,
                   uint16_t box = 0);
    // The session answered the hello saying it has no room for another task.
    bool refusedForRoom() const { return refusedForRoom_; }
    // Bounds each wait for the session from now on (zero: none), as Connection::boundWaits does.
    void boundWaits(std::chrono::milliseconds bound) { conn_.boundWaits(bound); }
    bool joined() const { return conn_.connected(); }
    bool isDosMachine() const { return dosMachine_; }

    // A call to the session; nullopt when it refused (the reason went to its log).
    template <class T> std::optional<typename T::Reply> call(const T &req) {
        if (!conn_.connected()) return std::nullopt;
        ++traffic_;
        return conn_.call(req);
    }
    // The two halves of a call (Connection::send and replyTo), for a DOS machine that waits for
    // the answer beside its terminal: send gives 0 when the link is broken. fd() is the link.
    template <class T> uint32_t send(const T &req) {
        if (!conn_.connected()) return 0;
        ++traffic_;
        return conn_.send(req);
    }
    template <class T> std::optional<typename T::Reply> replyTo(uint32_t seq) {
        if (!conn_.connected() || !seq) return std::nullopt;
        return conn_.replyTo<T>(seq);
    }
    int fd() const { return conn_.connected() ? conn_.fd() : -1; }
    // A request whose result the caller knows (see Connection::post).
    template <class T>
    bool post(const T &req) {
        ++traffic_;
        return conn_.connected() && conn_.post(req);
    }
    // Counts this task's requests and the events it has served: what the task learnt from
    // the session stays true while the count stays where it was.
    uint64_t traffic() const { return traffic_; }

    const wire::Hello::Reply &hello() const { return hello_; }
    heap::Header *heap() { return heap_; }
    uint8_t *heapData() { return reinterpret_cast<uint8_t *>(heap_) + heap::dataOffset(); }
    uint64_t heapDataSize() const { return heapDataSize_; }  // the bytes mapped after the tables

    // Window procedures of this task's windows.
    void addWindow(HWND hwnd, WNDPROC proc) { procs_[hwnd] = proc; }
    void removeWindow(HWND hwnd) { procs_.erase(hwnd); }
    WNDPROC procOf(HWND hwnd) const;
    std::vector<HWND> windows() const;

    // The module: its exports by name, and its resources.
    const ModuleDescriptor &module() const { return module_; }
    std::optional<uintptr_t> exportAddress(const std::string &name);
    std::optional<std::string> exportName(uintptr_t address);
    const Resources &resources() const { return resources_; }
    const std::string &exePath() const { return exePath_; }

    void logFault(const std::string &text);

  private:
    Task();
    bool connectAndGreet(const std::string &dir, const wire::Hello &hello, std::string *error);
    void onEvent(wire::Op op, std::span<const uint8_t> pkt);


    wire::Connection conn_;
    uint64_t traffic_ = 0;
    bool dosMachine_ = false;
    bool refusedForRoom_ = false;
    wire::Hello::Reply hello_;
    heap::Header *heap_ = nullptr;
    uint64_t heapDataSize_ = 0;
    std::map<HWND, WNDPROC> procs_;
    ModuleDescriptor module_;
    std::map<std::string, uintptr_t> exports_;
    bool exportsRead_ = false;
    Resources resources_;
    std::string exePath_;
};

// A program's text, which may be NULL, as a string.
inline std::string text(LPCSTR s) { return s ? std::string(s) : std::string(); }
// Copies s into a program's buffer of size bytes, cut to fit and terminated; gives the length.
int copyText(const std::string &s, LPSTR buf, int size);

// Platform calls that <windows.h> does not have: a DOS machine's set, exactly these bytes as a
// new block (clipboard.cpp).
HANDLE setClipboardBytes(WORD format, std::span<const uint8_t> bytes);
// The block's entry in the shared table, nullptr for no live block (kernel.cpp). Every task may
// write there; one whose place lies outside the mapping is no block (this task would fault on it).
heap::BlockEntry *block(HANDLE h);
// After a call that changes nothing on the clipboard, made when the task's traffic was
// `before`: what the task knew of the clipboard it holds open is still true when no event came
// meanwhile.
void clipboardUnchangedBy(uint64_t before);
// The block a task's open kept for it, for a GlobalAlloc of these flags and size, taken without
// waiting; 0 when there is none, or it does not fit, and then it is given up (the GlobalAlloc
// that asks the session frees it).
HANDLE takeKeptBlock(WORD flags, DWORD size);

}  // namespace w16
