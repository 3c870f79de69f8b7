/*
 * Puts custom streams in place of stdout and stderr, whose write hooks feed both the machine's
 * screen and the descriptor. Each hook translates through a small stack buffer, emptied whenever
 * it is nearly full, and shows bytes on the screen before writing them out.
 */
#include "text_stdout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "machine_screen.h"
#include "write_file.h"

namespace dos {
namespace {

// Standard output's bytes, to the screen and to the descriptor.
bool writeOut(const char *data, std::size_t size) {
    showOnScreen(STDOUT_FILENO, std::string_view(data, size));
    return common::writeAll(STDOUT_FILENO, std::string_view(data, size));
}

ssize_t writeTranslated(void *, const char *data, std::size_t size) {
    char out[4096];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Room for two bytes is kept because a line feed grows into CR LF.
        if (used + 2 > sizeof out) {
            if (!writeOut(out, used)) return -1;
            used = 0;
        }
        if (data[i] == '\n') out[used++] = '\r';
        out[used++] = data[i];
    }
    if (!writeOut(out, used)) return -1;
    // The count is of the bytes taken in, not of the longer translated output, since stdio
    // compares it with what it handed over.
    return static_cast<ssize_t>(size);
}

ssize_t writeStderr(void *, const char *data, std::size_t size) {
    char shown[256];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof shown) {
            showOnScreen(STDERR_FILENO, std::string_view(shown, used));
            used = 0;
        }
        // The screen's line feed only moves down, so it needs the CR; the descriptor gets the
        // untranslated data below.
        if (data[i] == '\n') shown[used++] = '\r';
        shown[used++] = data[i];
    }
    showOnScreen(STDERR_FILENO, std::string_view(shown, used));
    const bool written = common::writeAll(STDERR_FILENO, std::string_view(data, size));
    return written ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

bool useTextModeStdout() {
    cookie_io_functions_t functions{};
    functions.write = writeTranslated;
    FILE *stream = ::fopencookie(nullptr, "w", functions);
    if (stream == nullptr) return false;
    // A cookie stream has no descriptor of its own, so the terminal test is made on descriptor 1
    // here.
    std::setvbuf(stream, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = stream;
    return true;
}

bool useScreenStderr() {
    cookie_io_functions_t functions{};
    functions.write = writeStderr;
    FILE *stream = ::fopencookie(nullptr, "w", functions);
    if (stream == nullptr) return false;
    std::setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
    return true;
}

}  // namespace dos
