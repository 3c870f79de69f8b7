// How a DOS machine waits for the session's answers. Its calls come one after another and their
// answers come soon: with processors to spare it waits awake, asking its socket, on a processor
// of its own, so that neither it nor the session needs to be woken or moved. Never on the
// session's processor: there it would hold up the very work it waits for. With fewer than three
// processors it would hold up a program it started, and sleeps instead (the session then holds
// it to its own processor: the session's placement.h).
#pragma once

#include <chrono>

namespace w16 {

// Whether this process may wait awake: it has three processors or more.
bool mayWaitAwake();
// Asks the socket until a packet is there, for up to `bound` (by default half a millisecond:
// longer than a whole exchange with a viewer takes, short beside what a user notices), while
// this process is not on processor awayFrom; then returns, to sleep in the receive if nothing
// came.
void waitAwake(int fd, int awayFrom,
               std::chrono::microseconds bound = std::chrono::microseconds(500));

}  // namespace w16
