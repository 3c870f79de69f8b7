/*
 * Tests the JSON writer in two ways: jsonString by its exact output, and both it and JsonWriter by
 * reading the result back with an independent library. The second way catches a text that looks
 * right but is not well-formed, while the first pins which escape is chosen.
 */
#include "json.h"

#include <gtest/gtest.h>

#include "json_bytes.h"

namespace {

using wincmd::jsonString;
using wincmd::JsonWriter;

// The NUL case gives its length, 8, because a plain literal would end at the NUL.
TEST(JsonString, EscapesWhatJsonForbidsAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\WINDOWS", R"("C:\\WINDOWS")"},
        {"a\r\nb\tc", R"("a\r\nb\tc")"},
        {std::string("nul\0here", 8), R"("nul\u0000here")"},
        {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
        // Bytes of the Windows character set are no UTF-8: each one is its own code point.
        {"caf\xe9", R"("caf\u00e9")"},
        {"\xff\x80", R"("\u00ff\u0080")"},
    };
    for (const auto &c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.out;
}

TEST(JsonString, EveryByteReadsBackAsItself) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(jsontest::bytes(jsontest::parse(jsonString(all))), all);
}

TEST(JsonWriter, NestsAndSeparatesContainers) {
    JsonWriter j;
    j.beginObject();
    j.field("n", uint32_t{7}).field("neg", int32_t{-3}).field("yes", true).field("s", "x");
    // Empty containers between other members show that the commas around them are still right.
    j.key("empty").beginArray().endArray();
    j.key("emptyObj").beginObject().endObject();
    j.key("list").beginArray();
    for (int i = 0; i < 3; ++i)
        j.beginObject()
            .field("i", int32_t{i})
            .key("inner")
            .beginArray()
            .value(uint16_t{1})
            .value(false)
            .endArray()
            .endObject();
    j.endArray();
    // The largest 64-bit value; going through a double would round it.
    j.field("last", uint64_t{18446744073709551615u});
    j.endObject();

    const auto v = jsontest::parse(j.str());
    EXPECT_EQ(v.at("n"), 7);
    EXPECT_EQ(v.at("neg"), -3);
    EXPECT_EQ(v.at("yes"), true);
    EXPECT_EQ(v.at("s"), "x");
    EXPECT_TRUE(v.at("empty").is_array() && v.at("empty").empty());
    EXPECT_TRUE(v.at("emptyObj").is_object() && v.at("emptyObj").empty());
    ASSERT_EQ(v.at("list").size(), 3u);
    EXPECT_EQ(v.at("list").at(2).at("i"), 2);
    EXPECT_EQ(v.at("list").at(1).at("inner"), jsontest::Json::parse("[1, false]"));
    EXPECT_EQ(v.at("last").get<uint64_t>(), 18446744073709551615u);
    EXPECT_EQ(v.size(), 8u);
}

}  // namespace
