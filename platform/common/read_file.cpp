/*
 * Reads a file in blocks of up to 8192 bytes until read gives 0, so an empty file gives an empty
 * string and not nullopt.
 */
#include "read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "unique_fd.h"

namespace common {

std::optional<std::string> readFile(const std::string &path, std::string *error, int *errorNumber) {
    auto fail = [&](const char *what) -> std::optional<std::string> {
        // Saved first, since building the message may itself change errno.
        int err = errno;
        if (error) *error = std::string(what) + " " + path + ": " + std::strerror(err);
        if (errorNumber) *errorNumber = err;
        return std::nullopt;
    };
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return fail("cannot open");
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0) return text;
        if (n < 0) {
            // A signal came before any byte was read, so the same read is tried again.
            if (errno == EINTR) continue;
            return fail("cannot read");
        }
        text.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace common
