// Reads arbitrary bytes as an executable, as WinExec reads a file it is asked to start: the
// bytes, followed by a hole whose length the input's first byte chooses (up to 1 TiB), so that
// the sizes a header declares can lie within the file without the file taking room. Whatever
// the file says, the reader answers within its limits, and what it returns is within the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "elf_file.h"
#include "module.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "elf_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int fd = memfd_create("elf_fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || size == 0) return 0;
    const uint64_t hole = size > 1 ? (uint64_t{1} << (data[0] % 41)) - 1 : 0;
    ++data;
    --size;
    check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
          "cannot write the input");
    check(ftruncate(fd, static_cast<off_t>(size + hole)) == 0, "cannot extend the input");
    const uint64_t fileSize = size + hole;

    for (std::string_view name : {w16::kModuleSection, std::string_view(".shstrtab")}) {
        std::string error;
        w16::ElfError kind = w16::ElfError::None;
        auto section = w16::readElfSection(path, name, &error, &kind, w16::kMaxDescriptorSize);
        if (section) {
            check(kind == w16::ElfError::None, "a section came with an error kind");
            check(section->size() <= w16::kMaxDescriptorSize, "a section passed the limit");
            check(section->size() <= fileSize, "a section larger than the file");
            if (name == w16::kModuleSection) w16::parseDescriptor(*section, &error);
        } else {
            check(kind != w16::ElfError::None, "no section and no reason");
            check(!error.empty(), "no section and no message");
        }
    }
    return 0;
}
