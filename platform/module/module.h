// Module descriptors: what the module definition (.def) of a Windows program says about it.
//
// The build compiles a program's .def (tools/defc) into a descriptor kept in the ELF section
// ".w16mod" of the executable, as a Windows executable carries its new-style header. WinExec reads
// it to know that a file is a Windows program and which Windows it asks for; the program library
// reads its own to know its module name and its exports.
//
// The descriptor is text, one "KEY=value" a line, after the line "W16MOD 1":
//
//     W16MOD 1
//     NAME=RELAYHUB
//     DESCRIPTION=RelayHub for Windows 3.0
//     EXETYPE=WINDOWS
//     VERSION=3.0
//     STUB=RELAYSTB.EXE
//     DATA=MULTIPLE
//     HEAPSIZE=512
//     STACKSIZE=8192
//     EXPORT=RelayHubWndProc
//
// Keys a reader does not know are skipped, so that a later version 1 writer may add some; a
// descriptor of another version is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w16 {

// The ELF section that holds a program's descriptor.
inline constexpr std::string_view kModuleSection = ".w16mod";
inline constexpr int kDescriptorVersion = 1;
// The largest descriptor a reader takes: a few lines and the export names of one program.
inline constexpr uint64_t kMaxDescriptorSize = 64 * 1024;

// Where a DOS program finds its own file's Windows part, as a DOS stub finds the new-style
// header through the old one: the build (w16stamp) appends to a Windows program's file a copy of
// its descriptor and then the trailer, the copy's offset from the start of the file (32 bits,
// little-endian) and the four bytes of kTrailerMark. A file that does not end with them has no
// Windows part.
inline constexpr std::string_view kTrailerMark = "W16D";
inline constexpr size_t kTrailerSize = 4 + kTrailerMark.size();

struct ModuleDescriptor {
    std::string name;         // the module name, upper case as the linker makes it
    std::string description;  // DESCRIPTION's text
    std::string exeType;      // "WINDOWS"
    std::string stub;         // STUB's file name as written, "" when there is none
    std::string data;         // NONE, SINGLE or MULTIPLE (instance data)
    uint16_t versionMajor = 3, versionMinor = 0;  // the Windows version the program asks for
    uint32_t heapSize = 0, stackSize = 0;
    std::vector<std::string> exports;  // export names, spelled as in the .def

    bool operator==(const ModuleDescriptor &) const = default;
};

// The descriptor as stored in the executable (the text above).
std::string formatDescriptor(const ModuleDescriptor &descriptor);

// Reads a stored descriptor. Trailing NUL bytes (the string's terminator, section padding) are
// ignored. On failure returns nullopt and says why in *error.
std::optional<ModuleDescriptor> parseDescriptor(std::string_view bytes, std::string *error);

// Reads a module definition file. Keywords are case-insensitive; ';' starts a comment. On failure
// returns nullopt and *error is "FILE:LINE: what is wrong" ("line LINE: ..." without a file name).
std::optional<ModuleDescriptor> parseDefFile(std::string_view text, std::string *error,
                                             std::string_view fileName = {});

}  // namespace w16

// Defined in every Windows program by the source that defc generates from its .def: the
// descriptor's bytes (without a terminator) and their number. Absent from other executables.
extern "C" const char w16_module_descriptor[] __attribute__((weak));
extern "C" const unsigned int w16_module_descriptor_size __attribute__((weak));
