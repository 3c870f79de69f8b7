/* launch.h: the launch request and its reply, as they pass over the clipboard between the DOS
 * clients (RELAYCMD, RELAYSTB) and RELAYHUB. Both sides build with this header. */
#ifndef PROTOCOL_LAUNCH_H
#define PROTOCOL_LAUNCH_H

#include <stdint.h>

/* The two private clipboard formats, the first two of the private range; neither is
 * registered by name. */
#define CF_LAUNCH_REQUEST 512
#define CF_LAUNCH_REPLY 513

/* Both sides hold the request and the reply in buffers of this size: at most 255 characters
 * and the terminating zero. */
#define LAUNCH_REQUEST_SIZE 256
#define LAUNCH_REPLY_SIZE 256

/* A DOS client marks its request as its own: behind the text's terminating zero it puts
 * LAUNCH_TAG_MARK and its virtual machine's id in four hexadecimal digits. A hub reads the text
 * up to the zero and never sees the mark; a client reads a reply only beside its own mark. */
#define LAUNCH_TAG_MARK "VM"
#define LAUNCH_TAG_LENGTH 6 /* the mark and the digits, without a terminator */
#define LAUNCH_TAGGED_SIZE (LAUNCH_REQUEST_SIZE + LAUNCH_TAG_LENGTH)

/* The quit request: a text that equals one of these exactly. */
#define LAUNCH_QUIT_TEXT "/Q"
#define LAUNCH_QUIT_TEXT_LOWER "/q"

/* The launch result that stands for a served quit request. */
#define LAUNCH_RESULT_QUIT 64

/* Reply texts: "OK" for a successful start, else the prefix followed by a row's text. */
#define LAUNCH_REPLY_OK "OK"
#define LAUNCH_REPLY_PREFIX "RELAYHUB reports - "

#define LAUNCH_RESULT_TEXT_SIZE 140
#define LAUNCH_RESULT_ROWS 15

struct LaunchResultRow {
    int16_t code;
    char text[LAUNCH_RESULT_TEXT_SIZE]; /* zero-terminated, zero-padded */
};

extern const struct LaunchResultRow LaunchResultTable[LAUNCH_RESULT_ROWS];

/* What LaunchReplyChoice decides. */
#define LAUNCH_REPLY_NONE 0   /* no reply is written */
#define LAUNCH_REPLY_IS_OK 1  /* the reply is LAUNCH_REPLY_OK */
#define LAUNCH_REPLY_REPORT 2 /* the reply is LAUNCH_REPLY_PREFIX and *rowText */

/* Chooses the reply for a launch result (taken as unsigned 16-bit): an error code (0 to 31)
 * or the quit (64) is reported with the text of its row of LaunchResultTable, or gets no
 * reply when it has no row; any other result is a successful start. *rowText is set only for
 * LAUNCH_REPLY_REPORT; rowText may be null. */
int LaunchReplyChoice(uint16_t result, const char **rowText);

/* Makes request (LAUNCH_REQUEST_SIZE bytes) the words first to count - 1 joined by single
 * blanks. Appending stops at 255 characters, so the request never runs past its buffer.
 * Returns the length of the request. */
int LaunchRequestJoin(char *request, int first, int count, char **words);

/* RELAYHUB turns the mark of a request that it has taken into LAUNCH_TAKEN_MARK (the digits
 * stay) before it starts it, and back once it knows that it writes no reply and started
 * nothing it has not told of: a client that finds its request taken and no reply beside it
 * knows that its program may have started, one that finds it as it put it knows that nothing
 * was started for it. */
#define LAUNCH_TAKEN_MARK "TK"

/* Where a DOS client's mark stands in request data of size bytes, the offset of its first
 * character just behind the text's terminating zero (a mark taken or not), or -1 when the data
 * carry none, as a request that another program put. */
long LaunchRequestMarkAt(const char *data, unsigned long size);

/* Marks the request data taken, or no longer taken; data without a mark stay as they are. */
void LaunchRequestSetTaken(char *data, unsigned long size, int taken);

/* Writes the mark of virtual machine vmId (LAUNCH_TAG_LENGTH characters and a terminating
 * zero) to tag. */
void LaunchRequestTag(char *tag, unsigned vmId);

#endif
