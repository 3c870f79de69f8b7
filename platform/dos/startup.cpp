#include "startup.h"

#include <dos.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdtail.h"
#include "conventional_memory.h"
#include "dos_files.h"
#include "machine_screen.h"
#include "own_path.h"
#include "text_stdout.h"
#include "winoldap.h"

extern char **environ;

namespace dos {
namespace {

// The raw tail a DOS prompt handed to this very process, if any. The variable is removed either
// way, so that programs this one starts do not take it for theirs.
std::optional<std::string> tailFromPrompt() {
    const char *value = std::getenv("DOS_CMDTAIL");
    if (value == nullptr) return std::nullopt;
    std::optional<std::string> tail;
    const std::string_view text(value);
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        long pid = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + colon, pid);
        if (error == std::errc() && end == text.data() + colon && pid == ::getpid()) {
            tail = std::string(text.substr(colon + 1));
        }
    }
    ::unsetenv("DOS_CMDTAIL");
    return tail;
}

std::optional<std::string> commandTail(int argc, char **argv, std::string *error) {
    if (std::optional<std::string> raw = tailFromPrompt()) {
        if (raw->size() > kMaxTailLength) {
            *error = "command line too long: " + std::to_string(raw->size()) +
                     " characters, DOS allows " + std::to_string(kMaxTailLength);
            return std::nullopt;
        }
        if (raw->find('\r') != std::string::npos) {
            *error = "command line holds a carriage return, which ends a DOS command line";
            return std::nullopt;
        }
        return raw;
    }
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return buildTail(words, error);
}

// The running executable's full path; for a Windows program's DOS stub, the Windows program's.
std::string executablePath(const char *argv0) {
    if (const std::string &own = common::ownExecutablePath(); !own.empty()) return own;
    char path[PATH_MAX];
    if (argv0 != nullptr && ::realpath(argv0, path) != nullptr) return path;
    return argv0 != nullptr ? argv0 : "";
}

// The program's path as DOS records it: in a session, the DOS path the session gives it (on
// its drives, or on the system's drive for a program on none); on plain DOS its host path.
std::string ownPath(const char *argv0) {
    if (auto dos = dos::programPath()) return *dos;
    return executablePath(argv0);
}

void putWord(std::uint32_t linear, std::uint16_t value) {
    unsigned char *p = memoryAt(linear, 2);
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void writePsp(const std::string &tail) {
    const std::uint32_t psp = linearAddress(kPspSegment, 0);
    unsigned char *p = memoryAt(psp, 0x100);
    p[0] = 0xCD;  // INT 20h, where a program that returns to offset 0 ends
    p[1] = 0x20;
    putWord(psp + kPspTopOfMemory, kTopSegment);
    putWord(psp + kPspEnvironment, kEnvironmentSegment);
    p[kPspTail] = static_cast<unsigned char>(tail.size());
    std::memcpy(p + kPspTail + 1, tail.data(), tail.size());
    p[kPspTail + 1 + tail.size()] = '\r';
}

// The environment block as DOS 3.0 builds it. Strings that do not fit DOS's 32 KiB are left out
// of the block (the program's getenv still sees them) and the user is told.
void writeEnvironment(const std::string &path) {
    unsigned char *block = memoryAt(linearAddress(kEnvironmentSegment, 0), kEnvironmentSize);
    const std::size_t reserved = 1 + 2 + path.size() + 1;  // empty string, 0001h, path
    std::size_t used = 0;
    std::size_t left = 0;
    const char *firstLeft = nullptr;
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::size_t size = std::strlen(*entry) + 1;
        if (left > 0 || size == 1 || used + size + reserved > kEnvironmentSize) {
            if (size > 1 && left++ == 0) firstLeft = *entry;
            continue;
        }
        std::memcpy(block + used, *entry, size);
        used += size;
    }
    block[used++] = '\0';
    block[used++] = 0x01;
    block[used++] = 0x00;
    std::memcpy(block + used, path.c_str(), path.size() + 1);
    if (left > 0) {
        const int nameLength = static_cast<int>(std::strcspn(firstLeft, "="));
        std::fprintf(stderr, "environment larger than DOS's %zu bytes: %.*s", kEnvironmentSize,
                     nameLength, firstLeft);
        if (left > 1) std::fprintf(stderr, " and %zu more", left - 1);
        std::fprintf(stderr, " left out of the environment block\n");
    }
}

// The program's path as a DOS C run time finds it: behind the environment's strings.
const char *pathFromEnvironment() {
    const unsigned char *p = memoryAt(linearAddress(kEnvironmentSegment, 0), kEnvironmentSize);
    while (*p != '\0') p += std::strlen(reinterpret_cast<const char *>(p)) + 1;
    return reinterpret_cast<const char *>(p + 3);
}

// argv lives where a DOS C run time keeps it, in the program's data segment: its strings are
// in conventional memory, and nothing of it is freed before the process ends.
constexpr std::size_t kMaxArguments = kMaxTailLength / 2 + 2;  // words need a blank between
std::array<char *, kMaxArguments + 1> argumentPointers;

char **buildArgv(const std::vector<std::string> &words, int *argc) {
    std::uint32_t next = linearAddress(kDataSegment, 0);
    auto store = [&next](std::string_view text) {
        auto *p = reinterpret_cast<char *>(memoryAt(next, text.size() + 1));
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '\0';
        next += static_cast<std::uint32_t>(text.size() + 1);
        return p;
    };
    std::size_t n = 0;
    argumentPointers[n++] = store(pathFromEnvironment());
    for (const std::string &word : words) {
        if (n == kMaxArguments) break;
        argumentPointers[n++] = store(word);
    }
    argumentPointers[n] = nullptr;
    *argc = static_cast<int>(n);
    return argumentPointers.data();
}

}  // namespace
}  // namespace dos

int dos_run(int argc, char **argv) {
    std::string error;
    const std::optional<std::string> tail = dos::commandTail(argc, argv, &error);
    if (!tail) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    dos::writePsp(*tail);
    dos::useTextModeStdout();
    dos::useScreenStderr();
    // The session first: a box of the machine's own names the screen that it and the programs
    // it starts share. The screen is taken then, before the program can redirect anything, so
    // that a new screen file records the machine's console. The session's drives, which the
    // program's path is on, come with the join too.
    dos_join_session();
    dos::machineScreen();
    dos::writeEnvironment(dos::ownPath(argc > 0 ? argv[0] : nullptr));
    int programArgc = 0;
    char **programArgv = dos::buildArgv(splitTail(*tail), &programArgc);
    return dos_program_main(programArgc, programArgv);
}
