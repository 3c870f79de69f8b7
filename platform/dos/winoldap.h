// WinOldAp's clipboard services for DOS programs: INT 2Fh with AH = 17h.
#ifndef PLATFORM_DOS_WINOLDAP_H
#define PLATFORM_DOS_WINOLDAP_H

#include <dos.h>

// A DOS program run in a session joins it as it starts, so that in 386 enhanced mode its
// machine has its window on the desktop from the first: WinOldAp's task and window, which then
// shows the machine's screen. Called before the screen is first used: a machine in a box of its
// own makes the box that the programs it starts run in (DOS_BOX, DOS_SCREEN); a machine in
// another's box (DOS_BOX set) has no window of its own and shows in the box's. Without
// WIN_SESSION it does nothing.
void dos_join_session();

// Serves the INT 2Fh AH = 17h call in `regs` (and `sregs`, for the calls that take ES:BX) and
// returns true; returns false when the machine has no clipboard services (plain DOS, or a
// session not in 386 enhanced mode), and the registers then stay as they were.
bool dos_winoldap_service(union REGS *regs, struct SREGS *sregs);

// Serves the 386 enhanced mode DOS box services of INT 2Fh that DOS programs cooperate by:
// AX=1600h gives Windows' version (AL major, AH minor), also to a machine that the session had
// no room for and that so has no clipboard services; AX=1680h releases the machine's time slice
// (AL=0 on return), AX=1683h gives the virtual machine's id in BX. Returns false, the registers
// as they were, without them (plain DOS, or a session not in 386 enhanced mode) and for any
// other function.
bool dos_enhanced_mode_service(union REGS *regs);

// INT 1Ah AH = 0: the timer's tick count (18.2 a second) in CX:DX, AL = 0. In a session it
// counts from the session's start by the session's clock (a manual clock moves it only when
// told), as the virtual machine's timer follows Windows'; on plain DOS from the machine's start.
void dos_timer_ticks(union REGS *regs);

#endif
