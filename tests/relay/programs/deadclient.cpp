/* DEADCLIENT: a DOS client of the relay tests that is killed in the middle of its exchange.
 *
 *   deadclient STEP WORDS
 *
 * It makes the exchange as RELAYCMD does, its request WORDS marked with its machine's id, and
 * kills itself at STEP:
 *   open    with the clipboard open, before it emptied it
 *   set     with its request set and the clipboard still open
 *   close   after the close that RELAYHUB served, before it read the reply
 *   reopen  with the clipboard open again, before it read the reply */
#include <dos.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "dosclip.h"
#include "launch.h"

static const char *szStep;

static void KilledAt(const char *step) {
    if (strcmp(szStep, step) == 0) raise(SIGKILL);
}

int main(int argc, char **argv) {
    char far *request;
    char tag[LAUNCH_TAG_LENGTH + 1];
    int length;

    if (argc < 3) return 2;
    szStep = argv[1];
    request = (char far *)_fmalloc(LAUNCH_TAGGED_SIZE);
    length = LaunchRequestJoin(request, 2, argc, argv);
    LaunchRequestTag(tag, DosGetVmId());
    memcpy(request + length + 1, tag, LAUNCH_TAG_LENGTH);

    if (!DosClipOpen()) return 3;
    KilledAt("open");
    DosClipEmpty();
    DosClipSetData(CF_LAUNCH_REQUEST, request, length + 1 + LAUNCH_TAG_LENGTH);
    KilledAt("set");
    DosClipClose();
    KilledAt("close");
    if (!DosClipOpen()) return 3;
    KilledAt("reopen");
    return 4;
}
