// The result table, the reply choice and the request join of the launch protocol.
#include "launch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The row's 140 bytes as a string, trailing padding included.
std::string rowBytes(int index) {
    // The length is given explicitly because a string built from the pointer alone would end at
    // the first zero and leave the padding unchecked.
    return std::string(LaunchResultTable[index].text, LAUNCH_RESULT_TEXT_SIZE);
}

// The text of the row with this code, padded to 140 bytes with zeros.
std::string padded(const std::string &text) {
    std::string bytes = text;
    bytes.resize(LAUNCH_RESULT_TEXT_SIZE, '\0');
    return bytes;
}

TEST(LaunchResultTable, HasTheFifteenCodesInOrder) {
    const int16_t codes[] = {0, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 64};
    // Asserting the count first keeps the loop from reading past the end of a shorter table.
    ASSERT_EQ(sizeof LaunchResultTable / sizeof LaunchResultTable[0], 15u);
    for (int i = 0; i < 15; i++) EXPECT_EQ(LaunchResultTable[i].code, codes[i]) << "row " << i;
}

TEST(LaunchResultTable, RowLayoutIsSigned16BitCodeAnd140ByteText) {
    static_assert(std::is_same_v<decltype(LaunchResultRow::code), int16_t>);
    EXPECT_EQ(sizeof LaunchResultTable[0].text, 140u);
}

TEST(LaunchResultTable, RowsHoldTheExactBytesZeroPadded) {
    struct Case {
        // This is the row number, not the code: row 6 holds code 11, row 10 code 15 and row 14
        // code 64.
        int index;
        std::string text;
    };
    const Case cases[] = {
        {0, "Out of memory"},
        {1, "File not found"},
        {6, "Invalid .EXE file (non-Windows .EXE or error in .EXE image)"},
        {10,
         "Attempt in protected (standard or 386 enhanced) mode\x0d\x0a"
         "to load an .EXE created for an earlier version of Windows"},
        {11,
         "Attempt to load a second instance of an .EXE\x0d\x0a"
         "containing multiple, writeable data segments"},
        {12,
         "Attempt in large-frame EMS mode to load a\x0d\x0a"
         "second instance of an application that links to certain nonshareable\x0d\x0a"
         "DLLs already in use"},
        {13,
         "Attempt in real mode to load an application\x0d\x0a"
         "marked for protected mode only"},
        {14, "Program sucessfully terminated"},
    };
    for (const Case &c : cases) EXPECT_EQ(rowBytes(c.index), padded(c.text)) << "row " << c.index;
}

TEST(LaunchResultTable, LongestRowIs132Characters) {
    size_t longest = 0;
    for (const LaunchResultRow &row : LaunchResultTable) {
        // strlen below needs a zero within the row's own 140 bytes, or it would run on into the
        // next row.
        ASSERT_NE(std::memchr(row.text, '\0', sizeof row.text), nullptr) << "code " << row.code;
        longest = std::max(longest, std::strlen(row.text));
    }
    // Row 12 reaches this length: lines of 41, 68 and 19 characters plus two line ends of two
    // characters each.
    EXPECT_EQ(longest, 132u);
    // Prefix, longest row and terminator fit the 256-byte reply block.
    EXPECT_EQ(std::strlen(LAUNCH_REPLY_PREFIX), 19u);
    // 19 + 132 = 151. The comparison is strict so that the terminating zero has room as well.
    EXPECT_LT(19 + longest, size_t{LAUNCH_REPLY_SIZE});
}

TEST(LaunchProtocol, FixedNumbersAndTexts) {
    EXPECT_EQ(CF_LAUNCH_REQUEST, 512);
    EXPECT_EQ(CF_LAUNCH_REPLY, 513);
    EXPECT_EQ(LAUNCH_REQUEST_SIZE, 256);
    EXPECT_EQ(LAUNCH_REPLY_SIZE, 256);
    EXPECT_STREQ(LAUNCH_QUIT_TEXT, "/Q");
    EXPECT_STREQ(LAUNCH_QUIT_TEXT_LOWER, "/q");
    EXPECT_STREQ(LAUNCH_REPLY_OK, "OK");
    EXPECT_STREQ(LAUNCH_REPLY_PREFIX, "RELAYHUB reports - ");
}

