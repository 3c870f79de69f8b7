/*
 * Puts a custom stdio stream in the place of stdout. Its write callback expands each LF to CR LF
 * in a local buffer and passes that to descriptor 1, carrying on after short or interrupted
 * writes.
 */
#include "text_stdout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dos {
namespace {

bool writeAll(const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t writeTranslated(void *, const char *data, std::size_t size) {
    char out[4096];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // One input byte can become two, so room for a pair is made before each byte: 4096 line
        // feeds go out as two full buffers.
        if (used + 2 > sizeof out) {
            if (!writeAll(out, used)) return -1;
            used = 0;
        }
        if (data[i] == '\n') out[used++] = '\r';
        out[used++] = data[i];
    }
    if (!writeAll(out, used)) return -1;
    return static_cast<ssize_t>(size);
}

}  // namespace

bool useTextModeStdout() {
    cookie_io_functions_t functions{};
    functions.write = writeTranslated;
    FILE *stream = ::fopencookie(nullptr, "w", functions);
    if (stream == nullptr) return false;
    std::setvbuf(stream, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = stream;
    return true;
}

}  // namespace dos
