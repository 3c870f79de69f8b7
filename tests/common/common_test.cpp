/*
 * Tests the small helpers for text, files and descriptors against fixed expected results. The text
 * tests are plain calls, with inputs picked at the edges of the ASCII letter ranges and above
 * 0x7F. The file tests share a fixture that gives them a temporary directory, and the descriptor
 * test asks the kernel whether a descriptor number is still open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "read_file.h"
#include "temp_dir.h"
#include "text_helpers.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace {

TEST(EqualsIgnoreCase, FoldsAsciiLettersOnly) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"RelayReply", "RELAYREPLY", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "abd", false},
        {"[x]", "{X}", false},              // '[' and '{' are 0x20 apart but are not letters
        {"\xE9t\xE9", "\xC9T\xC9", false},  // bytes above 0x7F are compared as they are
        {"@", "`", false},
    };
    for (const Case &c : cases) EXPECT_EQ(common::equalsIgnoreCase(c.a, c.b), c.same) << c.a;
    // '[' (0x5B) follows 'Z' and '{' (0x7B) follows 'z', so a range check that is off by one, or a
    // blind flip of bit 0x20, changes one of them.
    EXPECT_EQ(common::upper("a\xE9z[{"), "A\xE9Z[{");
    EXPECT_EQ(common::lower("A\xC9Z@"), "a\xC9z@");
}

TEST(CompareIgnoreCase, OrdersAsLowerCase) {
    EXPECT_EQ(common::compareIgnoreCase("Apple", "aPPLE"), 0);
    EXPECT_LT(common::compareIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(common::compareIgnoreCase("Banana", "apple"), 0);
    EXPECT_LT(common::compareIgnoreCase("ab", "ABC"), 0);  // a prefix comes first
    // Folded to lower case, '_' (0x5F) comes before every letter, as strcasecmp has it.
    EXPECT_LT(common::compareIgnoreCase("_x", "Ax"), 0);
    // The bytes must be compared as unsigned: as a signed char 0xE9 is -23 and would sort before
    // 'z' (0x7A).
    EXPECT_LT(common::compareIgnoreCase("Z", "\xE9"), 0);  // bytes above 0x7F come last
}

TEST(BackslashEscape, NamesTheCommonEscapesAndQuotesOnlyWhenAsked) {
    EXPECT_STREQ(common::backslashEscape('\\', false), "\\\\");
    EXPECT_STREQ(common::backslashEscape('\n', false), "\\n");
    EXPECT_STREQ(common::backslashEscape('\r', true), "\\r");
    EXPECT_STREQ(common::backslashEscape('\t', true), "\\t");
    EXPECT_STREQ(common::backslashEscape('"', true), "\\\"");
    EXPECT_EQ(common::backslashEscape('"', false), nullptr);
    for (unsigned char c : {'a', ' ', '\0', '\b', '\x7F', '\xE9'})
        EXPECT_EQ(common::backslashEscape(c, true), nullptr) << int(c);
}

TEST(Hex4, WritesFourUpperCaseDigits) {
    EXPECT_EQ(common::hex4(0), "0x0000");
    EXPECT_EQ(common::hex4(0x1a6), "0x01A6");
    EXPECT_EQ(common::hex4(0xFFFF), "0xFFFF");
}

class ReadFileTest : public ::testing::Test {
  protected:
    // Declared before dir_, which is initialised from it; members are built in the order of their
    // declaration.
    const testing_support::TempDir tmp_{"common_test"};
    const fs::path dir_ = tmp_.path();
};

TEST_F(ReadFileTest, ReadsEveryByteOfALargeFile) {
    std::string bytes;
    // The period 251 shares no factor with a power of two: byte 4096 is 80, not 0, so a block lost
    // or read twice changes the text.
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i % 251);  // NULs included
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(dir_ / "big", std::ios::binary) << bytes;
    std::string error;
    auto text = common::readFile(dir_ / "big", &error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, bytes);
}

TEST_F(ReadFileTest, SaysWhichFileIsMissing) {
    std::string error;
    int err = 0;
    std::string path = dir_ / "missing.ini";
    EXPECT_FALSE(common::readFile(path, &error, &err));
    EXPECT_EQ(err, ENOENT);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(ReadFileTest, ADirectoryIsAnError) {
    std::string error;
    int err = 0;
    // On Linux a directory can be opened for reading and only the read fails, so an error after a
    // successful open must be reported too.
    EXPECT_FALSE(common::readFile(dir_, &error, &err));
    EXPECT_EQ(err, EISDIR) << error;
}

bool isOpen(int fd) {
    // F_GETFD changes nothing and fails for a number that is not open. The answer holds only while
    // no later open reuses the number.
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesWhatItOwnsOnceOnly) {
    int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        common::UniqueFd first(a), second(b);
        first = std::move(second);  // closes a, takes b
        EXPECT_FALSE(isOpen(a));
        EXPECT_EQ(first.get(), b);
        EXPECT_FALSE(second);
        common::UniqueFd moved(std::move(first));
        EXPECT_EQ(moved.get(), b);
        EXPECT_EQ(moved.close(), 0);
        EXPECT_FALSE(isOpen(b));
        EXPECT_EQ(moved.close(), 0);  // nothing left to close
    }
    int c = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        common::UniqueFd owner(c);
        EXPECT_EQ(owner.release(), c);
    }
    // The owner was destroyed at the brace above, so its destructor has already run.
    EXPECT_TRUE(isOpen(c));  // given up, not closed
    ::close(c);
}

}  // namespace
