/* DOSPROBE: the DOS test program of the session tests. It calls WinOldAp's clipboard services
 * with int86x directly and prints what came back, one line per step.
 *
 *   identify   INT 2Fh AX=1700h: "ax=XXXX"
 *   roundtrip  sets "ping" in format 0201h, closes, then reads format 0202h (what a viewer
 *              wrote inside the close): "set=A close=A size=N data=<...>"
 *   exact      sets the first 5 bytes of "helloXYZ" in format 0203h and asks their size:
 *              "set=A size=N close=A"
 *   large      the same with 3000 bytes of a pattern in format 0205h"
 *   edge       sets 64 bytes in format 0204h, then gets them to FFFF:0000, where they would
 *              run past 1 MiB, and to a far heap block: "top=A intact=Y|N heap=A same=Y|N"
 *   vm         INT 2Fh AX=1680h and AX=1683h with BX=BEEFh: "al=XX bx=XXXX" */
#include <dos.h>
#include <stdio.h>
#include <string.h>

static union REGS regs;
static struct SREGS sregs;

static unsigned clip(unsigned ax, unsigned dx) {
    regs.x.ax = ax;
    regs.x.dx = dx;
    int86x(0x2F, &regs, &regs, &sregs);
    return regs.x.ax;
}

static unsigned set_data(unsigned format, const char far *data, unsigned long size) {
    regs.x.ax = 0x1703;
    regs.x.dx = format;
    sregs.es = FP_SEG(data);
    regs.x.bx = FP_OFF(data);
    regs.x.si = (unsigned short)(size >> 16);
    regs.x.cx = (unsigned short)(size & 0xFFFF);
    int86x(0x2F, &regs, &regs, &sregs);
    return regs.x.ax;
}

static unsigned get_data(unsigned format, unsigned seg, unsigned off) {
    regs.x.ax = 0x1705;
    regs.x.dx = format;
    sregs.es = seg;
    regs.x.bx = off;
    int86x(0x2F, &regs, &regs, &sregs);
    return regs.x.ax;
}

static unsigned long size_of(unsigned format) {
    clip(0x1704, format);
    return ((unsigned long)regs.x.dx << 16) | regs.x.ax;
}

/* Opens, empties, sets the data, asks its size and closes: "set=A size=N close=A". */
static void set_alone(unsigned format, const char far *data, unsigned long size) {
    unsigned set, close;
    unsigned long got;
    clip(0x1701, 0);
    clip(0x1702, 0);
    set = set_data(format, data, size);
    got = size_of(format);
    close = clip(0x1708, 0);
    printf("set=%u size=%lu close=%u\n", set, got, close);
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "identify";
    segread(&sregs);

    if (strcmp(mode, "identify") == 0) {
        printf("ax=%04X\n", clip(0x1700, 0));
    } else if (strcmp(mode, "roundtrip") == 0) {
        char far *buf = (char far *)_fmalloc(256);
        unsigned set, close;
        unsigned long size;
        unsigned i;
        buf[0] = 'p', buf[1] = 'i', buf[2] = 'n', buf[3] = 'g';
        clip(0x1701, 0);
        clip(0x1702, 0);
        set = set_data(0x0201, buf, 4);
        close = clip(0x1708, 0);
        clip(0x1701, 0);
        size = size_of(0x0202);
        memset(buf, 0, 256);
        if (size <= 256) get_data(0x0202, FP_SEG(buf), FP_OFF(buf));
        clip(0x1708, 0);
        printf("set=%u close=%u size=%lu data=<", set, close, size);
        for (i = 0; i < size && i < 256 && buf[i]; i++) putchar(buf[i]);
        printf(">\n");
        _ffree(buf);
    } else if (strcmp(mode, "exact") == 0) {
        char far *buf = (char far *)_fmalloc(16);
        memcpy(buf, "helloXYZ", 8);
        set_alone(0x0203, buf, 5);
        _ffree(buf);
    } else if (strcmp(mode, "large") == 0) {
        unsigned char far *buf = (unsigned char far *)_fmalloc(3000);
        unsigned i;
        for (i = 0; i < 3000; i++) buf[i] = (unsigned char)(i % 251);
        set_alone(0x0205, (char far *)buf, 3000);
        _ffree(buf);
    } else if (strcmp(mode, "edge") == 0) {
        unsigned char far *buf = (unsigned char far *)_fmalloc(64);
        unsigned char far *top = (unsigned char far *)MK_FP(0xFFFF, 0);
        unsigned top_ax, heap_ax, i;
        int intact = 1, same = 1;
        for (i = 0; i < 64; i++) buf[i] = (unsigned char)(i + 1);
        for (i = 0; i < 16; i++) top[i] = 0xAA;
        clip(0x1701, 0);
        clip(0x1702, 0);
        set_data(0x0204, (char far *)buf, 64);
        /* FFFF:0000 is the last paragraph below 1 MiB: 64 bytes there would run past the top. */
        top_ax = get_data(0x0204, 0xFFFF, 0x0000);
        for (i = 0; i < 16; i++)
            if (top[i] != 0xAA) intact = 0;
        memset(buf, 0, 64);
        heap_ax = get_data(0x0204, FP_SEG(buf), FP_OFF(buf));
        for (i = 0; i < 64; i++)
            if (buf[i] != (unsigned char)(i + 1)) same = 0;
        clip(0x1708, 0);
        printf("top=%u intact=%c heap=%u same=%c\n", top_ax, intact ? 'Y' : 'N', heap_ax,
               same ? 'Y' : 'N');
        _ffree(buf);
    } else if (strcmp(mode, "vm") == 0) {
        unsigned al, bx;
        regs.x.ax = 0x1680;
        int86(0x2F, &regs, &regs);
        al = regs.h.al;
        regs.x.ax = 0x1683;
        regs.x.bx = 0xBEEF;
        int86(0x2F, &regs, &regs);
        bx = regs.x.bx;
        printf("al=%02X bx=%04X\n", al, bx);
    } else {
        printf("unknown mode %s\n", mode);
        return 2;
    }
    return 0;
}
