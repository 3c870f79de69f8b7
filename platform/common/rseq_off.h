// Turning off the C library's restartable sequences for the calling thread.
#pragma once

namespace common {

// The C library registers each thread's restartable-sequences area, which the kernel then
// brings up to date on every return to the thread after it was switched out. The processes of
// a session switch to one another on every message and use no restartable sequence (the C
// library's sched_getcpu reads the processor from the kernel instead), so a process that joins
// one gives the area back: false when there was none or the kernel kept it.
bool leaveRestartableSequences();

}  // namespace common
