// Standard output in DOS text mode: every line feed the program writes goes out as CR LF.
#ifndef PLATFORM_DOS_TEXT_STDOUT_H
#define PLATFORM_DOS_TEXT_STDOUT_H

namespace dos {

// Replaces `stdout` with a stream that translates and writes to file descriptor 1, line
// buffered on a terminal and fully buffered otherwise. The C library flushes it at exit(), as it
// does every open stream. False (stdout unchanged) when the stream cannot be made.
bool useTextModeStdout();

}  // namespace dos

#endif
