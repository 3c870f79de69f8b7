// The compiled resources of test.rc, as llvm-windres-14 wrote them and the build embedded them.
#include "resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using w16::ResName;
using w16::Resources;

std::vector<uint8_t> embedded() {
    return {w16_resource_data, w16_resource_data + w16_resource_size};
}

// Every test starts from its own parse of the embedded bytes. EXPECT_TRUE reports a failure here
// because the ASSERT macros return without a value and cannot be used in a function that returns
// one.
Resources parsed() {
    std::string error;
    auto res = Resources::parse(embedded(), &error);
    EXPECT_TRUE(res) << error;
    return res ? *res : *Resources::parse(std::vector<uint8_t>(32), &error);
}

// String resources are stored in blocks of 16: id n is in block n / 16 + 1 at position n % 16. Ids
// 1 to 5 are therefore in block 1, and 303 is in block 19 at position 15, its last place. An
// unused position in a stored block must read as no string, not as an empty one.
TEST(Resources, StringTable) {
    Resources res = parsed();
    struct Case {
        uint16_t id;
        const char *text;
    };
    const Case cases[] = {
        {1, "One"},
        {2, "Two\r\nlines"},
        {3, "Tab\there \"quoted\""},
        {4, "Octal A, hex B"},
        {5, "Wide ?"},  // U+0141 has no byte
        {301, "Three hundred and one"},
        {302, "&Hide"},
        {303, "Last of its block"},
    };
    for (const Case &c : cases) {
        auto text = res.string(c.id);
        ASSERT_TRUE(text) << c.id;
        EXPECT_EQ(*text, c.text) << c.id;
    }
    // In a block that exists (0, 300, 304) and in one that does not (1000).
    for (uint16_t id : {0, 6, 15, 300, 304, 1000, 0xFFFF}) EXPECT_FALSE(res.string(id)) << id;
}

// Names match whatever their case, while the entry keeps its upper-case spelling.
TEST(Resources, Icons) {
    Resources res = parsed();
    for (const char *name : {"APP_ICON", "app_icon", "App_Debug_Icon"}) {
        auto icon = res.groupIcon(name);
        ASSERT_TRUE(icon) << name;
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 32);
        EXPECT_EQ(icon->colors, 16);
        // The image is a DIB: BITMAPINFOHEADER of 40 bytes, height 64 for colours and mask,
        // 4 bits a pixel, 16 palette entries, 512 bytes of colour and 128 of mask.
        ASSERT_EQ(icon->image.size(), 40u + 64 + 512 + 128);
        // These are the low bytes of little-endian fields: the header's size at 0, the height at 8
        // and the bits per pixel at 14.
        EXPECT_EQ(icon->image[0], 40);
        EXPECT_EQ(icon->image[8], 64);
        EXPECT_EQ(icon->image[14], 4);
    }
    EXPECT_EQ(res.groupIcon("app_debug_icon")->name, "APP_DEBUG_ICON");
    // The two icons must differ, or a lookup that returned the same image for both names would
    // pass.
    EXPECT_NE(std::memcmp(res.groupIcon("APP_ICON")->image.data(),
                          res.groupIcon("APP_DEBUG_ICON")->image.data(), 744),
              0);
    EXPECT_FALSE(res.groupIcon("NO_ICON"));
    EXPECT_FALSE(res.groupIcon(1));  // the images (RT_ICON 1, 2) are no groups
}

TEST(Resources, DialogTemplatesByOrdinalOrName) {
    Resources res = parsed();
    // "#100" is the text form of ordinal 100, so both must reach the same dialog.
    for (ResName name : {ResName(100), ResName("#100")}) {
        auto dialog = res.raw(w16::kResourceDialog, name);
        ASSERT_TRUE(dialog);
        ASSERT_GE(dialog->size(), 18u);
        // DLGTEMPLATE: style, extended style, number of items.
        EXPECT_EQ((*dialog)[0] | (*dialog)[1] << 8 | (*dialog)[2] << 16 | (*dialog)[3] << 24,
                  static_cast<int>(0x80C80000));
        EXPECT_EQ((*dialog)[8], 1);
    }
    EXPECT_TRUE(res.raw(w16::kResourceDialog, "aboutbox"));
    // The preprocessor replaced this name with its number, so the compiled file knows only 100.
    EXPECT_FALSE(res.raw(w16::kResourceDialog, "IDL_OPTIONS"));  // the script's #define: 100
    EXPECT_FALSE(res.raw(w16::kResourceDialog, 101));
    // The type is part of the key: a dialog's name finds nothing among the strings.
    EXPECT_FALSE(res.raw(w16::kResourceString, "ABOUTBOX"));
}

// Damaged files are refused with what is wrong, never read past their end.
TEST(Resources, RefusesDamagedFiles) {
    Resources good = parsed();
    // Finds an entry so that its offset can be used to damage the file at a chosen place. The
    // offset counts from the start of the whole file to the entry's data.
    auto entryOf = [&](ResName type, ResName name) {
        for (const auto &e : good.entries()) {
            if (e.type == type && e.name == name) return e;
        }
        ADD_FAILURE() << "no entry " << name.text();
        return good.entries().front();
    };
    // Name 1 is a block number here, not a string id: this block holds ids 0 to 15.
    const auto block1 = entryOf(w16::kResourceString, 1);
    const auto group = entryOf(w16::kResourceGroupIcon, "APP_ICON");

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *error;
    };
    std::vector<uint8_t> bytes = embedded();
    // Overwrites bytes in a copy, leaving the original intact for the other cases. The length
    // stays the same, so at plus the patch must fit in the file.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> out = bytes;
        std::copy(with.begin(), with.end(), out.begin() + static_cast<ptrdiff_t>(at));
        return out;
    };
    // The first entry takes 32 bytes, so a cut at 36 leaves 4 bytes of the next header, and one at
    // 100 leaves 36 of its 744 data bytes. FF 7F declares a string of 32767 characters. An icon
    // group has a 6-byte header, with the count at 4, then 14 bytes for each image, with its id at
    // 12. Nine images would need 6 + 9 * 14 = 132 bytes, but the group has 20.
    std::vector<Case> cases = {
        {"empty", {}, "resource file, entry at offset 0x0: empty file, not a resource file"},
        {"truncated header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 36),
         "resource file, entry at offset 0x20: truncated header"},
        {"truncated data", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100),
         "resource file, entry at offset 0x20: header size 32 and data size 744 do not fit the "
         "file"},
        {"no empty entry first", std::vector<uint8_t>(bytes.begin() + 32, bytes.end()),
         "resource file, entry at offset 0x0: not a 32-bit resource file (the first entry is not "
         "the empty one)"},
        {"a string longer than its block", patched(block1.offset, {0xFF, 0x7F}),
         "resource file: string block #1 is truncated at string 0"},
        {"an icon group naming a missing image", patched(group.offset + 6 + 12, {99, 0}),
         "resource file: icon group APP_ICON: its image 99 is missing"},
        {"an icon group of too many images", patched(group.offset + 4, {9, 0}),
         "resource file: icon group APP_ICON: 9 images do not fit its 20 bytes"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(Resources::parse(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }

    // The empty entry alone is a valid file with nothing in it.
    std::string error;
    // The leading empty entry only marks the format and is not listed among the entries.
    auto none = Resources::parse(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32), &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->entries().empty());
    EXPECT_FALSE(none->string(1));
}

}  // namespace