TEST(LaunchReplyChoice, ErrorCodesAndQuitAreReportedOrGetNoReply) {
    // Codes below 32 that are not listed, namely 1, 4, 7 to 9 and 19 to 31, must get no reply. 64
    // is left out because the loop ends before it.
    const std::vector<int> rows = {0, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int result = 0; result < 32; result++) {
        const char *text = nullptr;
        int choice = LaunchReplyChoice(static_cast<uint16_t>(result), &text);
        bool hasRow = std::find(rows.begin(), rows.end(), result) != rows.end();
        if (hasRow) {
            EXPECT_EQ(choice, LAUNCH_REPLY_REPORT) << "result " << result;
            ASSERT_NE(text, nullptr);
            // The text handed back is the table's own row for that code.
            const LaunchResultRow *row = nullptr;
            for (const LaunchResultRow &r : LaunchResultTable) {
                if (r.code == result) row = &r;
            }
            ASSERT_NE(row, nullptr);
            // This compares addresses, so the same wording stored elsewhere would not pass.
            EXPECT_EQ(text, row->text) << "result " << result;
        } else {
            EXPECT_EQ(choice, LAUNCH_REPLY_NONE) << "result " << result;
            EXPECT_EQ(text, nullptr) << "result " << result;
        }
    }
}

TEST(LaunchReplyChoice, QuitIsReportedAsSuccessfullyTerminated) {
    const char *text = nullptr;
    EXPECT_EQ(LaunchReplyChoice(64, &text), LAUNCH_REPLY_REPORT);
    // The spelling is part of the table's bytes; changing it there breaks this check and the one
    // for row 14.
    EXPECT_STREQ(text, "Program sucessfully terminated");
}

TEST(LaunchReplyChoice, EveryOtherResultIsOk) {
    // The values sit at the edges: 32 is the first above the error range, 63 and 65 surround the
    // quit code. Those from 0x8000 up would be negative as signed 16-bit numbers, 0xFFFF being -1,
    // and would then fall below 32, so the result has to be compared unsigned.
    const uint16_t results[] = {32, 33, 63, 65, 0x0116, 0x7FFE, 0x8000, 0x8006, 0xFFFE, 0xFFFF};
    for (uint16_t result : results) {
        // A non-null start value shows that the OK case leaves the caller's pointer as it was.
        const char *text = "untouched";
        EXPECT_EQ(LaunchReplyChoice(result, &text), LAUNCH_REPLY_IS_OK) << "result " << result;
        EXPECT_STREQ(text, "untouched");
    }
}

TEST(LaunchReplyChoice, AcceptsNoTextPointer) {
    // 2 has a row and 8 has none, so both outcomes are tried without a place for the text.
    EXPECT_EQ(LaunchReplyChoice(2, nullptr), LAUNCH_REPLY_REPORT);
    EXPECT_EQ(LaunchReplyChoice(8, nullptr), LAUNCH_REPLY_NONE);
}

// Runs the join over words into a buffer with a guard area behind its 256 bytes.
std::string join(std::vector<std::string> words, int first = 0) {
    std::vector<char *> argv;
    // The pointers lead into words, which is this function's own copy and is not changed again, so
    // they stay valid through the call.
    for (std::string &w : words) argv.push_back(w.data());
    char buffer[LAUNCH_REQUEST_SIZE + 64];
    // Filling the buffer with a nonzero byte reveals writes into the guard area, and leaves the
    // join itself to supply the terminating zero that strlen relies on.
    std::memset(buffer, 'X', sizeof buffer);
    int length = LaunchRequestJoin(buffer, first, static_cast<int>(argv.size()), argv.data());
    for (size_t i = LAUNCH_REQUEST_SIZE; i < sizeof buffer; i++) {
        EXPECT_EQ(buffer[i], 'X') << "written past the request buffer at " << i;
    }
    // The returned length does not count the terminating zero.
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    return buffer;
}

