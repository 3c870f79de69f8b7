// w16stamp: gives a Windows program's file the mark by which a DOS program finds its Windows part.
//
//     w16stamp PROGRAM
//
// A DOS stub tells a Windows executable from a plain DOS program by reading its own file: in
// Windows the old header points to the new-style one. Here the new-style header is the module
// descriptor in the section ".w16mod", which a DOS program cannot find in an ELF file; so the
// file gets, at its end, a copy of the descriptor followed by the trailer of module.h (the copy's
// offset and the mark). A file that has the trailer already is left as it is.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "elf_file.h"
#include "module.h"

namespace {

bool hasTrailer(const std::string &path, std::uintmax_t size) {
    if (size < w16::kTrailerSize) return false;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - w16::kTrailerMark.size()));
    std::string mark(w16::kTrailerMark.size(), '\0');
    return in.read(mark.data(), static_cast<std::streamsize>(mark.size())) &&
           mark == w16::kTrailerMark;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: w16stamp PROGRAM\n");
        return 2;
    }
    const std::string path = argv[1];
    std::string error;
    auto descriptor = w16::readElfSection(path, w16::kModuleSection, &error);
    if (!descriptor) {
        std::fprintf(stderr, "w16stamp: %s\n", error.c_str());
        return 1;
    }
    while (!descriptor->empty() && descriptor->back() == '\0') descriptor->pop_back();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        std::fprintf(stderr, "w16stamp: %s: %s\n", path.c_str(), ec.message().c_str());
        return 1;
    }
    if (hasTrailer(path, size)) return 0;
    if (size > 0xFFFFFFFFu) {
        std::fprintf(stderr, "w16stamp: %s is too large for a 32-bit offset\n", path.c_str());
        return 1;
    }
    std::string trailer = *descriptor;
    const auto offset = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) trailer += static_cast<char>((offset >> (8 * i)) & 0xFF);
    trailer += w16::kTrailerMark;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out.write(trailer.data(), static_cast<std::streamsize>(trailer.size())) || !out.flush()) {
        std::fprintf(stderr, "w16stamp: cannot append to %s\n", path.c_str());
        return 1;
    }
    return 0;
}
