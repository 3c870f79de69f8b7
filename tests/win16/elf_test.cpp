// The executable reader: sections of ELF files, and the running program's functions by name.
#include "elf_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "crafted_elf.h"
#include "module.h"
#include "resources.h"
#include "temp_dir.h"

// Functions the tests look up, as a program's exports are: global, by their plain names.
extern "C" int FOO() {
    return 1;
}
// This one has C++ linkage, so its symbol is the mangled _Z6FOOBARi, while FOO keeps its plain
// name. Both are looked up by the name in the source, and since this name begins with the other, a
// lookup that stopped at a prefix would confuse the two.
int FOOBAR(int x) {
    return x + 2;
}
// Two functions share this plain name, so a lookup by name alone has no single answer and must
// refuse rather than pick one.
int Overloaded(int x) {
    return x;
}
int Overloaded(double x) {
    return static_cast<int>(x);
}
namespace inner {
int Nested(int x) {
    return x;
}
}  // namespace inner
struct Holder {
    static int Member(int x) { return x; }
};
// A compiler may emit nothing for an inline member that is not used. Taking its address puts the
// function into the executable, so that refusing "Member" tests the lookup and not the absence of
// the function.
int (*volatile keepMember)(int) = &Holder::Member;

namespace {

using w16::ElfError;

const std::string kSelf = "/proc/self/exe";

std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string writeFile(const testing_support::TempDir &dir, const std::string &name,
                      const std::string &bytes) {
    // The stream is a temporary: it is flushed and closed at the end of its statement, so the
    // bytes are in the file before the path is handed to a reader.
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ElfSection, ReadsTheDescriptorDefcPutInThisExecutable) {
    std::string error;
    // Starts as a failure, so the None expected below shows that a successful read sets it.
    ElfError kind = ElfError::Io;
    auto section = w16::readElfSection(kSelf, w16::kModuleSection, &error, &kind);
    ASSERT_TRUE(section) << error;
    EXPECT_EQ(kind, ElfError::None);
    auto d = w16::parseDescriptor(*section, &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->name, "W16TEST");
    EXPECT_EQ(d->description, "Executable tests, it's \"quoted\"");
    EXPECT_EQ(d->exeType, "WINDOWS");
    EXPECT_EQ(d->versionMajor, 3);
    EXPECT_EQ(d->versionMinor, 0);
    EXPECT_EQ(d->stub, "WINSTUB.EXE");
    EXPECT_EQ(d->data, "MULTIPLE");
    EXPECT_EQ(d->heapSize, 1024u);
    EXPECT_EQ(d->stackSize, 8192u);
    EXPECT_EQ(d->exports, (std::vector<std::string>{"FOO", "FOOBAR"}));

    // The program reads the same descriptor from memory.
    ASSERT_NE(&w16_module_descriptor_size, nullptr);
    EXPECT_EQ(std::string(w16_module_descriptor, w16_module_descriptor_size),
              w16::formatDescriptor(*d));
}

TEST(ElfSection, ResourcesInTheFileAreTheOnesInMemory) {
    std::string error;
    auto section = w16::readElfSection(kSelf, ".w16res", &error);
    ASSERT_TRUE(section) << error;
    // Two empty strings would also compare equal, so the resources must be there before the
    // comparison means anything.
    ASSERT_GT(w16_resource_size, 0u);
    EXPECT_EQ(*section,
              std::string(reinterpret_cast<const char *>(w16_resource_data), w16_resource_size));
}

TEST(ElfSection, SaysWhyThereIsNone) {
    const testing_support::TempDir tmp("elf_test");
    const std::string self = readWhole(kSelf);
    // readWhole gives an empty string for a file it cannot open; this stops the test before the
    // cut-down copies below are made from nothing.
    ASSERT_GT(self.size(), 4096u);
    struct Case {
        std::string path;
        ElfError kind;
        std::string error;  // the end of the message
    };
    // The files are written while this table is initialised. The cut at 64 bytes keeps exactly one
    // ELF64 file header, so the fault is found in what it points to; the cut at 20 keeps the magic
    // number but not the whole header, so it counts as malformed ELF and not as some other kind of
    // file.
    const Case cases[] = {
        {kSelf, ElfError::NoSection, "/proc/self/exe: no section .nothere"},
        {writeFile(tmp, "text.exe", "@echo off\r\necho not a program\r\n"), ElfError::NotElf,
         "text.exe: not an ELF file"},
        {writeFile(tmp, "empty.exe", ""), ElfError::NotElf, "empty.exe: not an ELF file"},
        {writeFile(tmp, "mz.exe", "MZ\x90\x00\x03"), ElfError::NotElf, "mz.exe: not an ELF file"},
        // The file header alone: its section headers lie past the end.
        {writeFile(tmp, "head.exe", self.substr(0, 64)), ElfError::Malformed,
         "pass the end of the file"},
        {writeFile(tmp, "short.exe", self.substr(0, 20)), ElfError::Malformed, "truncated header"},
        {tmp / "missing.exe", ElfError::Io,
         "missing.exe: No such file or directory"},
        {tmp.str(), ElfError::Io, "not a regular file"},
    };
    for (const Case &c : cases) {
        std::string error;
        ElfError kind = ElfError::None;
        EXPECT_FALSE(w16::readElfSection(c.path, ".nothere", &error, &kind)) << c.path;
        EXPECT_EQ(kind, c.kind) << c.path << ": " << error;
        // Comparing the end alone keeps the temporary directory's path out of the table.
        EXPECT_TRUE(error.ends_with(c.error)) << c.path << ": " << error;
    }
}

// What the file declares is checked against the file and the reader's limits before anything
// is allocated: the sparse files here declare tens of gigabytes within their size.
TEST(ElfSection, SizesTheFileDeclaresAreBounded) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    struct Case {
        const char *name;
        w16_test::CraftedElf elf;
        uint64_t maxSize;
        std::string error;  // the end of the message; "" when the section is read
    };
    // Fields not named keep CraftedElf's defaults: a 16-byte section at offset 4096 in a file of
    // 8192 bytes. The 4000 bytes of over-limit.exe end at 8096, inside the file, so the limit of
    // 1024 alone refuses them; the 8192 of past-end.exe would end at 12288, outside it. With shnum
    // 0 the count comes from the first section header: 1u << 30 in many-sections.exe, 0 in
    // no-sections.exe, where even index 1 is out of range.
    const Case cases[] = {
        {"small.exe", {}, w16::kMaxElfSection, ""},
        {"huge-section.exe", {.sectionSize = 64 * kGiB, .fileSize = 64 * kGiB + 8192},
         w16::kMaxElfSection, "section .w16mod of 68719476736 bytes, more than 67108864"},
        {"over-limit.exe", {.sectionSize = 4000}, 1024, "of 4000 bytes, more than 1024"},
        {"past-end.exe", {.sectionSize = 8192}, w16::kMaxElfSection, "passes the end of the file"},
        {"huge-names.exe", {.namesSize = 32 * kGiB, .fileSize = 33 * kGiB},
         w16::kMaxElfSection, "a section name table of 34359738368 bytes"},
        {"many-sections.exe", {.fileSize = 64 * kGiB, .shnum = 0, .extendedCount = 1u << 30},
         w16::kMaxElfSection, "1073741824 section headers, more than 65536"},
        {"no-sections.exe", {.shnum = 0}, w16::kMaxElfSection,
         "section name table index 1 out of range"},
    };
    const testing_support::TempDir tmp("elf_test");
    for (const Case &c : cases) {
        std::string path = tmp / c.name, error;
        ASSERT_TRUE(c.elf.write(path)) << path;
        ElfError kind = ElfError::None;
        auto section = w16::readElfSection(path, w16::kModuleSection, &error, &kind, c.maxSize);
        if (c.error.empty()) {
            ASSERT_TRUE(section) << c.name << ": " << error;
            // The first line of the descriptor, newline included, is 9 characters long.
            EXPECT_EQ(section->substr(0, 9), "W16MOD 1\n") << c.name;
        } else {
            EXPECT_FALSE(section) << c.name;
            EXPECT_EQ(kind, ElfError::Malformed) << c.name << ": " << error;
            EXPECT_TRUE(error.ends_with(c.error)) << c.name << ": " << error;
        }
        std::remove(path.c_str());
    }
}

