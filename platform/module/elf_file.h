// Reading the host's executables: a named section of an ELF file (WinExec looks for a module
// descriptor in ".w16mod"), and the addresses of the running program's own functions (a Windows
// program's exports are found by name, as Windows finds them in the entry table).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace w16 {

// Why readElfSection found no section.
enum class ElfError {
    None,       // the section was found
    NoSection,  // an ELF file without that section
    NotElf,     // the file is not an ELF file
    Malformed,  // an ELF file that is truncated, inconsistent or of a kind not read here
    Io,         // the file could not be opened or read
};

// The most that readElfSection reads of one section unless told otherwise.
inline constexpr uint64_t kMaxElfSection = uint64_t{64} << 20;

// The contents of the section named `section` of the ELF file at `path` (empty for a section
// that occupies no file space). Reads only the file header, the section headers, their names and
// the section itself. Every size and offset the file declares is checked against the file's
// size and the reader's own limits before anything is allocated or read: a section larger than
// `maxSize` bytes, more section headers than an executable has, or a name table beyond the
// limits is Malformed. On failure returns nullopt, says what failed in *error and, when `kind`
// is given, why in *kind.
std::optional<std::string> readElfSection(const std::string &path, std::string_view section,
                                          std::string *error, ElfError *kind = nullptr,
                                          uint64_t maxSize = kMaxElfSection);

// The run-time address of the global function of the running executable named exactly `name`:
// an extern "C" function `name`, or a C++ function in the global namespace with that name (its
// mangled name is _Z<length><name> followed by the parameter types). nullopt when there is none,
// or when the name is ambiguous (C++ overloads), or when the executable has no symbol table (it
// was stripped); *error, when given, then says which. The executable's symbol table (.symtab of
// /proc/self/exe) is read once, on the first call.
std::optional<uintptr_t> findFunction(std::string_view name, std::string *error = nullptr);

}  // namespace w16
