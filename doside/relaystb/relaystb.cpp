/* relaystb.cpp: the DOS part of a Windows executable.
 *
 * Run in a DOS box of Windows, it asks RELAYHUB to start the program that it belongs to: its own
 * full path and its arguments go to the clipboard as a launch request, and the reply is printed
 * unless it is "OK". Without the clipboard services it says that it needs Windows. Exit code 0
 * when a reply came back, else 1. */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>

#include "dosclip.h"
#include "exchange.h"

static void ExitWithMessage(const char *text) {
    puts(text);
    exit(1);
}

int main(int argc, char *argv[]) {
    unsigned short major, minor;
    char far *reply;
    unsigned long size;
    const char *message;

    if (!DosClipIdentify(&major, &minor))
        ExitWithMessage("This program requires Microsoft Windows.");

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
