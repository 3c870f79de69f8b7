/* exchange.cpp: the launch exchange, as both DOS clients make it.
 *
 * The clipboard itself shows how far an exchange has come: a request with no reply beside it
 * waits for RELAYHUB, which answers inside the close that put it there; a request with a reply
 * beside it waits for its client to read and empty it. A client puts its request only on a
 * clipboard that holds no request, so it never empties another client's exchange, and it marks
 * its request with its virtual machine's id, so that it takes only the reply beside its own. An
 * exchange that stays the same while a client looks at it again and again, for long enough by
 * the clock, has nobody left to finish it (its client was ended in the middle) and is emptied.
 * Between two looks the client releases its time slice, so that the others get on. RELAYHUB
 * marks a request that it has taken (launch.h): a client that finds its own taken and no reply
 * beside it says that its program may have started. */
#include "exchange.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dosclip.h"
#include "launch.h"

/* How long a client waits, counted in looks, each after a released time slice. */
#define OPEN_TRIES 2000    /* opens refused in a row: another program holds the clipboard */
#define WAIT_LOOKS 200000L /* looks at other clients' exchanges in all */

/* An exchange of another client is taken for abandoned after this many looks in a row at it,
 * or after fewer but for this long by the clock: clients that wait side by side take turns at
 * looking, so that their looks come the slower the more of them wait, and the first to count
 * them all would find an exchange out late. While a Windows task runs on, RELAYHUB at work on
 * a request, each call waits up to a second for it and a client looks again only once it is
 * done (below), so that such an exchange gathers the time but hardly a look. */
#define ABANDONED_LOOKS 1000
#define ABANDONED_SOME_LOOKS 20
#define ABANDONED_TICKS 9 /* half a second */

/* A call that took this many ticks or more waited for a Windows task that ran on. While calls
 * do, a client gives the clipboard back at once after opening it, at most this many times, and
 * releases its time slice again, at most this many times in a row. */
#define BUSY_TICKS 4
#define BUSY_RELEASES 60

/* What a look finds on the clipboard. */
#define CLIP_FREE 0   /* no launch request */
#define CLIP_OWN 1    /* a request with this machine's mark */
#define CLIP_OTHERS 2 /* another client's exchange */

static char szTag[LAUNCH_TAG_LENGTH + 1];

/* The other exchange last seen: its request's first bytes, its sizes, how often in a row. */
static char Seen[LAUNCH_TAGGED_SIZE];
static unsigned long SeenSize, SeenReplySize;
static int SeenLooks;
static unsigned long SeenSince; /* the tick count at the first of those looks */

/* Ticks since the count read then, across the count's daily start. */
static unsigned long TicksSince(unsigned long then) {
    unsigned long now = DosGetTicks();

    return now >= then ? now - then : now + DOS_TICKS_PER_DAY - then;
}

/* Whether the exchange looked at over and over is taken for abandoned. */
static int SeenAbandoned(void) {
    return SeenLooks >= ABANDONED_LOOKS ||
           (SeenLooks >= ABANDONED_SOME_LOOKS && TicksSince(SeenSince) >= ABANDONED_TICKS);
}

/* Whether this machine's own request, last looked at, was marked taken by RELAYHUB. */
static int OwnTaken;

/* Whether the request data is a text followed by this machine's mark, taken or not. */
static int IsOwnRequest(const char far *data, unsigned long size) {
    long at = LaunchRequestMarkAt(data, size);

    if (at < 0 || memcmp(data + at + 2, szTag + 2, LAUNCH_TAG_LENGTH - 2) != 0) return 0;
    OwnTaken = memcmp(data + at, LAUNCH_TAKEN_MARK, 2) == 0;
    return 1;
}

/* Looks at the open clipboard. */
static int LookAtClipboard(void) {
    unsigned long size, replySize, keep;
    char far *data;

    size = DosClipDataSize(CF_LAUNCH_REQUEST);
    if (size == 0) return CLIP_FREE;
    data = DosClipGetData(CF_LAUNCH_REQUEST);
    if (data && IsOwnRequest(data, size)) {
        _ffree(data);
        return CLIP_OWN;
    }

    replySize = DosClipDataSize(CF_LAUNCH_REPLY);
    keep = size < sizeof Seen ? size : sizeof Seen;
    if (size == SeenSize && replySize == SeenReplySize &&
        (!data || memcmp(Seen, data, (size_t)keep) == 0)) {
        SeenLooks++;
    } else {
        SeenSize = size;
        SeenReplySize = replySize;
        if (data) memcpy(Seen, data, (size_t)keep);
        SeenLooks = 1;
        SeenSince = DosGetTicks();
    }
    if (data) _ffree(data);
    return CLIP_OTHERS;
}

/* Opens the clipboard, trying again while another program holds it. */
static int OpenClipboardWaiting(void) {
    int refused;

    for (refused = 0; refused < OPEN_TRIES; refused++) {
        if (DosClipOpen()) return 1;
        DosReleaseTimeSlice();
    }
    return 0;
}

