/* dos.h: the DOS run time as this platform offers it to DOS programs.
 *
 * A program runs in a DOS machine with 1 MiB of conventional memory. Far pointers point into
 * it; FP_SEG and FP_OFF give a pointer's segment and offset, MK_FP makes one, and the far heap
 * hands out paragraphs of it. Software interrupts are raised with int86 and int86x. */
#ifndef PLATFORM_DOS_H
#define PLATFORM_DOS_H

#include <stddef.h>

#define far
#define near
#define _far
#define _near

#ifdef __cplusplus
extern "C" {
#endif

struct WORDREGS {
    unsigned short ax, bx, cx, dx, si, di, cflag;
};
struct BYTEREGS {
    unsigned char al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    unsigned short es, cs, ss, ds;
};

int int86(int intno, union REGS *inregs, union REGS *outregs);
int int86x(int intno, union REGS *inregs, union REGS *outregs, struct SREGS *segregs);
void segread(struct SREGS *segregs);

/* The segment of the running program's PSP (its command tail is at offset 80h). */
extern unsigned int _psp;

/* Far pointers into conventional memory. A pointer outside it stops the program. */
unsigned dos_fp_seg(const void far *p);
unsigned dos_fp_off(const void far *p);
void far *dos_mk_fp(unsigned seg, unsigned off);
#define FP_SEG(p) dos_fp_seg((const void far *)(p))
#define FP_OFF(p) dos_fp_off((const void far *)(p))
#define MK_FP(seg, off) dos_mk_fp((seg), (off))

/* The far heap: blocks of conventional memory, in paragraphs, of less than 64 KB each. */
void far *_fmalloc(size_t size);
void _ffree(void far *block);
size_t _fstrlen(const char far *s);

/* The program's main, as the build of a DOS program names it (main=dos_program_main): declared
 * here so that a C++ program's main, too, has the C linkage by which the machine starts it. */
int dos_program_main(int argc, char **argv);

#ifdef __cplusplus
}
#endif

#endif
