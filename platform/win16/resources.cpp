/*
 * Turns the bytes of a .res file into a table of entries that hold offsets into a private copy,
 * and answers lookups from it. parse walks the file once, then checks the string blocks and icon
 * groups, and string depends on that, as it reads counted strings without testing bounds. The
 * spans handed out point into the copy, so they are good only as long as the Resources object that
 * gave them.
 */
#include "resources.h"

#include <algorithm>
#include <charconv>

#include "text_helpers.h"

namespace w16 {

namespace {

// Little-endian: the bytes 0x34 0x12 give 0x1234. There is no bounds check, so callers must know
// that two bytes are left at `at`.
uint16_t word(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t dword(std::span<const uint8_t> b, size_t at) {
    return word(b, at) | static_cast<uint32_t>(word(b, at + 2)) << 16;
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// A UTF-16 code unit as one byte of text.
char narrow(uint16_t unit) {
    return unit < 256 ? static_cast<char>(unit) : '?';
}

std::string hex(size_t n) {
    char buf[20];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n, 16);
    // to_chars writes no NUL, so the string is made from the two ends. Sixteen digits are the most
    // a 64-bit number needs.
    return "0x" + std::string(buf, end);
}

}  // namespace

ResName::ResName(std::string_view name) {
    if (name.size() > 1 && name[0] == '#') {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), value);
        // The whole rest must be a number that fits 16 bits. "#12x" and "#70000" fail this and are
        // kept as names.
        if (ec == std::errc() && end == name.data() + name.size() && value <= 0xFFFF) {
            ordinal_ = static_cast<uint16_t>(value);
            return;
        }
    }
    name_ = common::upper(name);
    if (name_.empty()) name_ = "#";  // keeps an empty name apart from the ordinals
}

std::string ResName::text() const {
    return isOrdinal() ? "#" + std::to_string(ordinal_) : name_;
}

namespace {

// A resource's type or name at *at, before headerEnd: 0xFFFF and an ordinal, or a
// NUL-terminated UTF-16 string; *at moves past it. False when it runs past the header.
bool readName(std::span<const uint8_t> b, size_t headerEnd, size_t *at, ResName *out) {
    // *at never passes headerEnd, here or in the loop below, so the unsigned difference does not
    // wrap.
    if (headerEnd - *at >= 4 && word(b, *at) == 0xFFFF) {
        *out = ResName(word(b, *at + 2));
        *at += 4;
        return true;
    }
    std::string text;
    for (; headerEnd - *at >= 2; *at += 2) {
        uint16_t unit = word(b, *at);
        if (unit == 0) {
            *at += 2;
            *out = ResName(text);
            return true;
        }
        text += narrow(unit);
    }
    return false;
}

// What is wrong with a string table block (16 counted UTF-16 strings), "" when nothing.
std::string stringBlockProblem(std::span<const uint8_t> block, const ResName &name) {
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        // First the two bytes of the count, then the characters it promises. As both fit before
        // `at` moves on, the subtractions stay at 0 or above. The smallest good block is 32 zero
        // bytes, sixteen empty strings.
        if (block.size() - at < 2 || size_t(word(block, at)) * 2 > block.size() - at - 2)
            return "string block " + name.text() + " is truncated at string " + std::to_string(i);
        at += 2 + size_t(word(block, at)) * 2;
    }
    return "";
}

}  // namespace

std::optional<Resources> Resources::parse(std::span<const uint8_t> bytes, std::string *error) {
    Resources res;
    // Copied before anything is read, so that the offsets and spans do not depend on the caller's
    // buffer.
    res.bytes_.assign(bytes.begin(), bytes.end());
    std::span<const uint8_t> b(res.bytes_);
    auto fail = [&](size_t at, const std::string &what) -> std::optional<Resources> {
        if (error) *error = "resource file, entry at offset " + hex(at) + ": " + what;
        return std::nullopt;
    };

    size_t pos = 0;
    bool first = true;
    while (pos < b.size()) {
        if (b.size() - pos < 8) return fail(pos, "truncated header");
        uint32_t dataSize = dword(b, pos);
        uint32_t headerSize = dword(b, pos + 4);
        // headerSize is compared with what is left before it is subtracted for the data test; in
        // another order the unsigned difference could wrap and let a huge dataSize through.
        if (headerSize < 32 || headerSize % 4 != 0 || headerSize > b.size() - pos ||
            dataSize > b.size() - pos - headerSize) {
            return fail(pos, "header size " + std::to_string(headerSize) + " and data size " +
                                 std::to_string(dataSize) + " do not fit the file");
        }
        const size_t headerEnd = pos + headerSize;
        // Type and name: 0xFFFF and an ordinal, or a NUL-terminated UTF-16 string.
        size_t at = pos + 8;
        Entry entry{ResName(uint16_t(0)), ResName(uint16_t(0)), 0, 0, headerEnd, dataSize};
        if (!readName(b, headerEnd, &at, &entry.type) ||
            !readName(b, headerEnd, &at, &entry.name)) {
            return fail(pos, "type or name runs past the header");
        }
        // Aligned from the start of the entry. An ordinal type and the name "AB" end at 8 + 4 + 6
        // = 18, so the fixed fields begin at 20.
        at = pos + align4(at - pos);
        if (headerEnd < at || headerEnd - at < 16) return fail(pos, "header too short");
        // The 4 bytes before this are the DataVersion, which is not kept.
        entry.memoryFlags = word(b, at + 4);
        entry.language = word(b, at + 6);

        if (first) {
            if (dataSize != 0 || entry.type != ResName(uint16_t(0)) ||
                entry.name != ResName(uint16_t(0))) {
                return fail(pos,
                            "not a 32-bit resource file (the first entry is not the empty "
                            "one)");
            }
            first = false;
        } else {
            res.entries_.push_back(entry);
        }
        // The padding after the last data may be absent: pos then passes the end and the loop
        // stops.
        pos = align4(headerEnd + dataSize);
    }
    // Still true only if the loop never ran, that is for no bytes at all.
    if (first) return fail(0, "empty file, not a resource file");

    // Check what later lookups read, so that a bad file is refused here with its reason.
    for (const Entry &entry : res.entries_) {
        std::string what;
        if (entry.type == ResName(kResourceString)) {
            what = stringBlockProblem(res.data(entry), entry.name);
        } else if (entry.type == ResName(kResourceGroupIcon)) {
            // Only the message matters here; the icon is read again when groupIcon asks for it.
            res.readGroup(entry, &what);
        }
        if (!what.empty()) {
            if (error) *error = "resource file: " + what;
            return std::nullopt;
        }
    }
    return res;
}

