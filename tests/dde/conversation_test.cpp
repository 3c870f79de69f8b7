// The conversation table on its own: RELAYHUB's table file, compiled here with a stand-in for the
// one window call it makes.
#include "../../relayhub/dde/conversation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../relayhub/relayhub.h"

// The table code takes the main window from here; SetUp gives it a value that the repaint checks
// can recognise.
struct HubHandles Hub;

namespace {
int invalidations;
HWND invalidated;
}  // namespace

// Outside the unnamed namespace, because the table code has to link to it. It insists on a repaint
// of the whole window (no rectangle) with the background erased, and records the call for the
// tests.
void FAR PASCAL InvalidateRect(HWND hWnd, const RECT FAR *lpRect, BOOL bErase) {
    EXPECT_EQ(lpRect, nullptr);
    EXPECT_TRUE(bErase);
    ++invalidations;
    invalidated = hWnd;
}

namespace {

// The table, its count and the recorded calls are globals shared by the tests, so SetUp resets
// them before each one.
class ConversationTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        conversationCount = 0;
        // Filled with 0xAB rather than zeros, so that a field ConvAdd or ConvAddItem fails to set
        // shows up as garbage instead of passing as an empty value.
        std::memset(ConversationTable, 0xAB, sizeof ConversationTable);
        Hub.hWndMain = 0x1234;
        invalidations = 0;
        invalidated = 0;
    }
    // The pairs in use, in table order, as "client:server" words.
    static std::string Pairs() {
        std::string s;
        for (int i = 0; i < conversationCount; i++) {
            if (!s.empty()) s += ' ';
            s += std::to_string(ConversationTable[i].clientWindow) + ":" +
                 std::to_string(ConversationTable[i].serverWindow);
        }
        return s;
    }
};

TEST_F(ConversationTableTest, AddMakesAnIdleRecordAtTheEnd) {
    ASSERT_TRUE(ConvAdd(10, 20, "PROGMAN", "PROGMAN"));
    ASSERT_TRUE(ConvAdd(11, 21, "APP", "TOPIC"));
    EXPECT_EQ(Pairs(), "10:20 11:21");
    const Conversation &c = ConversationTable[1];
    EXPECT_EQ(c.terminating, 0);
    EXPECT_EQ(c.pendingOp, PENDING_NONE);
    EXPECT_STREQ(c.applicationName, "APP");
    EXPECT_STREQ(c.topicName, "TOPIC");
    EXPECT_EQ(c.itemCount, 0);
    EXPECT_TRUE(ConvAny());
}

TEST_F(ConversationTableTest, FullTableRefusesTheNinthAndTakesOneAfterARemoval) {
    for (HWND w = 1; w <= MAX_CONVERSATIONS; w++) ASSERT_TRUE(ConvAdd(w, 100 + w, "A", "T"));
    std::string full = Pairs();
    // A refused add must leave both the count and the records as they were.
    EXPECT_FALSE(ConvAdd(50, 150, "A", "T"));
    EXPECT_EQ(conversationCount, MAX_CONVERSATIONS);
    EXPECT_EQ(Pairs(), full);

    ASSERT_TRUE(ConvRemove(3, 103));
    ASSERT_TRUE(ConvAdd(50, 150, "A", "T"));
    // The new pair goes to the end, not into the gap: removing 3:103 first moves 4:104 to 8:108
    // down one place.
    EXPECT_EQ(Pairs(), "1:101 2:102 4:104 5:105 6:106 7:107 8:108 50:150");
}

TEST_F(ConversationTableTest, RemovalPacksTheRestInTheirOrder) {
    ConvAdd(1, 101, "A1", "T1");
    ConvAdd(2, 102, "A2", "T2");
    ConvAdd(3, 103, "A3", "T3");
    // Set on the record at index 2 and expected at index 1 after the removal, which shows that the
    // whole record moves and not just its windows.
    ConvSetPendingOp(3, PENDING_EXECUTE);
    ASSERT_TRUE(ConvRemove(1, 101));
    EXPECT_EQ(Pairs(), "2:102 3:103");
    EXPECT_STREQ(ConversationTable[0].applicationName, "A2");
    EXPECT_STREQ(ConversationTable[1].topicName, "T3");
    EXPECT_EQ(ConversationTable[1].pendingOp, PENDING_EXECUTE);

    ASSERT_TRUE(ConvRemove(3, 103));  // the last one
    EXPECT_EQ(Pairs(), "2:102");
    EXPECT_FALSE(ConvRemove(3, 103));
    EXPECT_FALSE(ConvRemove(2, 999));  // a pair must match in both windows
    ASSERT_TRUE(ConvRemove(2, 102));
    EXPECT_FALSE(ConvAny());
}

