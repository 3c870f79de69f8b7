#include "machine_screen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "read_file.h"
#include "unique_fd.h"

namespace dos {
namespace {

constexpr char kMagic[8] = "DOSSCRN";

// Which open file the machine's console is: output to the same file is output to the screen.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    std::uint8_t known;
};

// A DOS_SCREEN file, byte for byte.
struct ScreenFile {
    char magic[8];
    FileIdentity console;
    ScreenState state;
};
static_assert(std::is_trivially_copyable_v<ScreenFile>);

FileIdentity identityOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return FileIdentity{0, 0, 0};
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        1};
}

// The mapped screen file named by `path`, made blank with this process's standard output as the
// console when it is new; nullptr, with the reason in *error, when it cannot be had.
ScreenFile *mapScreenFile(const char *path, std::string *error) {
    const std::string name = path;
    common::UniqueFd fd(::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) {
        *error = "cannot open " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    // Two programs that start at once make the file only once. The lock is let go on every
    // way out: the mapping keeps the open file, and with it the lock, for the process's life.
    while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::flock(fd, LOCK_UN); }
    } unlock{fd.get()};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        *error = "cannot read " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    const bool fresh = st.st_size == 0;
    if (!fresh && static_cast<std::size_t>(st.st_size) != sizeof(ScreenFile)) {
        *error = name + " is not a DOS screen: " + std::to_string(st.st_size) +
                 " bytes, a screen has " + std::to_string(sizeof(ScreenFile)) + " bytes";
        return nullptr;
    }
    // Backed on disk before it is mapped, so that no write to the screen can fault.
    if (fresh) {
        if (const int e = ::posix_fallocate(fd.get(), 0, sizeof(ScreenFile)); e != 0) {
            *error = "cannot make " + name + ": " + std::strerror(e);
            return nullptr;
        }
    }
    void *p = ::mmap(nullptr, sizeof(ScreenFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (p == MAP_FAILED) {
        *error = "cannot map " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    auto *file = static_cast<ScreenFile *>(p);
    if (fresh) {
        file->console = identityOf(STDOUT_FILENO);
        TextScreen(file->state).clear();
        std::memcpy(file->magic, kMagic, sizeof kMagic);
    } else if (std::memcmp(file->magic, kMagic, sizeof kMagic) != 0) {
        ::munmap(p, sizeof(ScreenFile));
        *error = name + " is not a DOS screen: it does not begin with " + kMagic;
        return nullptr;
    }
    return file;
}

// The machine's screen for the life of the process. Trivially destructible on purpose: the C
// library flushes standard output after static objects are gone, and that output still reaches
// the screen. The mapping stays until the process ends.
struct Machine {
    ScreenState own;
    FileIdentity ownConsole;
    ScreenFile *file;
    TextScreen screen;

    Machine() : own{}, ownConsole{}, file(nullptr), screen(own) {
        if (const char *path = std::getenv("DOS_SCREEN"); path != nullptr && *path != '\0') {
            std::string error;
            file = mapScreenFile(path, &error);
            // Straight to the descriptor: standard error's stream shows on this very screen.
            if (file == nullptr) ::dprintf(STDERR_FILENO, "DOS_SCREEN: %s\n", error.c_str());
        }
        if (file != nullptr) {
            screen = TextScreen(file->state);
            return;
        }
        ownConsole = identityOf(STDOUT_FILENO);
        screen.clear();
    }
    const FileIdentity &console() const { return file != nullptr ? file->console : ownConsole; }
};
static_assert(std::is_trivially_destructible_v<Machine>);

Machine &machine() {
    static Machine m;
    return m;
}

ScreenWatcher watcher = nullptr;

}  // namespace

void watchScreen(ScreenWatcher w) {
    watcher = w;
}

void screenChanged() {
    if (watcher != nullptr) watcher();
}

TextScreen &machineScreen() {
    return machine().screen;
}

ScreenText machineScreenText() {
    return machineScreen().text();
}

bool isConsole(int fd) {
    if (fd == STDERR_FILENO) return true;
    const FileIdentity &console = machine().console();
    const FileIdentity target = identityOf(fd);
    return console.known && target.known && target.device == console.device &&
           target.inode == console.inode;
}

void showOnScreen(int fd, std::string_view bytes) {
    if (!isConsole(fd) || bytes.empty()) return;
    machineScreen().write(bytes);
    screenChanged();
}

std::optional<ScreenState> readScreenFile(const std::string &path, std::string *error) {
    std::optional<std::string> bytes = common::readFile(path, error);
    if (!bytes) return std::nullopt;
    ScreenFile file;
    if (bytes->size() != sizeof file) {
        *error = path + " is not a DOS screen: " + std::to_string(bytes->size()) +
                 " bytes, a screen has " + std::to_string(sizeof file) + " bytes";
        return std::nullopt;
    }
    std::memcpy(&file, bytes->data(), sizeof file);
    if (std::memcmp(file.magic, kMagic, sizeof kMagic) != 0) {
        *error = path + " is not a DOS screen: it does not begin with " + kMagic;
        return std::nullopt;
    }
    return file.state;
}

}  // namespace dos
