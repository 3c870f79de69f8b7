/* ARGDUMP: a DOS program for the DOS machine's tests.
 *
 * Prints argc, argv (one per line), the PSP's command tail and the environment block's path,
 * then does what its arguments ask, in order:
 *   int2f       INT 2Fh AX=1700h and another interrupt, registers printed
 *   fp          FP_SEG/FP_OFF/MK_FP round trip on a far heap block
 *   heap        far heap limits, exhaustion and reuse
 *   crlf        writes "a\r\nb\n"
 *   env         whether DOS_CMDTAIL is still in the environment, and MARK's value
 *   wild        FP_SEG of a pointer outside conventional memory (stops the program)
 *   mkfpwild    MK_FP(FFFFh, 0010h), the first byte above 1 MiB (stops the program)
 *   badfree     _ffree of a pointer into a block (stops the program)
 *   exit=N      writes "bye" without a new line and calls exit(N)
 *   return=N    returns N from main
 * Other arguments are just printed. */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void dump_tail(void) {
    unsigned char far *tail = (unsigned char far *)MK_FP(_psp, 0x80);
    unsigned length = tail[0];
    unsigned i;

    printf("tail[%u]=<", length);
    for (i = 0; i < length; i++) putchar(tail[1 + i]);
    printf("> end=%02X\n", tail[1 + length]);
}

static void dump_environment_path(void) {
    unsigned char far *psp = (unsigned char far *)MK_FP(_psp, 0);
    unsigned envseg = psp[0x2C] | (psp[0x2D] << 8);
    char far *env = (char far *)MK_FP(envseg, 0);
    int strings = 0;

    while (*env != '\0') {
        env += _fstrlen(env) + 1;
        strings++;
    }
    printf("envstrings=%d word=%02X%02X path=%s\n", strings, (unsigned char)env[2],
           (unsigned char)env[1], env + 3);
}

static void do_int2f(void) {
    union REGS regs;
    struct SREGS sregs;

    regs.x.ax = 0x1700;
    regs.x.bx = 0x1234;
    regs.x.cx = 0x5678;
    int86(0x2F, &regs, &regs);
    printf("int2f ax=%04X bx=%04X cx=%04X\n", regs.x.ax, regs.x.bx, regs.x.cx);

    regs.x.ax = 0x3000;
    printf("int21 returns=%04X", int86(0x21, &regs, &regs));
    printf(" ax=%04X\n", regs.x.ax);

    segread(&sregs);
    regs.x.ax = 0x1701;
    int86x(0x2F, &regs, &regs, &sregs);
    printf("int2f open ax=%04X ds=%04X\n", regs.x.ax, sregs.ds);
}

static void do_fp(void) {
    char far *block = (char far *)_fmalloc(100);
    unsigned seg = FP_SEG(block);
    unsigned off = FP_OFF(block);
    char far *same = (char far *)MK_FP(seg, off);
    char far *alias = (char far *)MK_FP(seg - 1, off + 16);
    char far *inside = (char far *)MK_FP(seg, off + 37);

    printf("fp seg=%04X off=%X same=%d alias=%d inside=%d", seg, off, same == block, alias == block,
           inside == block + 37);
    printf(" plus40=%04X:%04X\n", FP_SEG(block + 40), FP_OFF(block + 40));
    printf("fp top=%d\n", (char far *)MK_FP(0x9FFF, 0x000F) != NULL);
    _ffree(block);
}

static void do_heap(void) {
    char far *blocks[64];
    int big = 0, again = 0, i;
    char far *p;

    printf("heap zero=%d 64k=%d\n", _fmalloc(0) == NULL, _fmalloc(65536UL) == NULL);
    while (big < 64 && (blocks[big] = (char far *)_fmalloc(65535U)) != NULL) {
        blocks[big][0] = 'x';
        blocks[big][65534U] = 'y';
        big++;
    }
    /* Something smaller may still fit in what is left. */
    p = (char far *)_fmalloc(16);
    printf("heap big=%d small_after=%d\n", big, p != NULL);
    if (p != NULL) _ffree(p);
    for (i = 0; i < big; i++) _ffree(blocks[i]);
    while (again < 64 && (blocks[again] = (char far *)_fmalloc(65535U)) != NULL) again++;
    for (i = 0; i < again; i++) _ffree(blocks[i]);
    _ffree(NULL);
    printf("heap again=%d\n", again);
}

int main(int argc, char *argv[]) {
    int i;
    int code = 0;

    printf("argc=%d\n", argc);
    for (i = 0; i < argc; i++) printf("argv[%d]=<%s>\n", i, argv[i]);
    dump_tail();
    dump_environment_path();

    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "int2f") == 0) {
            do_int2f();
        } else if (strcmp(argv[i], "fp") == 0) {
            do_fp();
        } else if (strcmp(argv[i], "heap") == 0) {
            do_heap();
        } else if (strcmp(argv[i], "crlf") == 0) {
            printf("a\r\nb\n");
        } else if (strcmp(argv[i], "env") == 0) {
            printf("DOS_CMDTAIL %s, MARK=%s\n", getenv("DOS_CMDTAIL") ? "set" : "unset",
                   getenv("MARK") ? getenv("MARK") : "(none)");
        } else if (strcmp(argv[i], "wild") == 0) {
            printf("before\n");
            printf("seg=%04X\n", FP_SEG(&code));
        } else if (strcmp(argv[i], "mkfpwild") == 0) {
            printf("before\n");
            printf("p=%d\n", MK_FP(0xFFFF, 0x0010) != NULL);
        } else if (strcmp(argv[i], "badfree") == 0) {
            char far *p = (char far *)_fmalloc(64);
            printf("before\n");
            _ffree(p + 16);
        } else if (strncmp(argv[i], "exit=", 5) == 0) {
            printf("bye");
            exit(atoi(argv[i] + 5));
        } else if (strncmp(argv[i], "return=", 7) == 0) {
            code = atoi(argv[i] + 7);
        }
    }
    return code;
}
