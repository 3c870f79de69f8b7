/*
 * Checks both directions of the DOS command tail: splitTail, which cuts a tail into words, and
 * buildTail, which joins words into a tail. Tables give exact results for each direction. What
 * buildTail makes of the tables' words is also split again, since a tail is right only if the same
 * words come back. The last tests hold the length limit and the characters that are refused.
 */
#include "cmdtail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char *tail;
    Words words;
};

// Tails as a user types them at the DOS prompt, and the argv the C run time gives.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"   \t ", {}},
    {" a b", {"a", "b"}},
    {"a", {"a"}},
    {"  a \t b\t\tc  ", {"a", "b", "c"}},
    {R"( "a b" c)", {"a b", "c"}},
    {R"( a"b c"d)", {"ab cd"}},
    {"\t\"x\ty\"", {"x\ty"}},
    {R"( "")", {""}},
    {R"( "" x "")", {"", "x", ""}},
    {R"( a"")", {"a"}},
    {R"( "a""b")", {"ab"}},
    {R"( a\b)", {R"(a\b)"}},
    {R"( a\\b\)", {R"(a\\b\)"}},
    {R"( \\server\share\)", {R"(\\server\share\)"}},
    {R"( a\"b)", {R"(a"b)"}},
    {R"( a\\"b c")", {R"(a\b c)"}},
    {R"( a\\\"b c)", {R"(a\"b)", "c"}},
    {R"( a\\\\"b c")", {R"(a\\b c)"}},
    {R"( "a\"b" c)", {R"(a"b)", "c"}},
    {R"( "unterminated  tail )", {"unterminated  tail "}},
    {R"( x "\")", {"x", R"(")"}},
    {R"( \")", {R"(")"}},
};

// Backslashes are special only before a quote: each pair there gives one backslash, and an odd one
// left over makes the quote a plain character. In a\\\"b c the three give a backslash and a plain
// quote, so no quoting starts and the blank still splits, giving a\"b and c.
TEST(SplitTail, GivesTheCRunTimesArgv) {
    for (const SplitCase &c : kSplitCases) {
        EXPECT_EQ(splitTail(c.tail), c.words) << "tail: [" << c.tail << "]";
    }
}

struct BuildCase {
    Words words;
    const char *tail;
};

const BuildCase kBuildCases[] = {
    {{}, ""},
    {{"a", "b"}, " a b"},
    {{"a b"}, R"( "a b")"},
    {{"x\ty"}, " \"x\ty\""},
    {{""}, R"( "")"},
    {{R"(a"b)"}, R"( a\"b)"},
    {{R"(a\"b)"}, R"( a\\\"b)"},
    {{R"(a\b\)"}, R"( a\b\)"},
    {{R"(a b\)"}, R"( "a b\\")"},
    {{R"(a b\\)"}, R"( "a b\\\\")"},
};

TEST(BuildTail, QuotesWhatWouldOtherwiseSplitDifferently) {
    for (const BuildCase &c : kBuildCases) {
        std::string error;
        const auto tail = buildTail(c.words, &error);
        ASSERT_TRUE(tail) << error;
        EXPECT_EQ(*tail, c.tail);
        EXPECT_EQ(splitTail(*tail), c.words) << "tail: [" << *tail << "]";
    }
}

TEST(BuildTail, RoundTripsAwkwardWords) {
    const Words awkward[] = {
        {"\"", "\"\"", "\\\"", "\\\\\"", " \" ", "\\ \\"},
        {"\t", " ", "  ", "a\"b c\\", "\\\\", "\\"},
        {"ends with quote\"", "\"starts", "mid\"dle", "x\\\\\\"},
        {"/Q", "notepad", "C:\\WINDOWS\\WIN.INI"},
    };
    for (const Words &words : awkward) {
        const auto tail = buildTail(words, nullptr);
        ASSERT_TRUE(tail);
        EXPECT_EQ(splitTail(*tail), words) << "tail: [" << *tail << "]";
    }
}

TEST(BuildTail, TailOf126FitsAnd127IsRefused) {
    // The leading blank counts: one word of 125 characters makes a tail of 126.
    const auto fits = buildTail({std::string(125, 'x')}, nullptr);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), kMaxTailLength);

    // The blank before each word counts: 1 + 60 + 1 + 65 = 127.
    std::string error;
    EXPECT_FALSE(buildTail({std::string(60, 'x'), std::string(65, 'y')}, &error));
    EXPECT_EQ(error, "command line too long: 127 characters, DOS allows 126");

    // Quoting counts too: a 123-character word with a blank needs two quotes.
    EXPECT_TRUE(buildTail({std::string(61, 'a') + " " + std::string(61, 'b')}, nullptr));
    // 62 + 1 + 61 characters, two quotes and the leading blank make 127.
    EXPECT_FALSE(buildTail({std::string(62, 'a') + " " + std::string(61, 'b')}, nullptr));
}

TEST(BuildTail, RefusesCharactersATailCannotHold) {
    std::string error;
    EXPECT_FALSE(buildTail({"ok", "a\rb"}, &error));
    EXPECT_EQ(error,
              "argument 2 holds a carriage return, which cannot stand in a DOS command line");
    // The length is given because a string made from the bare literal would stop at the zero byte.
    EXPECT_FALSE(buildTail({std::string("a\0b", 3)}, &error));
    EXPECT_EQ(error, "argument 1 holds a zero byte, which cannot stand in a DOS command line");
    EXPECT_FALSE(buildTail({std::string(200, 'x')}, nullptr));  // no error wanted: no crash
}

}  // namespace