// The first match in file order wins; the language is not compared.
const Resources::Entry *Resources::find(const ResName &type, const ResName &name) const {
    for (const Entry &entry : entries_) {
        if (entry.type == type && entry.name == name) return &entry;
    }
    return nullptr;
}

std::optional<std::string> Resources::string(uint16_t id) const {
    // Blocks count from 1 and hold 16 strings: id 37 is in block (37 >> 4) + 1 = 3, at place 37 &
    // 15 = 5, so the loop below steps over five strings.
    const Entry *entry = find(kResourceString, ResName(uint16_t((id >> 4) + 1)));
    if (!entry) return std::nullopt;
    auto block = data(*entry);
    size_t at = 0;
    for (int i = 0; i < (id & 15); ++i) at += 2 + size_t(word(block, at)) * 2;
    size_t length = word(block, at);
    if (length == 0) return std::nullopt;
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) text += narrow(word(block, at + 2 + 2 * i));
    return text;
}

std::optional<Resources::IconInfo> Resources::readGroup(const Entry &group,
                                                        std::string *error) const {
    auto dir = data(group);
    const std::string what = "icon group " + group.name.text();
    if (dir.size() < 6 || word(dir, 2) != 1) {
        *error = what + ": not an icon directory";
        return std::nullopt;
    }
    size_t count = word(dir, 4);
    // A 6-byte head and 14 bytes an image: three images need 48 bytes.
    if (count == 0 || dir.size() < 6 + 14 * count) {
        *error = what + ": " + std::to_string(count) + " images do not fit its " +
                 std::to_string(dir.size()) + " bytes";
        return std::nullopt;
    }
    // The directory entry for 32 by 32 pixels, else the first.
    size_t chosen = 6;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + 14 * i;
        if (dir[at] == 32 && dir[at + 1] == 32) {
            chosen = at;
            break;
        }
    }
    // The entry ends with the ordinal of the RT_ICON resource that holds the picture.
    uint16_t id = word(dir, chosen + 12);
    const Entry *icon = find(kResourceIcon, ResName(id));
    if (!icon) {
        *error = what + ": its image " + std::to_string(id) + " is missing";
        return std::nullopt;
    }
    IconInfo info;
    info.name = group.name.text();
    // The directory has one byte for each side, in which 0 stands for 256.
    info.width = dir[chosen] ? dir[chosen] : 256;
    info.height = dir[chosen + 1] ? dir[chosen + 1] : 256;
    info.image = data(*icon);
    // Planes times bits per pixel, with 0 planes taken as 1. When the directory gives no bits, the
    // same two fields are read from the image's own BITMAPINFOHEADER.
    unsigned bits = std::max<unsigned>(word(dir, chosen + 4), 1) * word(dir, chosen + 6);
    if (bits == 0 && info.image.size() >= 16) {
        bits = std::max<unsigned>(word(info.image, 12), 1) * word(info.image, 14);
    }
    unsigned colors = dir[chosen + 2];
    // Worked out only when the directory leaves the count at 0: 4 bits give 16 colors and 8 give
    // 256. From 16 bits on it stays 0, as 65536 does not fit the field.
    if (colors == 0 && bits > 0 && bits < 16) colors = 1u << bits;
    info.colors = static_cast<uint16_t>(colors);
    return info;
}

std::optional<Resources::IconInfo> Resources::groupIcon(const ResName &name) const {
    const Entry *group = find(kResourceGroupIcon, name);
    if (!group) return std::nullopt;
    // parse has already read every group with success, so there is no message worth passing on.
    std::string ignored;
    return readGroup(*group, &ignored);
}

std::optional<std::span<const uint8_t>> Resources::raw(const ResName &type,
                                                       const ResName &name) const {
    const Entry *entry = find(type, name);
    if (!entry) return std::nullopt;
    return data(*entry);
}

}  // namespace w16
