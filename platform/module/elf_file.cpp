/*
 * Decodes ELF files with positioned reads and answers two questions: what a named section holds,
 * and where a function of the running program lies in memory. Both go from an open File through
 * readSections, which turns 32-bit or 64-bit headers into one list of Section, to readSectionData
 * for the bytes of the chosen section. Offsets and sizes from the file are compared with its
 * length before they are used to read. Failures of the section readers pass through Failure, which
 * stores the message and the kind and yields nullopt. The function table is built once and
 * afterwards only searched.
 */
#include "elf_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <exception>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "unique_fd.h"

namespace w16 {

namespace {

// Headers and symbols are copied from the file straight into the <elf.h> structures with no byte
// swapping, so the host's byte order has to be the file's.
static_assert(std::endian::native == std::endian::little, "the ELF reader reads little-endian");
// FunctionTable copies its symbols as Elf64_Sym without looking at the file's class.
static_assert(sizeof(void *) == 8, "the running executable is read as a 64-bit ELF file");

// Symbol kinds that can be a program's exported function.
bool isDefinedFunction(const Elf64_Sym &sym) {
    // st_info packs the binding in its high four bits and the type in its low four: 0x12 is a
    // global (1) function (2). Local symbols are left out, so static functions of one name in
    // several sources don't make that name ambiguous.
    int bind = ELF64_ST_BIND(sym.st_info);
    return ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_shndx != SHN_UNDEF &&
           (bind == STB_GLOBAL || bind == STB_WEAK);
}

// An open file that is read at given offsets.
class File {
  public:
    static std::optional<File> open(const std::string &path, std::string *error) {
        common::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) {
            *error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        struct stat st;
        // Asked of the open descriptor rather than the path, so that type and size belong to the
        // very file that is read, even if the path is replaced meanwhile.
        if (fstat(fd.get(), &st) != 0) {
            *error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        // A directory can also be opened read-only, and a device has no meaningful st_size; the
        // range checks below all rest on a real file length.
        if (!S_ISREG(st.st_mode)) {
            *error = path + ": not a regular file";
            return std::nullopt;
        }
        File file(std::move(fd), path);
        file.size_ = static_cast<uint64_t>(st.st_size);
        return file;
    }

    // open() needs the move to hand the File out in an optional. Declaring it also rules out
    // copies, so one File owns the descriptor.
    File(File &&) noexcept = default;
    File &operator=(File &&) = delete;

    uint64_t size() const { return size_; }
    const std::string &path() const { return path_; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file. What is
    // allocated is bounded by the file's size, not by what was asked.
    std::optional<std::string> read(uint64_t offset, uint64_t count, std::string *error) const {
        // In a file of 100 bytes, 64 bytes at offset 90 become 10, and at offset 100 become 0. The
        // offset is compared first so that the subtraction cannot wrap.
        count = offset >= size_ ? 0 : std::min(count, size_ - offset);
        std::string out(count, '\0');
        size_t done = 0;
        // pread may deliver less than asked, so the loop goes on from what has arrived. It doesn't
        // use the file position, which lets reads come in any order.
        while (done < count) {
            ssize_t n = ::pread(fd_.get(), out.data() + done, count - done,
                                static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *error = path_ + ": read at offset " + std::to_string(offset + done) + ": " +
                         std::strerror(errno);
                return std::nullopt;
            }
            // The file ended before the size noted at opening, as when it was shortened since; the
            // result is then cut to what was read and is not an error.
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        out.resize(done);
        return out;
    }

  private:
    File(common::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    common::UniqueFd fd_;
    std::string path_;
    uint64_t size_ = 0;
};

// A section header with the fields of both ELF classes widened to 64 bits. Offset and size are as
// the file declares them, unchecked until readSectionData. For a symbol table, link is the index
// of its string table.
struct Section {
    std::string name;
    uint32_t type = 0;
    uint64_t offset = 0, size = 0;
    uint32_t link = 0;
};

// Limits of what the reader takes from a file, beyond the file's own size: an executable has a
// few dozen sections, a name table of a few kilobytes.
constexpr uint64_t kMaxSections = 65536;
constexpr uint64_t kMaxNames = uint64_t{16} << 20;

// Where a reader reports what failed and why; converts to any empty result.
struct Failure {
    // Both pointers are written without a test, so they must not be null and must outlive the
    // Failure; readElfSection substitutes locals for those its caller left out.
    std::string *error;
    ElfError *kind;
    // `what` may be *error itself, as in the calls that add ElfError::Io to a message File has
    // already written; the self-assignment leaves the text as it is.
    std::nullopt_t operator()(ElfError why, const std::string &what) const {
        *error = what;
        *kind = why;
        return std::nullopt;
    }
};

// The first `count` section headers, at offset shoff.
template <class Shdr>
std::optional<std::vector<Shdr>> readSectionHeaders(const File &file, uint64_t shoff,
                                                    uint64_t count, const std::string &bad,
                                                    Failure fail) {
    // The count can be a 64-bit value from the file. With this limit 64-byte headers take at most
    // 4 MiB.
    if (count > kMaxSections) {
        return fail(ElfError::Malformed, bad + std::to_string(count) +
                                             " section headers, more than " +
                                             std::to_string(kMaxSections));
    }
    // Dividing the space left avoids a product that could overflow. With 1000 bytes in the file
    // and shoff 800, 200 / 64 allows three 64-bit headers.
    if (shoff > file.size() || count > (file.size() - shoff) / sizeof(Shdr)) {
        return fail(ElfError::Malformed, bad + std::to_string(count) +
                                             " section headers at offset " + std::to_string(shoff) +
                                             " pass the end of the file");
    }
    auto bytes = file.read(shoff, count * sizeof(Shdr), fail.error);
    if (!bytes) return fail(ElfError::Io, *fail.error);
    // The headers start zeroed and only the bytes actually read are copied, so a short read leaves
    // the last ones zero rather than undefined.
    std::vector<Shdr> headers(count);
    // A count of 0 leaves the vector without storage: nothing is copied (to no pointer).
    if (count) std::memcpy(headers.data(), bytes->data(), bytes->size());
    return headers;
}

// The section name table that namesHeader describes.
template <class Shdr>
std::optional<std::string> readNameTable(const Shdr &namesHeader, const File &file,
                                         const std::string &bad, Failure fail) {
    // The offset is tested first; only then is the subtraction sure not to wrap. Adding offset and
    // size instead could overflow and pass.
    if (namesHeader.sh_offset > file.size() ||
        namesHeader.sh_size > file.size() - namesHeader.sh_offset) {
        return fail(ElfError::Malformed, bad + "section name table passes the end of the file");
    }
    if (namesHeader.sh_size > kMaxNames) {
        return fail(ElfError::Malformed, bad + "a section name table of " +
                                             std::to_string(namesHeader.sh_size) + " bytes");
    }
    auto names = file.read(namesHeader.sh_offset, namesHeader.sh_size, fail.error);
    if (!names) return fail(ElfError::Io, *fail.error);
    return names;
}

// Ehdr and Shdr must be of the same ELF class. The field names are alike in both, so one body
// serves for the two layouts.
template <class Ehdr, class Shdr>
std::optional<std::vector<Section>> readSectionsOf(const File &file, const std::string &head,
                                                   Failure fail) {
    const std::string bad = file.path() + ": malformed ELF file: ";
    // The caller read up to the size of a 64-bit header, 64 bytes; a 32-bit one needs only 52, so
    // the test is against the class in hand.
    if (head.size() < sizeof(Ehdr)) return fail(ElfError::Malformed, bad + "truncated header");
    Ehdr eh;
    std::memcpy(&eh, head.data(), sizeof eh);
    if (eh.e_shoff == 0) return std::vector<Section>();  // no section headers at all
    // The headers are read as an array of Shdr, so any other entry size would put every header
    // after the first at the wrong place.
    if (eh.e_shentsize != sizeof(Shdr)) {
        return fail(ElfError::Malformed,
                    bad + "section header size " + std::to_string(eh.e_shentsize));
    }
    auto readHeaders = [&](uint64_t count) {
        return readSectionHeaders<Shdr>(file, eh.e_shoff, count, bad, fail);
    };
    // Many sections: the count and the name table's index live in the first section header.
    uint64_t count = eh.e_shnum;
    uint64_t namesIndex = eh.e_shstrndx;
    // e_shnum has 16 bits and section numbers from 0xff00 are reserved. A file with 65300 sections
    // stores 0 there and 65300 in the first header's sh_size; a name table index too large is
    // stored as SHN_XINDEX, with the real one in sh_link.
    if (count == 0 || namesIndex == SHN_XINDEX) {
        auto first = readHeaders(1);
        if (!first) return std::nullopt;
        if (count == 0) count = (*first)[0].sh_size;
        if (namesIndex == SHN_XINDEX) namesIndex = (*first)[0].sh_link;
    }
    auto headers = readHeaders(count);
    if (!headers) return std::nullopt;
    // This also stops a count that is still 0, for which no index is in range, before the headers
    // are indexed.
    if (namesIndex >= count) {
        return fail(ElfError::Malformed, bad + "section name table index " +
                                             std::to_string(namesIndex) + " out of range");
    }
    auto names = readNameTable((*headers)[namesIndex], file, bad, fail);
    if (!names) return std::nullopt;

    std::vector<Section> sections;
    sections.reserve(count);
    for (const Shdr &sh : *headers) {
        Section s;
        // In the 7-byte table "\0.text\0", sh_name 1 gives ".text". An offset of 7 or more leaves
        // the name empty without failing the file. A last name lacking its NUL ends at the
        // string's own terminator.
        if (sh.sh_name < names->size()) s.name = names->c_str() + sh.sh_name;
        s.type = sh.sh_type;
        s.offset = sh.sh_offset;
        s.size = sh.sh_size;
        s.link = sh.sh_link;
        sections.push_back(std::move(s));
    }
    return sections;
}

std::optional<std::vector<Section>> readSections(const File &file, Failure fail) {
    auto head = file.read(0, sizeof(Elf64_Ehdr), fail.error);
    if (!head) return fail(ElfError::Io, *fail.error);
    // The length is tested first, so an empty or very short file is NotElf rather than Malformed.
    if (head->size() < SELFMAG || std::memcmp(head->data(), ELFMAG, SELFMAG) != 0) {
        return fail(ElfError::NotElf, file.path() + ": not an ELF file");
    }
    const std::string bad = file.path() + ": malformed ELF file: ";
    // The identification bytes must all be there before EI_DATA and EI_CLASS are indexed. They are
    // laid out alike in both classes, so the class can be read before a header structure is
    // chosen.
    if (head->size() < EI_NIDENT)
        return fail(ElfError::Malformed, bad + "truncated header");
    if ((*head)[EI_DATA] != ELFDATA2LSB) {
        return fail(ElfError::Malformed, file.path() + ": not a little-endian ELF file");
    }
    switch ((*head)[EI_CLASS]) {
        case ELFCLASS64:
            return readSectionsOf<Elf64_Ehdr, Elf64_Shdr>(file, *head, fail);
        case ELFCLASS32:
            return readSectionsOf<Elf32_Ehdr, Elf32_Shdr>(file, *head, fail);
        default:
            return fail(
                ElfError::Malformed,
                bad + "class " + std::to_string(static_cast<int>((*head)[EI_CLASS])));
    }
}

std::optional<std::string> readSectionData(const File &file, const Section &s, uint64_t maxSize,
                                           Failure fail) {
    // Such a section (.bss) declares a size but has no bytes in the file, so its range must not be
    // checked against the file's length.
    if (s.type == SHT_NOBITS) return std::string();
    if (s.offset > file.size() || s.size > file.size() - s.offset) {
        return fail(ElfError::Malformed, file.path() + ": malformed ELF file: section " + s.name +
                                             " passes the end of the file");
    }
    // A section of exactly maxSize bytes is still taken.
    if (s.size > maxSize) {
        return fail(ElfError::Malformed, file.path() + ": malformed ELF file: section " + s.name +
                                             " of " + std::to_string(s.size) +
                                             " bytes, more than " + std::to_string(maxSize));
    }
    auto data = file.read(s.offset, s.size, fail.error);
    if (!data) return fail(ElfError::Io, *fail.error);
    return data;
}

}  // namespace
}  // namespace w16

// A function whose address in memory and in the symbol table give the load bias.
extern "C" void w16_elf_anchor() {}

namespace w16 {
namespace {

// The running executable's global functions by the name a .def file would give them.
class FunctionTable {
  public:
    // Every early return leaves loaded_ false and the reason in error_, which find() then reports.
    // The kind is needed only to satisfy Failure.
    FunctionTable() {
        ElfError kind = ElfError::None;
        Failure fail{&error_, &kind};
        auto file = File::open("/proc/self/exe", &error_);
        if (!file) return;
        auto sections = readSections(*file, fail);
        if (!sections) return;
        const Section *symtab = nullptr;
        for (const Section &s : *sections) {
            if (s.type == SHT_SYMTAB) symtab = &s;
        }
        // The link is checked here because it indexes the section list below, to find the symbols'
        // names.
        if (!symtab || symtab->link >= sections->size()) {
            error_ = "the executable has no symbol table (was it stripped?)";
            return;
        }
        // The program's own file: its tables are as large as the file makes them.
        auto symbols = readSectionData(*file, *symtab, file->size(), fail);
        auto strings = symbols ? readSectionData(*file, (*sections)[symtab->link],
                                                 file->size(), fail)
                               : std::nullopt;
        if (!strings) return;
        // Rounds down, so an incomplete entry at the end is ignored: 100 bytes hold four symbols
        // of 24.
        size_t count = symbols->size() / sizeof(Elf64_Sym);
        std::optional<uint64_t> anchor;
        for (size_t i = 0; i < count; ++i) {
            Elf64_Sym sym;
            // Copied out because the string's bytes need not be aligned for an Elf64_Sym.
            std::memcpy(&sym, symbols->data() + i * sizeof sym, sizeof sym);
            if (!isDefinedFunction(sym) || sym.st_name >= strings->size()) continue;
            std::string_view symbol = strings->c_str() + sym.st_name;
            if (symbol == kAnchor) anchor = sym.st_value;
            std::string_view key = plainName(symbol);
            if (key.empty()) continue;
            auto [it, inserted] = functions_.emplace(std::string(key), sym.st_value);
            // f(int) at 0x1000 and f(long) at 0x1200 share the key "f", which becomes kAmbiguous
            // and stays so if a third appears. Symbols at the same address are aliases of one
            // function and keep it.
            if (!inserted && it->second != sym.st_value) it->second = kAmbiguous;
        }
        if (!anchor) {
            error_ = "the executable's symbol table has no " + std::string(kAnchor);
            return;
        }
        // Where the program was loaded (0 unless it is position-independent): the distance
        // from a function's address in the file to its address in memory.
        const uintptr_t bias = reinterpret_cast<uintptr_t>(&w16_elf_anchor) - *anchor;
        // With the anchor at 0x1130 in the file and 0x555555555130 in memory the bias is
        // 0x555555554000, so a function at 0x1200 is at 0x555555555200. Ambiguous names are
        // skipped, since adding the bias would make their mark look like an address.
        for (auto &[name, address] : functions_) {
            if (address != kAmbiguous) address += bias;
        }
        loaded_ = true;
    }

    std::optional<uintptr_t> find(std::string_view name, std::string *error) const {
        auto fail = [&](const std::string &what) -> std::optional<uintptr_t> {
            if (error) *error = what;
            return std::nullopt;
        };
        if (!loaded_) return fail("cannot read the executable's functions: " + error_);
        auto it = functions_.find(std::string(name));
        if (it == functions_.end()) {
            return fail("the executable has no function " + std::string(name));
        }
        if (it->second == kAmbiguous) {
            return fail("the executable has several functions " + std::string(name));
        }
        return it->second;
    }

  private:
    static constexpr uintptr_t kAmbiguous = 0;
    static constexpr std::string_view kAnchor = "w16_elf_anchor";

    // The name in the global namespace that a symbol is the function of: an unmangled symbol is
    // its own name; _Z<length><name><parameters> is <name>. Anything else (members, namespaces,
    // templates, special names) has none.
    static std::string_view plainName(std::string_view symbol) {
        if (!symbol.starts_with("_Z")) return symbol;
        size_t i = 2, length = 0;
        // The bound on length keeps a long run of digits from overflowing it.
        while (i < symbol.size() && symbol[i] >= '0' && symbol[i] <= '9' && length < 100000) {
            length = length * 10 + static_cast<size_t>(symbol[i++] - '0');
        }
        // _Z7WndProcjj gives i = 3, length = 7 and the name WndProc. _ZN1A1fEv has no digit after
        // _Z and is refused. At least one character must follow the name, which also makes rest[0]
        // valid.
        if (i == 2 || length == 0 || symbol.size() - i <= length) return {};
        std::string_view rest = symbol.substr(i + length);
        if (rest[0] == 'I') return {};  // a template's instance
        return symbol.substr(i, length);
    }

    // Holds addresses as in the file while the constructor reads symbols, and addresses in memory
    // once loaded_ is set.
    std::unordered_map<std::string, uintptr_t> functions_;
    std::string error_;
    bool loaded_ = false;
};

}  // namespace

std::optional<std::string> readElfSection(const std::string &path, std::string_view section,
                                          std::string *error, ElfError *kind, uint64_t maxSize) {
    std::string ignoredError;
    ElfError ignoredKind;
    Failure fail{error ? error : &ignoredError, kind ? kind : &ignoredKind};
    *fail.kind = ElfError::None;
    try {
        auto file = File::open(path, fail.error);
        if (!file) return fail(ElfError::Io, *fail.error);
        auto sections = readSections(*file, fail);
        if (!sections) return std::nullopt;
        for (const Section &s : *sections) {
            // The first section of that name decides, even if reading it fails.
            if (s.name == section) return readSectionData(*file, s, maxSize, fail);
        }
        return fail(ElfError::NoSection, path + ": no section " + std::string(section));
    } catch (const std::exception &e) {
        // Within the limits above, but more than this process has room for.
        return fail(ElfError::Io, path + ": cannot be read: " + e.what());
    }
}

std::optional<uintptr_t> findFunction(std::string_view name, std::string *error) {
    // Built on the first call, with initialization that C++ makes safe between threads. A failure
    // to load is kept as well: later calls report it again without another try.
    static const FunctionTable table;
    return table.find(name, error);
}

}  // namespace w16
