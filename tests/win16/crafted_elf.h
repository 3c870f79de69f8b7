// A 64-bit ELF executable made for a test: a null section, a name table and a ".w16mod" section
// holding a small descriptor, with the sizes and counts its header declares set as the test
// wants, padded with a hole to fileSize bytes (it takes a few kilobytes on disk whatever its
// size).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace w16_test {

struct CraftedElf {
    uint64_t sectionSize = 16, namesSize = 0, fileSize = 8192;
    uint16_t shnum = 3;
    uint64_t extendedCount = 0;  // with shnum 0: the count in the first section header

    // Writes the file (mode 0755); false when it cannot.
    bool write(const std::string &path) const {
        static const char kNames[] = "\0.shstrtab\0.w16mod";
        struct Shdr {
            uint32_t name, type;
            uint64_t flags, addr, offset, size;
            uint32_t link, info;
            uint64_t addralign, entsize;
        } sh[3] = {};
        sh[0].size = extendedCount;
        sh[1] = {1, 3, 0, 0, 256, namesSize ? namesSize : sizeof kNames, 0, 0, 1, 0};
        sh[2] = {11, 1, 0, 0, 4096, sectionSize, 0, 0, 1, 0};
        std::string bytes(4096 + 16, '\0');
        const char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
        std::memcpy(bytes.data(), ident, sizeof ident);
        auto put = [&](size_t at, auto v) { std::memcpy(bytes.data() + at, &v, sizeof v); };
        put(16, uint16_t{2});  // an executable
        put(40, uint64_t{64});  // where the section headers are
        put(58, uint16_t{64});  // their size
        put(60, shnum);
        put(62, uint16_t{1});   // the name table's index
        std::memcpy(bytes.data() + 64, sh, sizeof sh);
        std::memcpy(bytes.data() + 256, kNames, sizeof kNames);
        std::memcpy(bytes.data() + 4096, "W16MOD 1\nNAME=X\n", 16);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        if (fd < 0) return false;
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(fileSize)) == 0;
        ::close(fd);
        return ok;
    }
};

}  // namespace w16_test
