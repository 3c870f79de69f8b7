// Where the session, its tasks, its DOS machines and the programs it starts run.
//
// The session keeps to the processor it started on, and its tasks with it (a task started by
// WinExec inherits it): a message between them then wakes no other processor, which halves a
// round trip. A DOS machine that sleeps while it waits for its answers is held to that processor
// too, from its first call that waits (or from its hello, when it says hello from there: woken
// elsewhere first, it would be moved back, and a process that ran on two processors has its end
// wait for the one it left). A DOS machine with processors to spare waits awake on its own
// instead, off the session's (the program library's awake_wait.h), and is left where it is.
// With processors to spare, the session itself waits awake a little before it sleeps: the next
// request of an exchange comes within microseconds, and a processor woken from its sleep takes
// tens of them to answer (a virtual machine's more). It gives way meanwhile to any task of its
// processor, so that the task it has just answered runs at once.
// A program that is not a Windows program is no part of the session's machine: it gets back
// every processor the session had before it kept one, and with three or more it starts off the
// session's, where it would take the processor from the session and the task that started it
// while they go on with the exchange.
#pragma once

#include <sched.h>
#include <sys/epoll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <set>

namespace session {

class Placement {
  public:
    // Keeps the session to the processor it runs on; false (and nothing kept) when it cannot.
    bool keepOne();
    // The session's processor, -1 when it keeps none.
    int cpu() const { return cpu_; }
    // A host program's processors: all the session had (null when it keeps none).
    const cpu_set_t *programCpus() const { return cpu_ >= 0 ? &all_ : nullptr; }
    // Where a host program is moved before it gets those: every processor but the session's,
    // when there are three or more (null: it is not moved).
    const cpu_set_t *awayCpus() const { return cpu_ >= 0 && spare_ ? &away_ : nullptr; }

    // Whether the session waits awake before it sleeps: it keeps a processor and has two more.
    bool waitsAwake() const { return cpu_ >= 0 && spare_; }
    // How long it does: longer than the gaps between the requests of one exchange.
    static constexpr std::chrono::microseconds kAwakeBound{150};

    // A DOS machine said hello from processor helloCpu; one that waits awake is never held.
    void dosJoined(uint32_t client, pid_t pid, bool waitsAwake, int helloCpu);
    // A DOS machine's request that waits for an answer: one that sleeps is held from now on.
    void dosWaits(uint32_t client, pid_t pid);
    void gone(uint32_t client);

  private:
    void hold(uint32_t client, pid_t pid);

    int cpu_ = -1;
    cpu_set_t all_{}, away_{};
    bool spare_ = false;
    std::set<uint32_t> sleepers_;  // DOS machines that sleep and are not held yet
};

// Waits for the epoll set's events as epoll_wait does; with `awake`, it first asks for them for
// up to that long, giving way to the processor's other tasks in between, and only then sleeps.
int waitForEvents(int epfd, epoll_event *events, int max, int timeoutMs,
                  std::chrono::microseconds awake);

}  // namespace session
