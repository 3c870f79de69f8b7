/* relaystb.cpp: the DOS part of a Windows executable.
 *
 * Run in a DOS box of Windows, it asks RELAYHUB to start the program that it belongs to: its own
 * full path and its arguments go to the clipboard as a launch request, and the reply is printed
 * unless it is "OK". Without the clipboard services it says that it needs Windows. Exit code 0
 * when a reply came back, else 1. */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dosclip.h"
#include "exchange.h"

static void ExitWithMessage(const char *text) {
    puts(text);
    exit(1);
}

/* The mark at the end of a Windows program's file, behind the offset of its new-style header,
 * and the first line of that header. */
#define TRAILER_MARK "W16D"
#define TRAILER_SIZE 8
#define HEADER_SIGNATURE "W16MOD 1\n"
#define HEADER_SIGNATURE_SIZE 9

/* Whether this program's own file carries a Windows part: it ends with the offset of a
 * new-style header and the mark, and the header is there. Run on its own, the stub is only a DOS
 * program: relaying its own path would have RELAYHUB start it again, and again. */
static int HasWindowsPart(const char *path) {
    FILE *f;
    unsigned char trailer[TRAILER_SIZE];
    char signature[HEADER_SIGNATURE_SIZE];
    long offset;
    int found = 0;

    f = fopen(path, "rb");
    if (!f) return 0;
    if (fseek(f, -(long)TRAILER_SIZE, SEEK_END) == 0 && fread(trailer, 1, TRAILER_SIZE, f) == TRAILER_SIZE &&
        memcmp(trailer + 4, TRAILER_MARK, 4) == 0) {
        offset = (long)trailer[0] | (long)trailer[1] << 8 | (long)trailer[2] << 16 |
                 (long)trailer[3] << 24;
        found = fseek(f, offset, SEEK_SET) == 0 &&
                fread(signature, 1, HEADER_SIGNATURE_SIZE, f) == HEADER_SIGNATURE_SIZE &&
                memcmp(signature, HEADER_SIGNATURE, HEADER_SIGNATURE_SIZE) == 0;
    }
    fclose(f);
    return found;
}

int main(int argc, char *argv[]) {
    unsigned short major, minor;
    char far *reply;
    unsigned long size;
    const char *message;

    if (!DosClipIdentify(&major, &minor))
        ExitWithMessage(DosInEnhancedWindows() ? RELAY_NO_ROOM
                                               : "This program requires Microsoft Windows.");
    if (!HasWindowsPart(argv[0])) ExitWithMessage("This program requires Microsoft Windows.");

    /* Argument 0 is the path of the Windows executable that this stub belongs to. */
    switch (RelayExchange(0, argc, argv, &reply, &size, &message)) {
        case RELAY_NO_REPLY:
            return 1;
        case RELAY_FAILED:
            ExitWithMessage(message);
    }
    RelayPrintReply(reply, size);
    _ffree(reply);
    return 0;
}