/* Releases the time slice, and again while a release comes back late: it waited for a Windows
 * task that runs on and on, maybe RELAYHUB at work on a request (or stopped in the middle of
 * one), whose open must not find the clipboard held by a client that only looks. */
static void ReleaseWhileWindowsRuns(void) {
    unsigned long before;
    int releases;

    for (releases = 0; releases < BUSY_RELEASES; releases++) {
        before = DosGetTicks();
        DosReleaseTimeSlice();
        if (TicksSince(before) < BUSY_TICKS) return;
    }
}

/* Puts the request (size bytes: text, zero, mark) on the clipboard once no other exchange is
 * there. The close returns when RELAYHUB has served it. */
static int SendRequest(const char far *request, unsigned size, const char **message) {
    long looks;
    unsigned long before;
    int late = 0;

    SeenSize = SeenReplySize = 0;
    SeenLooks = 0;
    for (looks = 0;; looks++) {
        before = DosGetTicks();
        if (!OpenClipboardWaiting()) {
            *message = "The clipboard is in use by another program: the request was not sent";
            return 0;
        }
        /* An open that waited long for a Windows task may have come between RELAYHUB and the
         * request that it is serving: the clipboard goes back at once, and the client looks
         * once Windows has settled. */
        if (TicksSince(before) >= BUSY_TICKS && late < BUSY_RELEASES) {
            late++;
            DosClipClose();
            ReleaseWhileWindowsRuns();
            continue;
        }
        /* A request of this machine is left over from a program that ended before its end. */
        if (LookAtClipboard() != CLIP_OTHERS || SeenAbandoned()) break;
        DosClipClose();
        if (looks >= WAIT_LOOKS) {
            *message = "The clipboard stayed busy with other requests: the request was not sent";
            return 0;
        }
        ReleaseWhileWindowsRuns();
    }

    if (!DosClipEmpty() || !DosClipSetData(CF_LAUNCH_REQUEST, request, size)) {
        DosClipClose();
        *message = "The request could not be put on the clipboard";
        return 0;
    }
    /* RELAYHUB answers while the viewers are notified, and that happens inside this close. */
    if (!DosClipClose()) {
        *message = "The clipboard could not be closed: the request was not sent";
        return 0;
    }
    return 1;
}

/* Reads the reply beside this client's request, and empties the clipboard after it. */
static int ReadReply(char far **reply, unsigned long *replySize, const char **message) {
    unsigned long size;

    if (!OpenClipboardWaiting()) {
        *message = "The clipboard is in use by another program: the reply could not be read";
        return RELAY_FAILED;
    }
    if (LookAtClipboard() != CLIP_OWN) {
        /* What is there now belongs to somebody else: it is not ours to empty. */
        DosClipClose();
        *message = "The request was taken off the clipboard before its reply could be read";
        return RELAY_FAILED;
    }

    size = DosClipDataSize(CF_LAUNCH_REPLY);
    if (size == 0) {
        DosClipEmpty();
        DosClipClose();
        if (OwnTaken) {
            /* RELAYHUB took it and did not come back to write the reply. */
            *message = "RELAYHUB took the request and wrote no reply: the program may have started";
            return RELAY_FAILED;
        }
        return RELAY_NO_REPLY;
    }
    *reply = DosClipGetData(CF_LAUNCH_REPLY);
    DosClipEmpty();
    DosClipClose();
    if (!*reply) {
        *message = "The reply could not be read";
        return RELAY_FAILED;
    }
    *replySize = size;
    return RELAY_REPLIED;
}

int RelayExchange(int first, int count, char **words, char far **reply,
                  unsigned long *replySize, const char **message) {
    char far *request;
    int length, sent, result;

    LaunchRequestTag(szTag, DosGetVmId());
    request = (char far *)_fmalloc(LAUNCH_TAGGED_SIZE);
    if (!request) {
        *message = "Not enough memory for the request";
        return RELAY_FAILED;
    }
    length = LaunchRequestJoin(request, first, count, words);
    memcpy(request + length + 1, szTag, LAUNCH_TAG_LENGTH);
    sent = SendRequest(request, (unsigned)(length + 1 + LAUNCH_TAG_LENGTH), message);
    _ffree(request);
    result = sent ? ReadReply(reply, replySize, message) : RELAY_FAILED;
    /* Done with the clipboard: the next DOS box goes now, not once this program has ended,
     * which on a busy machine may be the rest of a time slice later for every client in a
     * queue of them. */
    DosReleaseTimeSlice();
    return result;
}

void RelayPrintReply(const char far *reply, unsigned long replySize) {
    unsigned long length = 0;

    /* Another program may have put data of the reply's format there: read no further than
     * what was fetched. */
    while (length < replySize && reply[length]) length++;
    if (!(length == 2 && memcmp(reply, LAUNCH_REPLY_OK, 2) == 0))
        printf("%.*s\n", (int)length, reply);
}
