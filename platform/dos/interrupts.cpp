// Software interrupts. The machine answers only INT 2Fh AH = 17h (WinOldAp's clipboard),
// AX = 1600h, 1680h and 1683h (the DOS box's services in 386 enhanced mode), INT 1Ah AH = 0
// (the timer's tick count), INT 10h's text mode video calls, INT 16h's keyboard calls and INT
// 21h's console output and input (see console_services.h); any other interrupt or function finds nobody, and the registers come
// back as they went in.
#include <dos.h>

#include "console_services.h"
#include "conventional_memory.h"
#include "winoldap.h"

extern "C" void segread(struct SREGS *segregs) {
    segregs->cs = dos::kCodeSegment;
    segregs->ds = dos::kDataSegment;
    segregs->ss = dos::kDataSegment;
    segregs->es = dos::kDataSegment;
}

extern "C" int int86x(int intno, union REGS *inregs, union REGS *outregs, struct SREGS *segregs) {
    union REGS regs = *inregs;
    if (intno == 0x2F && regs.h.ah == 0x17 && !dos_winoldap_service(&regs, segregs)) {
        regs = *inregs;
    }
    if (intno == 0x2F && regs.h.ah == 0x16 && !dos_enhanced_mode_service(&regs)) regs = *inregs;
    if (intno == 0x1A && regs.h.ah == 0x00) dos_timer_ticks(&regs);
    if (intno == 0x10 && !dos_video_service(&regs)) regs = *inregs;
    if (intno == 0x16 && !dos_keyboard_service(&regs)) regs = *inregs;
    if (intno == 0x21 && !dos_output_service(&regs, segregs) && !dos_input_service(&regs, segregs))
        regs = *inregs;
    *outregs = regs;
    return outregs->x.ax;
}

extern "C" int int86(int intno, union REGS *inregs, union REGS *outregs) {
    struct SREGS segregs;
    segread(&segregs);
    return int86x(intno, inregs, outregs, &segregs);
}
