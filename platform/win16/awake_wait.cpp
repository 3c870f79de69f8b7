/*
 * Spins on zero-timeout polls of a socket, giving up at a deadline or on an unwanted processor.
 */
#include "awake_wait.h"

#include <poll.h>
#include <sched.h>

#include <chrono>

namespace w16 {

bool mayWaitAwake() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // Counts processors the affinity mask allows, not the machine's; a failed query means no.
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 3;
}

void waitAwake(int fd, int awayFrom, std::chrono::microseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (sched_getcpu() != awayFrom) {
        pollfd p{fd, POLLIN, 0};
        // Errors and hang-ups also end the wait, not just data.
        if (::poll(&p, 1, 0) != 0) return;
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

}  // namespace w16