TEST(LaunchRequestJoin, JoinsWithSingleBlanks) {
    EXPECT_EQ(join({"notepad", "readme.txt"}), "notepad readme.txt");
    EXPECT_EQ(join({"/Q"}), "/Q");
    EXPECT_EQ(join({"/Q", "notepad"}), "/Q notepad");
    // Words are not quoted, so a blank inside one cannot be told from a joining blank afterwards.
    EXPECT_EQ(join({"a b", "c"}), "a b c");
    EXPECT_EQ(join({}), "");
}

TEST(LaunchRequestJoin, StartsAtTheFirstWordAskedFor) {
    EXPECT_EQ(join({"C:\\RELAYCMD.EXE", "notepad", "x"}, 1), "notepad x");
    // When the first index equals the count, no word is left and the result is an empty,
    // terminated string.
    EXPECT_EQ(join({"C:\\RELAYCMD.EXE"}, 1), "");
    EXPECT_EQ(join({"C:\\APPS\\NOTEPAD.EXE"}, 0), "C:\\APPS\\NOTEPAD.EXE");
}

TEST(LaunchRequestJoin, StopsAt255Characters) {
    // The path has 3 + 200 + 4 = 207 characters and the blank makes 208, so only 47 of the 127
    // tail characters fit into 255.
    std::string path = "C:\\" + std::string(200, 'P') + ".EXE";
    std::string tail(127, 'a');
    std::string request = join({path, tail});
    EXPECT_EQ(request.size(), 255u);
    EXPECT_EQ(request, (path + " " + tail).substr(0, 255));

    // A word that ends exactly at 255 characters leaves no room for the blank after it.
    std::string exact(255, 'w');
    EXPECT_EQ(join({exact, "more"}), exact);
    // After 254 characters one place is left. The blank takes it and nothing of the next word
    // follows, so a cut request can end in a blank.
    EXPECT_EQ(join({std::string(254, 'w'), "more"}), std::string(254, 'w') + " ");
}

}  // namespace

// A DOS client's mark stands right behind the text's zero, at the very end of the data: "VM"
// (or "TK" once RELAYHUB has taken the request) and four hexadecimal digits. Anything else is a
// request that another program put, which carries no mark and is never marked.
TEST(LaunchRequestMark, IsFoundOnlyWhereAClientPutsIt) {
    using namespace std::string_literals;
    const std::pair<std::string, long> cases[] = {
        {"notepad\0VM00A3"s, 8},  {"notepad\0TK00A3"s, 8},  {"\0VMFFFF"s, 1},
        {"notepad"s, -1},         {"notepad\0"s, -1},       {"notepad\0VM00A"s, -1},
        {"notepad\0VM00A3x"s, -1}, {"notepad\0XX00A3"s, -1}, {"notepad\0VM00a3"s, -1},
        {"notepad\0VM00G3"s, -1}, {"VM00A3notepad"s, -1},
    };
    for (const auto &[data, at] : cases) {
        EXPECT_EQ(LaunchRequestMarkAt(data.data(), data.size()), at) << testing::PrintToString(data);
    }
}

TEST(LaunchRequestMark, TakenAndBackKeepsTheTextAndTheDigits) {
    using namespace std::string_literals;
    std::string data = "calc a\0VM1234"s;
    LaunchRequestSetTaken(data.data(), data.size(), 1);
    EXPECT_EQ(data, "calc a\0TK1234"s);
    LaunchRequestSetTaken(data.data(), data.size(), 1);
    EXPECT_EQ(data, "calc a\0TK1234"s);
    LaunchRequestSetTaken(data.data(), data.size(), 0);
    EXPECT_EQ(data, "calc a\0VM1234"s);
    // A request without a mark is left as it is, whatever it holds.
    for (std::string other : {"calc\0XX1234"s, "calcVM1234"s, "calc"s}) {
        std::string before = other;
        LaunchRequestSetTaken(other.data(), other.size(), 1);
        EXPECT_EQ(other, before);
    }
}