TEST_F(ConversationTableTest, WindowsWithoutARecord) {
    ConvAdd(1, 101, "A", "T");
    // A miss gives a neutral answer: a null record, no pending operation, or window 0. Window 0
    // itself must not match a record either.
    EXPECT_EQ(ConvFind(2), nullptr);
    EXPECT_EQ(ConvGetPendingOp(2), PENDING_NONE);
    EXPECT_EQ(ConvGetServer(2), 0);
    EXPECT_EQ(ConvGetServer(0), 0);
    EXPECT_FALSE(ConvClientExists(2));
    ConvSetPendingOp(2, PENDING_REQUEST);  // nothing to set
    // The client is held but with server 101, so matching on the client alone would wrongly mark
    // record 0.
    ConvMarkTerminating(1, 102);           // nor to mark
    EXPECT_EQ(ConversationTable[0].pendingOp, PENDING_NONE);
    EXPECT_EQ(ConversationTable[0].terminating, 0);
    // A pair that is not held counts as terminating, so that nothing is stored or answered.
    EXPECT_TRUE(ConvIsTerminating(1, 102));
    EXPECT_TRUE(ConvIsTerminating(2, 101));
    EXPECT_FALSE(ConvIsTerminating(1, 101));
    ConvMarkTerminating(1, 101);
    EXPECT_TRUE(ConvIsTerminating(1, 101));
}

// Calls that take only the client window use the first matching record in table order; calls that
// take both windows reach the exact pair. With 7:201 at index 0 and 7:202 at index 2, the pending
// operation lands on index 0 and index 2 stays idle.
TEST_F(ConversationTableTest, TwoServersOnOneClientWindow) {
    ConvAdd(7, 201, "A", "T");
    ConvAdd(8, 300, "B", "T");
    ConvAdd(7, 202, "A", "T");
    ConvSetPendingOp(7, PENDING_EXECUTE);
    EXPECT_EQ(ConvGetServer(7), 201);
    EXPECT_EQ(ConvGetPendingOp(7), PENDING_EXECUTE);
    EXPECT_EQ(ConversationTable[2].pendingOp, PENDING_NONE);
    EXPECT_EQ(ConvFind(7), &ConversationTable[0]);

    ConvMarkTerminating(7, 202);
    EXPECT_FALSE(ConvIsTerminating(7, 201));
    EXPECT_TRUE(ConvIsTerminating(7, 202));

    // Removing by client alone would drop 7:201 here and lose its pending operation.
    ASSERT_TRUE(ConvRemove(7, 202));
    EXPECT_EQ(Pairs(), "7:201 8:300");
    EXPECT_EQ(ConversationTable[0].pendingOp, PENDING_EXECUTE);
    ASSERT_TRUE(ConvRemove(7, 201));
    EXPECT_FALSE(ConvClientExists(7));
}

// A walk starts with 0, passes each client back in to get the next, and ends when it gets 0. A
// window not in the table also gives 0, so a loop that removes the current client must fetch the
// next one first.
TEST_F(ConversationTableTest, NextClientWalksTheTableInOrder) {
    EXPECT_EQ(ConvNextClient(0), 0);
    ConvAdd(31, 1, "A", "T");
    ConvAdd(32, 2, "A", "T");
    ConvAdd(33, 3, "A", "T");
    EXPECT_EQ(ConvNextClient(0), 31);
    EXPECT_EQ(ConvNextClient(31), 32);
    EXPECT_EQ(ConvNextClient(32), 33);
    EXPECT_EQ(ConvNextClient(33), 0);
    EXPECT_EQ(ConvNextClient(99), 0);
}

TEST_F(ConversationTableTest, NamesAreCutToTheirFields) {
    // Next to the names in the record lie other fields: a long name must not reach them.
    ASSERT_TRUE(ConvAdd(1, 2, "APPLICATIONNAME", "TOPICNAMETOOLONG"));
    const Conversation &c = ConversationTable[0];
    // Eight characters are kept and a terminating NUL follows them: the 15 letters of
    // APPLICATIONNAME become APPLICAT.
    EXPECT_STREQ(c.applicationName, "APPLICAT");
    EXPECT_STREQ(c.topicName, "TOPICNAM");
    EXPECT_EQ(c.itemCount, 0);
    EXPECT_EQ(c.serverWindow, 2);

    ASSERT_TRUE(ConvAddItem(1, "ITEMNAMEISLONG"));
    EXPECT_STREQ(c.items[0].itemName, "ITEMNAME");
    EXPECT_STREQ(c.items[0].valueText, "");
    // The lookup compares with the name as stored, so the cut form finds the item, in either case.
    EXPECT_NE(ConvFindItem(1, "itemname"), nullptr);
}

