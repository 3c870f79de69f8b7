// A 64-bit ELF executable made for a test: a null section, a name table and a ".w16mod" section
// holding a small descriptor, with the sizes and counts its header declares set as the test
// wants, padded with a hole to fileSize bytes (it takes a few kilobytes on disk whatever its
// size).
#pragma once

#include <elf.h>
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
        Elf64_Shdr sh[3] = {};
        sh[0].sh_size = extendedCount;
        sh[1].sh_name = 1;
        sh[1].sh_type = SHT_STRTAB;
        sh[1].sh_offset = 256;
        sh[1].sh_size = namesSize ? namesSize : sizeof kNames;
        sh[1].sh_addralign = 1;
        sh[2].sh_name = 11;
        sh[2].sh_type = SHT_PROGBITS;
        sh[2].sh_offset = 4096;
        sh[2].sh_size = sectionSize;
        sh[2].sh_addralign = 1;
        Elf64_Ehdr eh = {};
        std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
        eh.e_ident[EI_CLASS] = ELFCLASS64;
        eh.e_ident[EI_DATA] = ELFDATA2LSB;
        eh.e_ident[EI_VERSION] = EV_CURRENT;
        eh.e_type = ET_EXEC;
        eh.e_shoff = sizeof eh;  // the section headers follow the file header
        eh.e_shentsize = sizeof(Elf64_Shdr);
        eh.e_shnum = shnum;
        eh.e_shstrndx = 1;
        std::string bytes(4096 + 16, '\0');
        std::memcpy(bytes.data(), &eh, sizeof eh);
        std::memcpy(bytes.data() + sizeof eh, sh, sizeof sh);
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

// The header of an executable of this machine with no program headers, and nothing after it:
// the host will not load it.
inline std::string elfWithoutProgramHeaders() {
    Elf64_Ehdr eh = {};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_EXEC;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof eh;
    eh.e_phentsize = sizeof(Elf64_Phdr);
    return std::string(reinterpret_cast<const char *>(&eh), sizeof eh);
}

}  // namespace w16_test
