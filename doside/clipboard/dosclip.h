/* dosclip.h: the Windows clipboard from a DOS box, through WinOldAp's clipboard services on
 * interrupt 2Fh (AH = 17h). One service call an operation; the layer keeps no state. */
#ifndef DOSIDE_DOSCLIP_H
#define DOSIDE_DOSCLIP_H

#include <dos.h>

/* 1 when the services are present (then *major is AL and *minor AH), 0 when they are absent
 * (then neither is touched). */
int DosClipIdentify(unsigned short *major, unsigned short *minor);

/* These return the service's AX: non-zero for success, 0 for failure. */
int DosClipOpen(void);
int DosClipEmpty(void);
int DosClipSetText(unsigned format, const char far *text);
/* Sets exactly size bytes of data, whatever they hold. */
int DosClipSetData(unsigned format, const void far *data, unsigned size);
int DosClipClose(void);

/* The size in bytes of the clipboard's data of this format; 0 when it holds none. */
unsigned long DosClipDataSize(unsigned format);

/* A new far-heap block holding the clipboard's data of this format, byte for byte and nothing
 * added; null when there is none or it cannot be had. The caller releases the block. */
char far *DosClipGetData(unsigned format);

/* Releases a block that DosClipGetData gave; a null block is ignored. */
void DosClipFree(void far *block);

/* The value of a display capability, numbered as GetDeviceCaps numbers them. */
int DosClipDeviceCaps(int index);

/* The DOS box's own services in 386 enhanced mode, on the same interrupt: gives up the rest of
 * this virtual machine's time slice, and gives the virtual machine's id. */
void DosReleaseTimeSlice(void);
unsigned DosGetVmId(void);
/* Whether this DOS box runs under Windows in 386 enhanced mode, with the clipboard services or
 * without them: a box that Windows had no room for WinOldAp's services in has none. */
int DosInEnhancedWindows(void);

/* The timer's tick count (INT 1Ah): 18.2 ticks a second, starting again after a day's
 * DOS_TICKS_PER_DAY. */
#define DOS_TICKS_PER_DAY 0x1800B0UL
unsigned long DosGetTicks(void);

#endif
