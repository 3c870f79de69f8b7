// The machine's console for DOS programs: the BIOS video calls (INT 10h) on the machine's
// screen, DOS's output functions (INT 21h) to standard output and standard error, and the
// keyboard's (INT 16h, INT 21h's input functions).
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

// INT 21h console input, from the machine's keyboard (keyboard.h): AH=01h a key with echo,
// 06h with DL=FFh a key without waiting (AL=0 for none), 07h a key without echo, 08h the same
// with Ctrl-C, 0Ah a line into the buffer at DS:DX (its size, then the count and the text and
// a CR), 0Bh whether a key is there (AL=FFh) or not (00h), 0Ch the buffer emptied and then the
// function in AL. A key that types no character gives 0, and its scan code on the next call.
// Ctrl-C at 01h, 08h and 0Ah shows "^C" and ends the program, by the signal Ctrl-C sends on a
// terminal. When no key can come any more, a read gives Ctrl-Z (1Ah). Returns false, the
// registers as they were, for any other function.
bool dos_input_service(union REGS *regs, const struct SREGS *sregs);

// INT 16h: AH=00h and 10h wait for a key (AX the keystroke: scan code in AH, character in AL;
// 0 when none can come any more), 01h and 11h the key there, left for the next read (AX=0 for
// none: the registers carry no zero flag), 02h and 12h the shift flags (none held). Returns
// false, the registers as they were, for any other function.
bool dos_keyboard_service(union REGS *regs);

#endif
