// The reports' strings: the session's bytes, which are no UTF-8, go into well-formed JSON and
// come back whole.
#include "json.h"

#include <gtest/gtest.h>

#include "json_bytes.h"

namespace {

using wincmd::Json;
using wincmd::jsonDocument;
using wincmd::jsonText;

std::string printed(std::string_view bytes) {
    return jsonDocument(Json(jsonText(bytes)));
}

TEST(JsonText, EscapesWhatJsonForbidsAndEveryByteFrom0x7F) {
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
        // Bytes that would make UTF-8 of a higher code point stay bytes of their own.
        {"\xe2\x82\xac", R"("\u00e2\u0082\u00ac")"},
    };
    for (const auto &c : cases) EXPECT_EQ(printed(c.in), c.out) << c.out;
}

TEST(JsonText, EveryByteReadsBackAsItself) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(jsontest::bytes(jsontest::parse(printed(all))), all);
}

// Fields come out in the order they were set, which people reading the reports rely on.
TEST(JsonDocument, KeepsTheOrderOfFields) {
    Json j = {{"z", 1}, {"a", Json::array({true, "x"})}, {"m", {{"y", 2}, {"b", 3}}}};
    EXPECT_EQ(jsonDocument(j), R"({"z":1,"a":[true,"x"],"m":{"y":2,"b":3}})");
}

}  // namespace
