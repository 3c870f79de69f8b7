// A program's compiled resources: the .res file that llvm-windres-14 makes from its .rc, which the
// build embeds in the executable (w16_resource_data). LoadString, LoadIcon and DialogBox read it.
//
// A .res file is a row of entries, each DWORD-aligned: DataSize, HeaderSize (DWORDs), then Type
// and Name, each either 0xFFFF and a 16-bit ordinal or a NUL-terminated UTF-16 string, then
// (DWORD-aligned) DataVersion (DWORD), MemoryFlags, LanguageId (WORDs), Version, Characteristics
// (DWORDs), then the data. The first entry is an empty one that marks the file as 32-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace w16 {

inline constexpr uint16_t kResourceIcon = 3;        // RT_ICON
inline constexpr uint16_t kResourceDialog = 5;      // RT_DIALOG
inline constexpr uint16_t kResourceString = 6;      // RT_STRING
inline constexpr uint16_t kResourceGroupIcon = 14;  // RT_GROUP_ICON

// A resource's type or name: an ordinal, or a name compared without regard to case (the resource
// compiler writes names in upper case). A name "#123" means the ordinal 123, as in FindResource.
class ResName {
  public:
    ResName(uint16_t ordinal) : ordinal_(ordinal) {}
    ResName(const char *name) : ResName(std::string_view(name)) {}
    ResName(const std::string &name) : ResName(std::string_view(name)) {}
    ResName(std::string_view name);

    bool isOrdinal() const { return name_.empty(); }
    uint16_t ordinal() const { return ordinal_; }
    const std::string &name() const { return name_; }  // upper case; "" for an ordinal

    // "#123" for an ordinal, else the name.
    std::string text() const;

    bool operator==(const ResName &) const = default;

  private:
    uint16_t ordinal_ = 0;
    std::string name_;
};

class Resources {
  public:
    // Parses a .res file, copying it. On failure returns nullopt and says what is wrong, and
    // where, in *error.
    static std::optional<Resources> parse(std::span<const uint8_t> bytes, std::string *error);

    // String `id` of the string tables (RT_STRING blocks of 16 strings), from UTF-16 to bytes: a
    // code point below 256 is that byte, any other is '?'. nullopt when there is none (an empty
    // string is no string, as for LoadString).
    std::optional<std::string> string(uint16_t id) const;

    struct IconInfo {
        std::string name;                // the group's name, as ResName::text()
        uint16_t width, height, colors;  // colors 0: more than 65535
        std::span<const uint8_t> image;  // the RT_ICON: BITMAPINFOHEADER, palette, XOR, AND
    };
    // The icon group (RT_GROUP_ICON) `name` and its image (RT_ICON) of 32 by 32 pixels, else its
    // first image.
    std::optional<IconInfo> groupIcon(const ResName &name) const;

    // The bytes of resource `name` of type `type` (a dialog template, for instance).
    std::optional<std::span<const uint8_t>> raw(const ResName &type, const ResName &name) const;

    struct Entry {
        ResName type, name;
        uint16_t memoryFlags, language;
        size_t offset, size;  // of the data, in the file
    };
    const std::vector<Entry> &entries() const { return entries_; }

  private:
    const Entry *find(const ResName &type, const ResName &name) const;
    std::span<const uint8_t> data(const Entry &entry) const {
        return std::span<const uint8_t>(bytes_).subspan(entry.offset, entry.size);
    }
    std::optional<IconInfo> readGroup(const Entry &group, std::string *error) const;

    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
};

}  // namespace w16

// Defined in every Windows program by the build (add_windows_program): its compiled resources, in
// the ELF section ".w16res"; w16_resource_size is 0 for a program without a resource script.
// Weak, so that code that reads them links into other executables too (their addresses are 0).
extern "C" const unsigned char w16_resource_data[] __attribute__((weak));
extern "C" const unsigned int w16_resource_size __attribute__((weak));
