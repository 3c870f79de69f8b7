/* SCRPAINT: a DOS program for the tests of the DOS machine's screen.
 *
 * Reads steps from standard input, one a line, and makes each one call, until a line "end" or
 * the input's end. Numbers are C's (0x1F, 24). TEXT may hold \n, \r, \t, \b, \a and \\.
 *   mode N                 INT 10h AH=00h AL=N
 *   up N ATTR T L B R      INT 10h AH=06h: scroll the window (T,L)-(B,R) up N rows
 *   down N ATTR T L B R    INT 10h AH=07h
 *   at ROW COL             INT 10h AH=02h
 *   cells C ATTR N         INT 10h AH=09h: N times the character C in ATTR
 *   chars C N              INT 10h AH=0Ah
 *   tty TEXT               INT 10h AH=0Eh for each character
 *   where                  INT 10h AH=03h, reported: "cursor=ROW,COL shape=XXXX"
 *   look                   INT 10h AH=08h, reported: "char=C attr=XX"
 *   mode?                  INT 10h AH=0Fh, reported: "mode=XX columns=N page=N"
 *   dos2 TEXT, dos6 TEXT   INT 21h AH=02h or 06h for each character
 *   dos9 TEXT              INT 21h AH=09h with TEXT and a '$' in a far heap block
 *   out TEXT, err TEXT     INT 21h AH=40h to handle 1 or 2, printed to standard error when AX
 *                          is not the length
 *   print TEXT             printf
 *   stderr TEXT            fputs to stderr
 * The reports are printed after the last step, a line each, so that they change nothing on the
 * screen that a later step reads. The keyboard's steps print what they read at once, a line
 * each, for whoever waits for it:
 *   key16, peek16          INT 16h AH=00h or 01h: "key=XXXX" (AX)
 *   char21 F               INT 21h AH=F (01h, 06h with DL=FFh, 07h, 08h): "char=XX" (AL)
 *   ready21                INT 21h AH=0Bh: "ready=XX" (AL)
 *   line21 N               INT 21h AH=0Ah with room for N characters and the CR: "line=TEXT" */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *unescape(char *text) {
    char *in = text, *out = text;

    while (*in != '\0') {
        if (*in != '\\' || in[1] == '\0') {
            *out++ = *in++;
            continue;
        }
        in++;
        switch (*in++) {
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'b': *out++ = '\b'; break;
        case 'a': *out++ = '\a'; break;
        default: *out++ = in[-1]; break;
        }
    }
    *out = '\0';
    return text;
}

static char reports[1024];

static void report(const char *text) {
    if (strlen(reports) + strlen(text) + 2 < sizeof reports) {
        strcat(reports, text);
        strcat(reports, "\n");
    }
}

static void video(union REGS *regs) {
    int86(0x10, regs, regs);
}

/* TEXT in conventional memory, followed by `end` when it is not 0. */
static char far *far_copy(const char *text, char end) {
    unsigned length = strlen(text);
    char far *block = (char far *)_fmalloc(length + 2);
    unsigned i;

    for (i = 0; i < length; i++) block[i] = text[i];
    block[length] = end;
    return block;
}

static void dos_write(unsigned handle, const char *text) {
    union REGS regs;
    struct SREGS sregs;
    unsigned length = strlen(text);
    char far *block = far_copy(text, 0);

    segread(&sregs);
    regs.h.ah = 0x40;
    regs.x.bx = handle;
    regs.x.cx = length;
    regs.x.dx = FP_OFF(block);
    sregs.ds = FP_SEG(block);
    int86x(0x21, &regs, &regs, &sregs);
    if (regs.x.ax != length || regs.x.cflag != 0)
        fprintf(stderr, "write to handle %u gave ax=%u cflag=%u\n", handle, regs.x.ax,
                regs.x.cflag);
    _ffree(block);
}

static void dos_string(const char *text) {
    union REGS regs;
    struct SREGS sregs;
    char far *block = far_copy(text, '$');

    segread(&sregs);
    regs.h.ah = 0x09;
    regs.x.dx = FP_OFF(block);
    sregs.ds = FP_SEG(block);
    int86x(0x21, &regs, &regs, &sregs);
    _ffree(block);
}

