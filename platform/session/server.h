// The session: one Server per session process, driven by one event loop. It owns the links to
// its clients and the message engine (queues, sends, waits); every other kind of state is a
// table of its own (atoms, clipboard, timers, windows, classes, programs, heap, log). A request
// is decoded and checked here, then carried out by its table; the handlers are in the file of
// their concern (hello, windows, clipboard, kernel, control, messages).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "atoms.h"
#include "client.h"
#include "clipboard_state.h"
#include "dos_keyboards.h"
#include "dos_turns.h"
#include "global_heap.h"
#include "log.h"
#include "message_engine.h"
#include "placement.h"
#include "profiles.h"
#include "programs.h"
#include "session_dir_lock.h"
#include "session.h"
#include "spy.h"
#include "text_helpers.h"
#include "timers.h"
#include "window_classes.h"
#include "window_table.h"
#include "wire.h"

namespace session {

using common::hex4;
using common::upper;

class Server : private MessageHost {
  public:
    explicit Server(Options opts);
    ~Server();
    int run(int readyFd);

    // ---- used across the files ----
    uint32_t now() const override;
    void log(const std::string &kind, const std::string &text) { log_.add(kind, text); }
    Client *client(uint32_t id);
    Window *window(uint16_t hwnd) { return windows_.get(hwnd); }
    uint16_t existing(uint16_t hwnd) { return window(hwnd) ? hwnd : 0; }
    template <class R> void reply(Client &c, uint32_t seq, const R &r) {
        if (seq && (seq == c.unanswered || engine_.answeredAhead(c.id, seq))) return;
        queuePacket(c, wire::encode(wire::Op::Reply, seq, r));
    }
    void replyTo(uint32_t clientId, uint32_t seq, const auto &r) {
        if (Client *c = client(clientId)) reply(*c, seq, r);
    }
    void refuse(Client &c, uint32_t seq, const std::string &reason);
    // A packet for the client, with a file that goes with it when one is given.
    void queuePacket(Client &c, std::vector<uint8_t> pkt, common::UniqueFd file = {});
    // A reply that carries a file descriptor; only as the first packet a client gets.
    template <class R> void replyWithFd(Client &c, uint32_t seq, const R &r, int fd) {
        sendWithFd(c, wire::encode(wire::Op::Reply, seq, r), fd);
    }
    void sendWithFd(Client &c, const std::vector<uint8_t> &pkt, int fd);
    // A reply of any size: one too large for a packet is sent in a file (wire::kReplyInFile).
    template <class R> void replyAnySize(Client &c, uint32_t seq, const R &r) {
        if (seq && (seq == c.unanswered || engine_.answeredAhead(c.id, seq))) return;
        auto pkt = wire::encode(wire::Op::Reply, seq, r);
        if (pkt.size() <= wire::kMaxInlineReply) return queuePacket(c, std::move(pkt));
        queueInFile(c, seq, pkt);
    }
    void queueInFile(Client &c, uint32_t seq, const std::vector<uint8_t> &pkt);

    // ---- The seam through which the request fuzzer drives the session without its loop ----
    // Sets the session up as run() does, and serves nothing.
    bool setUpWithoutLoop(std::string *error) { return setUp(error); }
    // A connected socket as a new client, which is never dropped for silence: its id.
    uint32_t adopt(common::UniqueFd fd);
    // A start token, as WinExec gives a Windows program of this module.
    std::string expectTask(const std::string &module) { return programs_.expectTask(module); }
    // One packet from the client, then what the loop does after its events.
    void receive(Client &c, std::span<const uint8_t> pkt) {
        handlePacket(c, pkt);
        afterEvents();
    }
    // Every client goes, as when their processes end.
    void endAll();
    GlobalHeap &heap() { return heap_; }
    const AtomTable &atoms() const { return atoms_; }
    const std::string &dir() const { return opts_.dir; }

  private:

    // One handler per request, in the file of its concern.
#define DECLARE_ON(T, ...) void on(Client &c, uint32_t seq, const wire::T &r);
    WIRE_REQUESTS(DECLARE_ON)
#undef DECLARE_ON

    // server.cpp
    bool setUp(std::string *error);
    bool listen(std::string *error);
    void acceptClient();
    void readClient(Client &c, uint32_t events);
    void flushClient(Client &c);
    void watchClient(Client &c);  // what the event loop waits for on its socket
    void listenAgain();
    void dropSilentClients();
    void dropClient(Client &c);
    void taskGone(Client &c);  // every table's hook
    void handlePacket(Client &c, std::span<const uint8_t> pkt);
    void dispatch(Client &c, std::span<const uint8_t> pkt);
    void dispatchOne(Client &c, wire::Op op, uint32_t seq, std::span<const uint8_t> pkt);
    // DOS machines' clipboard calls wait while a Windows task runs (dos_turns.h).
    bool windowsTaskRuns() const;
    void serveDosCalls();
    void afterEvents();
    int epollTimeout();
    void stopAll();
    std::string taskName(const Client &c) const;
    bool instanceInUse(uint16_t hInstance) const;
    Client *taskOf(uint16_t hInstance);  // the running task of the instance
    uint16_t instanceOf(const std::string &module) const;  // a running task's instance, or 0
    void watchFd(int fd, bool add);

