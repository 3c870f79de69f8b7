/* dosclip.cpp: the clipboard services of WinOldAp, one interrupt 2Fh call each. */
#include "dosclip.h"

#include <string.h>

#define CLIP_INT 0x2F

#define CLIP_IDENTIFY 0x1700
#define CLIP_OPEN 0x1701
#define CLIP_EMPTY 0x1702
#define CLIP_SET 0x1703
#define CLIP_SIZE 0x1704
#define CLIP_GET 0x1705
#define CLIP_CLOSE 0x1708
#define CLIP_DEVICECAPS 0x170A

#define VM_ENHANCED_MODE 0x1600
#define VM_RELEASE_TIME_SLICE 0x1680
#define VM_GET_ID 0x1683

/* Raises the service with AX alone and gives back AX as the signed result. */
static int ClipCall(unsigned service) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = service;
    int86(CLIP_INT, &regs, &regs);
    return (short)regs.x.ax;
}

int DosClipIdentify(unsigned short *major, unsigned short *minor) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = CLIP_IDENTIFY;
    int86(CLIP_INT, &regs, &regs);
    if (regs.x.ax == CLIP_IDENTIFY) return 0;

    *major = regs.h.al;
    *minor = regs.h.ah;
    return 1;
}

int DosClipOpen(void) {
    return ClipCall(CLIP_OPEN);
}

int DosClipEmpty(void) {
    return ClipCall(CLIP_EMPTY);
}

int DosClipClose(void) {
    return ClipCall(CLIP_CLOSE);
}

int DosClipSetData(unsigned format, const void far *data, unsigned size) {
    union REGS regs;
    struct SREGS sregs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = CLIP_SET;
    regs.x.dx = format;
    regs.x.bx = FP_OFF(data);
    regs.x.si = 0;
    regs.x.cx = (unsigned short)size;
    segread(&sregs);
    sregs.es = FP_SEG(data);
    int86x(CLIP_INT, &regs, &regs, &sregs);
    return (short)regs.x.ax;
}

int DosClipSetText(unsigned format, const char far *text) {
    /* The size leaves out the terminator: the clipboard gets the characters alone. */
    return DosClipSetData(format, text, (unsigned)_fstrlen(text));
}

unsigned long DosClipDataSize(unsigned format) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = CLIP_SIZE;
    regs.x.dx = format;
    int86(CLIP_INT, &regs, &regs);
    return ((unsigned long)regs.x.dx << 16) | regs.x.ax;
}

char far *DosClipGetData(unsigned format) {
    unsigned long size;
    char far *block;
    union REGS regs;
    struct SREGS sregs;

    size = DosClipDataSize(format);
    /* No data, nothing to fetch. A far-heap block holds less than 64 KB, so larger data would
     * be fetched past the end of its block. */
    if (size == 0 || size >= 0x10000UL) return 0;

    block = (char far *)_fmalloc((size_t)size);
    if (!block) return 0;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = CLIP_GET;
    regs.x.dx = format;
    regs.x.bx = FP_OFF(block);
    segread(&sregs);
    sregs.es = FP_SEG(block);
    int86x(CLIP_INT, &regs, &regs, &sregs);
    if (regs.x.ax == 0) {
        _ffree(block);
        return 0;
    }
    return block;
}

void DosClipFree(void far *block) {
    if (block) _ffree(block);
}

int DosClipDeviceCaps(int index) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = CLIP_DEVICECAPS;
    regs.x.dx = (unsigned short)index;
    int86(CLIP_INT, &regs, &regs);
    return (short)regs.x.ax;
}

void DosReleaseTimeSlice(void) {
    ClipCall(VM_RELEASE_TIME_SLICE);
}

unsigned DosGetVmId(void) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = VM_GET_ID;
    int86(CLIP_INT, &regs, &regs);
    return regs.x.bx;
}

int DosInEnhancedWindows(void) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.x.ax = VM_ENHANCED_MODE;
    int86(CLIP_INT, &regs, &regs);
    /* AL 0 or 80h: not running in 386 enhanced mode; 1 or FFh: an older Windows/386. */
    return regs.h.al != 0x00 && regs.h.al != 0x80;
}

unsigned long DosGetTicks(void) {
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x00;
    int86(0x1A, &regs, &regs);
    return ((unsigned long)regs.x.cx << 16 | regs.x.dx) % DOS_TICKS_PER_DAY;
}
