/* relaycmd.cpp: RELAYCMD [/Q] [progname] [args] [...]
 *
 * Puts its arguments on the Windows clipboard as a launch request for RELAYHUB, reads the reply
 * back and prints it unless it is "OK". Exit code 0 when a reply came back, else 1. */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dosclip.h"
#include "launch.h"

#define COPYRIGHT "Copyright (c) 2026 RelayHub Developers"

static void ExitWithMessage(const char *text) {
    puts(text);
    exit(1);
}

/* Empties and closes the clipboard and ends: the request could not be sent or the reply not
 * read. */
static void ExitWithClipboardEmptied(const char *text) {
    DosClipEmpty();
    DosClipClose();
    ExitWithMessage(text);
}

static void Usage(void) {
    puts("RELAYCMD runs Windows applications from the DOS box, through RelayHub.");
    puts(" ");
    puts("RELAYCMD command format:");
    puts(" ");
    puts("  RELAYCMD [/Q] [progname] [args] [...]");
    puts(" ");
    puts("where:");
    puts(" ");
    puts("  /Q       quits the Windows Relay program (RelayHub)");
    puts("  progname is the program you's like to run");
    ExitWithMessage("  args     are the program arguments");
}

/* The length of the reply text: up to its first zero byte, within the fetched size. */
static unsigned long ReplyLength(const char far *reply, unsigned long size) {
    unsigned long length = 0;

    while (length < size && reply[length]) length++;
    return length;
}

int main(int argc, char *argv[]) {
    unsigned short major, minor;
    char far *request;
    char far *reply;
    unsigned long size, length;

    printf("RELAYCMD v2.0 %s\n", COPYRIGHT);
    puts(" ");

    if (!DosClipIdentify(&major, &minor))
        ExitWithMessage("Windows must be runnning to relay program");

    if (argc < 2) Usage();

    DosClipOpen();
    DosClipEmpty();

    request = (char far *)_fmalloc(LAUNCH_REQUEST_SIZE);
    if (!request) ExitWithClipboardEmptied("Not enough memory for the request");
    LaunchRequestJoin(request, 1, argc, argv);

    DosClipSetText(CF_LAUNCH_REQUEST, request);
    _ffree(request);
    /* RELAYHUB answers while the viewers are notified, and that happens inside this close. */
    DosClipClose();

    DosClipOpen();
    size = DosClipDataSize(CF_LAUNCH_REPLY);
    if (size == 0) {
        DosClipEmpty();
        DosClipClose();
        return 1;
    }

    reply = DosClipGetData(CF_LAUNCH_REPLY);
    if (!reply) ExitWithClipboardEmptied("The reply could not be read");

    /* Another program may have put data of the reply's format there: read no further than
     * what was fetched. */
    length = ReplyLength(reply, size);
    if (!(length == 2 && memcmp(reply, LAUNCH_REPLY_OK, 2) == 0))
        printf("%.*s\n", (int)length, reply);
    _ffree(reply);

    DosClipEmpty();
    DosClipClose();
    return 0;
}
