// The machine's console for DOS programs: the BIOS video calls (INT 10h) on the machine's
// screen, and DOS's output functions (INT 21h) to standard output and standard error.
#ifndef PLATFORM_DOS_CONSOLE_SERVICES_H
#define PLATFORM_DOS_CONSOLE_SERVICES_H

#include <dos.h>

// INT 10h in 80x25 colour text mode, display page 0: AH=00h set mode (AL=02h or 03h, bit 7 set
// keeps the screen, else it is cleared), 02h set and 03h read the cursor (DH row, DL column; CX
// the cursor's shape), 06h and 07h scroll a window up and down (AL rows, BH the blank rows'
// attribute, CH,CL and DH,DL its corners), 08h read the character (AL) and attribute (AH) at
// the cursor, 09h write AL CX times in attribute BL, 0Ah write AL CX times, 0Eh teletype AL,
// 0Fh the video mode (AL=03h, AH=80 columns, BH=0). The screen alone changes: the machine's
// terminal never sees these writes. Returns false, the registers as they were, for any other
// function or another page.
bool dos_video_service(union REGS *regs);

// INT 21h console output: AH=02h the character DL (AL = DL on return), 06h the character DL when
// DL is not FFh, 09h the string at DS:DX up to its '$' (AL = 24h on return), 40h CX bytes at
// DS:DX to handle 1 or 2 (AX = the bytes written, carry clear). The bytes go to the descriptor
// as they are, after what the C run time holds of standard output, and are shown on the
// screen. Returns false, the registers as they were, for any other function or handle. A
// string or buffer that runs past conventional memory stops the program with a message.
bool dos_output_service(union REGS *regs, const struct SREGS *sregs);

#endif