TEST(FindFunction, FindsGlobalFunctionsByTheirPlainNames) {
    std::string error;
    auto foo = w16::findFunction("FOO", &error);
    ASSERT_TRUE(foo) << error;
    EXPECT_EQ(*foo, reinterpret_cast<uintptr_t>(&FOO));
    auto foobar = w16::findFunction("FOOBAR", &error);
    ASSERT_TRUE(foobar) << error;
    EXPECT_EQ(*foobar, reinterpret_cast<uintptr_t>(&FOOBAR));
    // The address is the function's: calling it works.
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(*foobar)(40), 42);
}

TEST(FindFunction, RefusesPrefixesMembersAndOverloads) {
    // Besides prefixes, the names cover a longer one, a tail, another case, a function in a
    // namespace, a member, the namespace itself and a mangled symbol.
    for (const char *name : {"FO", "FOOB", "FOOBA", "FOOBARX", "OO", "foo", "Nested", "Member",
                             "inner", "_Z6FOOBARi"}) {
        // Fresh for each name, so a message left by the one before cannot pass for this one.
        std::string error;
        EXPECT_FALSE(w16::findFunction(name, &error)) << name;
        EXPECT_EQ(error, std::string("the executable has no function ") + name);
    }
    std::string error;
    // Ambiguity has a message of its own, so a caller can tell it from a name that is absent.
    EXPECT_FALSE(w16::findFunction("Overloaded", &error));
    EXPECT_EQ(error, "the executable has several functions Overloaded");
}

}  // namespace
