// The message engine: each task's queue of posted messages, the messages sent to it and the data
// reads asked of it, and what it is waiting for (its frames, innermost last), with the rules
// that move a task on: GetMessage and PeekMessage (posted messages first, then WM_PAINT, then
// WM_TIMER), SendMessage to any depth of nesting, and who counts as waiting. It sends packets,
// looks up windows, timers and clients through the session, and keeps nothing else.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "client.h"
#include "timers.h"
#include "window_table.h"
#include "wire.h"

namespace session {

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

// One task's (or DOS machine's) side of the engine.
struct TaskQueue {
    wire::ClientKind kind = wire::ClientKind::Task;
    std::vector<Frame> frames;
    std::deque<Incoming> incoming;
    std::deque<Posted> posted;
    bool quit = false;
    int32_t quitCode = 0;
    bool waitedOnce = false;  // it has waited for a message at least once
    std::vector<uint32_t> answeredAhead;  // calls a sent message has given the reply of
};

// What the engine needs of the session.
class MessageHost {
  public:
    virtual Client *liveClient(uint32_t id) = 0;
    virtual void send(Client &c, std::vector<uint8_t> packet) = 0;
    virtual void spySent(const Client &from, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                         int32_t lParam) = 0;
    virtual bool programsStarting() const = 0;  // a Windows program on its way to its task
    virtual uint32_t now() const = 0;

  protected:
    ~MessageHost() = default;
};

class MessageEngine {
  public:
    using Then = std::function<void(Frame &)>;
    MessageEngine(MessageHost &host, const WindowTable &windows, TimerTable &timers)
        : host_(host), windows_(windows), timers_(timers) {}

    // A task or DOS machine has joined; one has left: what others wait for from it ends now,
    // with nothing, and so does what it waited for.
    void join(uint32_t client, wire::ClientKind kind);
    void leave(uint32_t client);
    const TaskQueue *find(uint32_t client) const;

    // Sends the message to the window's task on c's behalf; then runs once it is answered. With
    // answer: the reply body the call gets once the message returns, which a caller that
    // handles the message itself is told with it.
    void sendFor(Client &c, uint32_t seq, uint16_t hwnd, uint16_t msg, uint16_t wParam,
                 int32_t lParam, Then then, std::optional<std::vector<uint8_t>> answer = {});
    // Reads count bytes at offset of target's data on c's behalf.
    void readFor(Client &c, uint32_t seq, Client &target, uint32_t offset, uint16_t count,
                 Then then);
    // Runs what a send's answer would have run, at once: there is no one to send to.
    static void finishNow(uint32_t seq, const Then &then);

    void getMessage(Client &c, uint32_t seq, const wire::GetMessage &r);
    // The task's answer to the send or read it handles: false when it handles no such one.
    bool answered(Client &c, uint32_t id, int32_t result, std::vector<uint8_t> bytes);
    void post(Client &target, const Posted &p);
    void postQuit(Client &c, int32_t code);

    // Moves a client on as far as its innermost frame allows.
    void pump(Client &c);
    void pump(uint32_t client);
    void pumpAll();
    // Whether a sent message already gave the call its reply (and forgets it).
    bool answeredAhead(uint32_t client, uint32_t seq);

    // A client that will do nothing more until something is sent or posted to it.
    bool settled(uint32_t client) const;
    bool othersSettled(uint32_t client) const;
    // Every task waits for a message and none is in a PeekMessage.
    bool allWaiting() const;
    // The soonest time a PeekMessage's yield ends.
    std::optional<Steady::time_point> nextPeekDeadline() const;

  private:
    TaskQueue *queue(uint32_t client);
    Frame waitFrame(uint32_t seq, Then then);
    void completeWait(uint32_t waitId, int32_t result, std::vector<uint8_t> bytes);
    bool deliver(Client &c, TaskQueue &q);
    std::optional<wire::GetMessage::Reply> takeMessage(Client &c, TaskQueue &q,
                                                       const wire::GetMessage &g);
    void replyGot(Client &c, uint32_t seq, const wire::GetMessage::Reply &r);

    MessageHost &host_;
    const WindowTable &windows_;
    TimerTable &timers_;
    std::map<uint32_t, TaskQueue> queues_;
    std::map<uint32_t, uint32_t> waitOwner_;  // wait id -> client waiting for it
    uint32_t nextId_ = 1;
};

}  // namespace session
