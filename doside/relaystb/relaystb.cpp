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
#include "launch.h"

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

    if (!DosClipIdentify(&major, &minor))
        ExitWithMessage("This program requires Microsoft Windows.");

    DosClipOpen();
    DosClipEmpty();

    request = (char far *)_fmalloc(LAUNCH_REQUEST_SIZE);
    if (!request) ExitWithClipboardEmptied("Not enough memory for the request");
    /* Argument 0 is the path of the Windows executable that this stub belongs to. */
    LaunchRequestJoin(request, 0, argc, argv);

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
