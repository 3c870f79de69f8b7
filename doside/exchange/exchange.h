/* exchange.h: one launch exchange with RELAYHUB over the clipboard, made so that several DOS
 * boxes may relay at the same time: a client waits while another client's exchange is on the
 * clipboard, and reads a reply only beside its own request. */
#ifndef DOSIDE_EXCHANGE_H
#define DOSIDE_EXCHANGE_H

#include <dos.h>

/* What RelayExchange gives. */
#define RELAY_REPLIED 0  /* *reply holds the reply, *replySize bytes; the caller releases it */
#define RELAY_NO_REPLY 1 /* the request was on the clipboard and no reply came */
#define RELAY_FAILED 2   /* no exchange: *message says why, in one line */

/* What a DOS client says when the clipboard services are absent although Windows runs in 386
 * enhanced mode: Windows did not take this DOS box as one of its machines. */
#define RELAY_NO_ROOM "Windows has no room for another DOS machine: the request was not sent"

/* Sends words first to count - 1, joined by single blanks, as a launch request, and reads the
 * reply that RELAYHUB puts beside it. The clipboard services must be present. */
int RelayExchange(int first, int count, char **words, char far **reply,
                  unsigned long *replySize, const char **message);

/* Writes the reply as one line unless it is exactly "OK". */
void RelayPrintReply(const char far *reply, unsigned long replySize);

#endif
