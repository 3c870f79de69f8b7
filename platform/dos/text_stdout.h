// Standard output in DOS text mode: every line feed the program writes goes out as CR LF.
// What the C run time writes to standard output and standard error is console output of the
// machine: it is shown on the machine's screen too (see machine_screen.h). Standard output
// reaches the screen when the stream hands it on (at each line's end on a terminal, when its
// buffer fills, before a video or DOS output call, at exit), so the screen takes it in the order
// the terminal does.
#ifndef PLATFORM_DOS_TEXT_STDOUT_H
#define PLATFORM_DOS_TEXT_STDOUT_H

namespace dos {

// Replaces `stdout` with a stream that translates and writes to file descriptor 1, line
// buffered on a terminal and fully buffered otherwise. The C library flushes it at exit(), as it
// does every open stream. False (stdout unchanged) when the stream cannot be made.
bool useTextModeStdout();

// Replaces `stderr` with an unbuffered stream that writes to file descriptor 2 exactly the bytes
// it is given, as the host's stream did, and shows them on the screen with each line feed as
// CR LF, as a DOS C run time writes them. False (stderr unchanged) when the stream cannot be
// made.
bool useScreenStderr();

}  // namespace dos

#endif