TEST_F(ConversationTableTest, ItemsAreFoundWithTheLettersAToZFolded) {
    ConvAdd(1, 2, "A", "T");
    ASSERT_TRUE(ConvAddItem(1, "PRICE"));
    ASSERT_TRUE(ConvAddItem(1, "R1C1"));
    // These bytes have partners 0x20 away, such as 0xC4 and 0xE4 or 0x40 and 0x60, so a comparison
    // that sets that bit in every byte would match the wrong names below.
    ASSERT_TRUE(ConvAddItem(1, "\xC4@[_"));
    EXPECT_EQ(ConvFindItem(1, "price"), &ConversationTable[0].items[0]);
    EXPECT_EQ(ConvFindItem(1, "r1c1"), &ConversationTable[0].items[1]);
    struct Case {
        const char *name;
        bool found;
    } cases[] = {
        {"\xC4@[_", true},  {"\xE4@[_", false},  // a letter beyond A to Z stays itself
        {"\xC4`[_", false},  // '@' and '`' differ by the case bit, but are no letters
        {"\xC4@{_", false},  // likewise '[' and '{'
        {"PRIC", false},    {"PRICES", false},  {"", false},
    };
    for (const Case &k : cases) EXPECT_EQ(ConvFindItem(1, k.name) != nullptr, k.found) << k.name;
    EXPECT_EQ(ConvFindItem(2, "PRICE"), nullptr);  // no conversation
}

TEST_F(ConversationTableTest, AddItemStopsAtFiveAndWithoutAConversation) {
    EXPECT_FALSE(ConvAddItem(1, "A"));
    ConvAdd(1, 2, "A", "T");
    const char *names[] = {"I1", "I2", "I3", "I4", "I5"};
    for (const char *n : names) ASSERT_TRUE(ConvAddItem(1, n));
    // The sixth item is refused without touching the five held, and it cannot be found afterwards.
    EXPECT_FALSE(ConvAddItem(1, "I6"));
    EXPECT_EQ(ConversationTable[0].itemCount, MAX_ADVISE_ITEMS);
    EXPECT_EQ(ConvFindItem(1, "I6"), nullptr);
}

TEST_F(ConversationTableTest, RemoveItemPacksTheList) {
    ConvAdd(1, 2, "A", "T");
    ConvAddItem(1, "I1");
    ConvAddItem(1, "I2");
    ConvAddItem(1, "I3");
    EXPECT_FALSE(ConvRemoveItem(1, "I4"));
    EXPECT_EQ(ConversationTable[0].itemCount, 3);
    // Removal folds case as the lookup does. I2 and I3 then move down one place, so a pointer from
    // ConvFindItem taken before a removal may show another item afterwards.
    ASSERT_TRUE(ConvRemoveItem(1, "i1"));
    const Conversation &c = ConversationTable[0];
    ASSERT_EQ(c.itemCount, 2);
    EXPECT_STREQ(c.items[0].itemName, "I2");
    EXPECT_STREQ(c.items[1].itemName, "I3");
    EXPECT_FALSE(ConvRemoveItem(9, "I2"));
}

// A value ends at the first carriage return, at the NUL, or after eight characters, whichever
// comes first. The cases reuse one item, so each store must end its own text: after "12345678",
// the input "1234567\r9" must leave seven characters and no old 8.
TEST_F(ConversationTableTest, ValueStopsAtLineEndOrNulAndIsCutToEight) {
    ConvAdd(1, 2, "A", "T");
    ConvAddItem(1, "V");
    struct Case {
        const char *text;
        const char *stored;
    } cases[] = {
        {"42\r\n", "42"},          {"", ""},
        {"7\n8", "7\n8"},  // only the carriage return ends it
        {"12345678", "12345678"},  {"123456789ABC", "12345678"},
        {"1234567\r9", "1234567"},
    };
    for (const Case &k : cases) {
        invalidations = 0;
        ASSERT_TRUE(ConvSetItemValue(1, "v", k.text));
        EXPECT_STREQ(ConversationTable[0].items[0].valueText, k.stored) << k.text;
        // Exactly one repaint for each store, even when the text stays the same, as when
        // "123456789ABC" is cut to the "12345678" already held.
        EXPECT_EQ(invalidations, 1);
        EXPECT_EQ(invalidated, 0x1234);
    }
    // The record after the value is untouched by a long one.
    ConvAddItem(1, "W");
    ConvSetItemValue(1, "V", "AAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_STREQ(ConversationTable[0].items[1].itemName, "W");

    invalidations = 0;
    // An unknown item and an unknown client both fail before the repaint, so the count stays at 0.
    EXPECT_FALSE(ConvSetItemValue(1, "X", "1"));
    EXPECT_FALSE(ConvSetItemValue(5, "V", "1"));
    EXPECT_EQ(invalidations, 0);
}

}  // namespace