    // The message engine's view of the session.
    Client *liveClient(uint32_t id) override { return client(id); }
    void send(Client &c, std::vector<uint8_t> packet) override { queuePacket(c, std::move(packet)); }
    void spySent(const Client &from, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                 int32_t lParam) override;
    bool programsStarting() const override { return !programs_.pending().empty(); }
    bool idle() const;

    // spy.cpp: what the spies are told (call only when spies_.any()).
    void spyMessage(const Client &from, uint8_t kind, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                    int32_t lParam);
    void spyWinExec(const Client &from, const std::string &cmdLine, uint16_t result);
    void tellSpies(const wire::Spied &event);
    void tellScreenWatchers();
    // messages.cpp
    void broadcastStep(uint32_t cid, uint32_t seq, std::shared_ptr<std::vector<uint16_t>> to,
                       size_t i, wire::MessageFields m);

    // windows.cpp
    void removeWindow(uint16_t hwnd);
    void windowsGone(const std::vector<uint16_t> &gone);  // the other tables' hooks

    // clipboard.cpp
    void putOnClipboard(Client &c, uint32_t seq, uint16_t format, uint16_t hmem);
    // The block the caller's open kept, cut to size bytes and no longer kept; 0 (and the block
    // freed) when there is none that large.
    uint16_t takeKeptBlock(Client &c, uint32_t size);
    void freeKeptBlock(Client &c);
    void heldNow(const Client &c, uint16_t hwnd, wire::OpenClipboard::Reply &out);

    // kernel.cpp
    bool allocFailsNext(const Client &c) const;  // the task's next GlobalAlloc fails, as asked
    void startPrograms();
    void startNext();
    bool tasksReachedTheirLoop() const;

    // hello.cpp: hellos, and tasks held back until an earlier instance has reached its loop.
    struct HeldHello {
        uint32_t client = 0, seq = 0;
        wire::Hello hello;
    };
    void greet(Client &c, uint32_t seq, const wire::Hello &r);
    wire::Hello::Reply sessionFacts() const;  // what every client is told as it joins
    // A task's or DOS machine's side of its hello: false when it was refused (and answered).
    bool admitTask(Client &c, uint32_t seq, const wire::Hello &r, wire::Hello::Reply &out);
    bool admitDos(Client &c, uint32_t seq, const wire::Hello &r, wire::Hello::Reply &out);
    void seatTask(Client &c, wire::Hello::Reply &out);  // its place in the shared heap
    // Whether the task of this start token waits for an earlier instance of its module.
    bool mustWait(const std::string &token) const;
    bool instanceOnItsWay(const std::string &module) const;
    void letHeldTasksIn();
    std::deque<HeldHello> heldHellos_;

    // control.cpp
    void checkWaiters();
    std::vector<wire::TaskSnap> taskSnapshot() const;
    wire::WindowSnap windowSnapshot(const Window &w) const;
    void dosWindowCommand(Client &c, uint32_t seq, Window &w, uint16_t command,
                          const std::string &args);
    // A DOS window's Edit items (dos_machines.cpp).
    void dosMark(Client &c, uint32_t seq, Window &w, const std::string &rectangle);
    void dosCopy(Client &c, uint32_t seq, Window &w);
    wire::ErrorReply dosPaste(const Window &w);
    // Keys typed into a DOS box's window go to its machine's keyboard (dos_machines.cpp).
    wire::ErrorReply typeIntoDosWindow(const Window &w, const std::vector<uint16_t> &keys);
    uint16_t keyTarget(const Window &w);

    Options opts_;
    SessionDir sessionDir_{opts_.dir};  // its lock, its own files there, and its watch
    common::UniqueFd epfd_, listenFd_, exitPidfd_;
    // At the descriptor limit the session stops accepting until a connection closes (or a
    // second has passed), rather than find the listening socket readable for ever.
    std::optional<Steady::time_point> acceptPaused_;
    Steady::time_point acceptPauseLogged_;
    bool stopping_ = false;
    Steady::time_point start_;
    uint32_t nextClientId_ = 1;
    const uid_t uid_ = getuid();  // the session's user, the only one who may connect
    std::map<uint32_t, std::unique_ptr<Client>> clients_;
    std::unordered_map<int, uint32_t> fdClient_;
    Log log_{[this] { return now(); }};
    GlobalHeap heap_;
    Placement placement_;
    DosTurns dosTurns_;
    DosKeyboards dosKeyboards_;

    // USER
    ClassTable classes_;
    IconTable icons_;
    WindowTable windows_;
    TimerTable timers_;
    MessageEngine engine_{*this, windows_, timers_};

    ClipboardState clip_{heap_};

    // KERNEL
    AtomTable atoms_;
    ProgramStarter programs_;
    ProfileFiles profiles_{opts_.dir};
    std::vector<std::string> failAlloc_, failLock_;  // modules whose next call fails

    // Control
    struct Waiter {
        uint32_t client = 0, seq = 0;
        std::string forTitle;
        std::optional<Steady::time_point> deadline;
        bool programsEnded = false;
    };
    std::vector<Waiter> waiters_;
    SpyList spies_;
    ScreenWatchers screenWatchers_;
};

}  // namespace session
