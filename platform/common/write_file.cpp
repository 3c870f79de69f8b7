/*
 * Replaces a file by filling a temporary one in the same directory and renaming it over the
 * target, so a reader opening the path finds the old text or the new, not a half-written mix. The
 * temporary names have a fixed shape, which isTemporaryName checks from both ends.
 */
#include "write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace common {

namespace {
constexpr size_t kUnique = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

bool isTemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    // The length check comes first, as the index would wrap below zero on a short name. For
    // "a.txt.Ab12Cd", 12 characters, the dot is expected at index 5.
    if (name.size() < 1 + 1 + kUnique || name[name.size() - kUnique - 1] != '.') return false;
    for (char c : name.substr(name.size() - kUnique))
        if (!isLetterOrDigit(c)) return false;
    return true;
}

UniqueFd createTemporary(const std::string &dir, const std::string &base, mode_t mode,
                         std::string *path) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = dir + "/" + std::string(kTemporaryPrefix) + base + ".";
        for (size_t i = 0; i < kUnique; ++i) name += kLetters[random() % kLetters.size()];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = std::move(name);
            return UniqueFd(fd);
        }
        // Only a name already taken is worth another try; other errors would come back with a new
        // name.
        if (errno != EEXIST) return UniqueFd();
    }
    return UniqueFd();  // errno is EEXIST
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeFileWhole(const std::string &path, std::string_view bytes) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary;
    UniqueFd fd = createTemporary(dir, base, 0666, &temporary);
    if (!fd) return false;
    bool written = writeAll(fd.get(), bytes);
    // Closed before the rename, so that a write error reported late still leaves the old file in
    // place.
    if (fd.close() != 0) written = false;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The removal can change errno, and the caller needs the first failure's.
        int err = errno;
        std::remove(temporary.c_str());
        errno = err;
        return false;
    }
    return true;
}

}  // namespace common