static void step(char *line) {
    union REGS regs;
    char word[16];
    char said[64];
    char c;
    int n = 0, a = 0, t = 0, l = 0, b = 0, r = 0, skip = 0;
    char *text;

    if (sscanf(line, "%15s %n", word, &skip) != 1) return;
    text = unescape(line + skip);
    memset(&regs, 0, sizeof regs);
    if (strcmp(word, "mode") == 0 && sscanf(text, "%i", &n) == 1) {
        regs.h.ah = 0x00;
        regs.h.al = (unsigned char)n;
        video(&regs);
    } else if ((strcmp(word, "up") == 0 || strcmp(word, "down") == 0) &&
               sscanf(text, "%i %i %i %i %i %i", &n, &a, &t, &l, &b, &r) == 6) {
        regs.h.ah = word[0] == 'u' ? 0x06 : 0x07;
        regs.h.al = (unsigned char)n;
        regs.h.bh = (unsigned char)a;
        regs.h.ch = (unsigned char)t;
        regs.h.cl = (unsigned char)l;
        regs.h.dh = (unsigned char)b;
        regs.h.dl = (unsigned char)r;
        video(&regs);
    } else if (strcmp(word, "at") == 0 && sscanf(text, "%i %i", &t, &l) == 2) {
        regs.h.ah = 0x02;
        regs.h.dh = (unsigned char)t;
        regs.h.dl = (unsigned char)l;
        video(&regs);
    } else if (strcmp(word, "cells") == 0 && sscanf(text, "%c %i %i", &c, &a, &n) == 3) {
        regs.h.ah = 0x09;
        regs.h.al = (unsigned char)c;
        regs.h.bl = (unsigned char)a;
        regs.x.cx = (unsigned short)n;
        video(&regs);
    } else if (strcmp(word, "chars") == 0 && sscanf(text, "%c %i", &c, &n) == 2) {
        regs.h.ah = 0x0A;
        regs.h.al = (unsigned char)c;
        regs.x.cx = (unsigned short)n;
        video(&regs);
    } else if (strcmp(word, "tty") == 0) {
        for (; *text != '\0'; text++) {
            regs.h.ah = 0x0E;
            regs.h.al = (unsigned char)*text;
            video(&regs);
        }
    } else if (strcmp(word, "where") == 0) {
        regs.h.ah = 0x03;
        video(&regs);
        sprintf(said, "cursor=%u,%u shape=%04X", regs.h.dh, regs.h.dl, regs.x.cx);
        report(said);
    } else if (strcmp(word, "look") == 0) {
        regs.h.ah = 0x08;
        video(&regs);
        sprintf(said, "char=%c attr=%02X", regs.h.al, regs.h.ah);
        report(said);
    } else if (strcmp(word, "mode?") == 0) {
        regs.h.ah = 0x0F;
        video(&regs);
        sprintf(said, "mode=%02X columns=%u page=%u", regs.h.al, regs.h.ah, regs.h.bh);
        report(said);
    } else if (strcmp(word, "dos2") == 0 || strcmp(word, "dos6") == 0) {
        for (; *text != '\0'; text++) {
            regs.h.ah = word[3] == '2' ? 0x02 : 0x06;
            regs.h.dl = (unsigned char)*text;
            int86(0x21, &regs, &regs);
        }
    } else if (strcmp(word, "dos9") == 0) {
        dos_string(text);
    } else if (strcmp(word, "out") == 0) {
        dos_write(1, text);
    } else if (strcmp(word, "err") == 0) {
        dos_write(2, text);
    } else if (strcmp(word, "key16") == 0 || strcmp(word, "peek16") == 0) {
        regs.h.ah = word[0] == 'k' ? 0x00 : 0x01;
        int86(0x16, &regs, &regs);
        printf("key=%04X\n", regs.x.ax);
        fflush(stdout);
    } else if (strcmp(word, "char21") == 0 && sscanf(text, "%i", &n) == 1) {
        regs.h.ah = (unsigned char)n;
        regs.h.dl = 0xFF;
        int86(0x21, &regs, &regs);
        printf("char=%02X\n", regs.h.al);
        fflush(stdout);
    } else if (strcmp(word, "ready21") == 0) {
        regs.h.ah = 0x0B;
        int86(0x21, &regs, &regs);
        printf("ready=%02X\n", regs.h.al);
        fflush(stdout);
    } else if (strcmp(word, "line21") == 0 && sscanf(text, "%i", &n) == 1) {
        struct SREGS sregs;
        unsigned char far *block = (unsigned char far *)_fmalloc(n + 3);
        int i;

        segread(&sregs);
        block[0] = (unsigned char)(n + 1);
        regs.h.ah = 0x0A;
        regs.x.dx = FP_OFF(block);
        sregs.ds = FP_SEG(block);
        int86x(0x21, &regs, &regs, &sregs);
        printf("\nline=");
        for (i = 0; i < block[1]; i++) putchar(block[2 + i]);
        printf("\n");
        fflush(stdout);
        _ffree(block);
    } else if (strcmp(word, "print") == 0) {
        printf("%s", text);
    } else if (strcmp(word, "stderr") == 0) {
        fputs(text, stderr);
    } else {
        fprintf(stderr, "unknown step: %s\n", line);
    }
}

int main(int argc, char *argv[]) {
    char line[512];

    (void)argc;
    (void)argv;

    /* One byte at a time, so that what follows "end" is left for whoever reads next. */
    setvbuf(stdin, NULL, _IONBF, 0);
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        if (strcmp(line, "end") == 0) break;
        step(line);
    }
    printf("%s", reports);
    return 0;
}
