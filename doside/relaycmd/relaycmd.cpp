/* relaycmd.cpp: RELAYCMD [/Q] [progname] [args] [...]
 *
 * Puts its arguments on the Windows clipboard as a launch request for RELAYHUB, reads the reply
 * back and prints it unless it is "OK". Exit code 0 when a reply came back, else 1. */
#include <dos.h>
#include <stdio.h>
#include <stdlib.h>

#include "dosclip.h"
#include "exchange.h"

#define COPYRIGHT "Copyright (c) 2026 RelayHub Developers"

static void ExitWithMessage(const char *text) {
    puts(text);
    exit(1);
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

int main(int argc, char *argv[]) {
    unsigned short major, minor;
    char far *reply;
    unsigned long size;
    const char *message;

    printf("RELAYCMD v2.0 %s\n", COPYRIGHT);
    puts(" ");

    if (!DosClipIdentify(&major, &minor))
        ExitWithMessage(DosInEnhancedWindows() ? RELAY_NO_ROOM
                                               : "Windows must be runnning to relay program");

    if (argc < 2) Usage();

    switch (RelayExchange(1, argc, argv, &reply, &size, &message)) {
        case RELAY_NO_REPLY:
            return 1;
        case RELAY_FAILED:
            ExitWithMessage(message);
    }
    RelayPrintReply(reply, size);
    _ffree(reply);
    return 0;
}
