/*
 * Binds the session, and the DOS machines that sleep while waiting, to one processor through
 * scheduler affinity, and polls for events before blocking. Until keepOne succeeds, dosJoined
 * records and holds no machine, so dosWaits finds nothing to do.
 */
#include "placement.h"

namespace session {

// The fields are set only once the affinity call has succeeded. Allowed 0 to 3 and running on 2,
// away_ holds 0, 1 and 3, so spare_ is true; with two processors allowed it is false.
bool Placement::keepOne() {
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0) return false;
    int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0) return false;
    cpu_ = cpu;
    all_ = all;
    away_ = all;
    CPU_CLR(cpu, &away_);
    spare_ = CPU_COUNT(&away_) >= 2;
    return true;
}

void Placement::dosJoined(uint32_t client, pid_t pid, bool waitsAwake, int helloCpu) {
    if (waitsAwake || cpu_ < 0) return;
    if (helloCpu == cpu_)
        hold(client, pid);
    else
        sleepers_.insert(client);
}

void Placement::dosWaits(uint32_t client, pid_t pid) {
    if (sleepers_.count(client)) hold(client, pid);
}

void Placement::gone(uint32_t client) { sleepers_.erase(client); }

void Placement::hold(uint32_t client, pid_t pid) {
    sleepers_.erase(client);
    // Pid 0 would make sched_setaffinity act on the caller itself.
    if (pid <= 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu_, &one);
    sched_setaffinity(pid, sizeof one, &one);
}

int waitForEvents(int epfd, epoll_event *events, int max, int timeoutMs,
                  std::chrono::microseconds awake) {
    if (awake.count() > 0 && timeoutMs != 0) {
        const auto until = std::chrono::steady_clock::now() + awake;
        do {
            // Any nonzero result ends the polling, so errors reach the caller as well as events.
            if (int n = epoll_wait(epfd, events, max, 0); n != 0) return n;
            sched_yield();
        } while (std::chrono::steady_clock::now() < until);
    }
    return epoll_wait(epfd, events, max, timeoutMs);
}

}  // namespace session
