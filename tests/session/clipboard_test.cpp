// The clipboard: one opener, EmptyClipboard, the viewer chain and its notifications.
#include <algorithm>

#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

using Clipboard = ProbeTest;

constexpr uint16_t CF_TEXT = 1;

TEST_F(Clipboard, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    probe("clipopen", "A");
    ASSERT_EQ(value("A", "open"), "1");
    probe("tryopen", "B");
    EXPECT_EQ(value("B", "open"), "0");
    ASSERT_TRUE(menu("A", "Close clipboard").ok);
    waitIdle();
    EXPECT_EQ(value("A", "closed"), "1");
    probe("tryopen", "C");
    EXPECT_EQ(value("C", "open"), "1");
}

TEST_F(Clipboard, EmptyFreesTheBlocksAndTellsTheOldOwner) {
    uint32_t before = snapshot().heapUsed;
    uint16_t a = probe("owner", "A", "hello");
    ASSERT_EQ(value("A", "set"), "1");
    auto text = clipboardFormat(CF_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), std::string("hello", 6));
    EXPECT_GT(snapshot().heapUsed, before);
    EXPECT_EQ(snapshot().clipOwner, a);

    uint16_t b = probe("empty", "B");
    EXPECT_EQ(value("B", "empty"), "1");
    auto s = snapshot();
    EXPECT_TRUE(s.clipboard.empty());
    EXPECT_EQ(s.heapUsed, before) << "the heap is back where it was";
    EXPECT_EQ(s.clipOwner, b);
    EXPECT_EQ(value("A", "destroyclip"), "1");
}

TEST_F(Clipboard, WhatTheOpenerReadsFollowsItsOwnEmptyAndSet) {
    probe("owner", "A", "old");
    probe("rewrite", "B", "new");
    EXPECT_EQ(value("B", "before"), "old");
    EXPECT_EQ(value("B", "empty"), "1");
    EXPECT_EQ(value("B", "emptied"), "none");
    EXPECT_EQ(value("B", "set"), "1");
    EXPECT_EQ(value("B", "after"), "new");
    EXPECT_EQ(value("B", "close"), "1");
    EXPECT_EQ(value("B", "closed"), "none") << "GetClipboardData needs the clipboard open";
    auto text = clipboardFormat(CF_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), std::string("new", 4));
    // A close after nothing changed gives the clipboard back too, one task after the other.
    probe("tryopen", "C");
    EXPECT_EQ(value("C", "open"), "1");
    probe("tryopen", "D");
    EXPECT_EQ(value("D", "open"), "1");
    EXPECT_EQ(snapshot().clipOpener, 0);
}

// Blocks a task makes while it holds the clipboard open are what it asked for, whether the first
// small one takes the block the open kept for it or not, and no block of the open's is left.
TEST_F(Clipboard, BlocksMadeWhileTheClipboardIsOpenAreAsAskedAndNoneIsLeftOver) {
    probe("keptalloc", "K");
    EXPECT_EQ(value("K", "open"), "1");
    EXPECT_EQ(value("K", "a"), "10 zero");
    EXPECT_EQ(value("K", "b"), "10");
    EXPECT_EQ(value("K", "c"), "3000");
    EXPECT_EQ(value("K", "close"), "1");
    std::vector<uint32_t> sizes;
    for (auto &b : snapshot().blocks) {
        EXPECT_FALSE(b.clipboard);
        sizes.push_back(b.size);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<uint32_t>{10, 10, 3000}));
}

// The same in a heap with room for the large block, but not for it beside the block the open
// keeps: the large block has the room all the same.
class ClipboardSmallHeap : public ProbeTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.heap = "3200";
        startSession(o);
    }
};

TEST_F(ClipboardSmallHeap, ALargeBlockHasTheRoomOfTheBlockTheOpenKept) {
    probe("keptalloc", "K");
    EXPECT_EQ(value("K", "a"), "10 zero");
    EXPECT_EQ(value("K", "c"), "3000");
}

// A block on the clipboard is put again only as what it is: the second format is refused, even
// right after the first set, which the task sent without waiting for it.
TEST_F(Clipboard, OneBlockIsPutAsOneFormatOnly) {
    expectCleanLog_ = false;
    probe("twoformats", "A");
    EXPECT_EQ(value("A", "first"), "1");
    EXPECT_EQ(value("A", "second"), "0");
    EXPECT_EQ(value("A", "again"), "1") << "again as what it is";
    EXPECT_EQ(value("A", "close"), "1");
    auto s = snapshot();
    ASSERT_EQ(s.clipboard.size(), 1u);
    EXPECT_EQ(s.clipboard[0].format, CF_TEXT);
    EXPECT_EQ(logged("refused", "SetClipboardData with a block the clipboard holds").size(), 1u);
}

// The block that a set replaces is freed before SetClipboardData returns: the program finds it
// gone at once.
TEST_F(Clipboard, TheReplacedBlockIsFreedBeforeTheSetReturns) {
    probe("replace", "R");
    EXPECT_EQ(value("R", "a"), "1");
    EXPECT_EQ(value("R", "b"), "1");
    EXPECT_EQ(value("R", "replaced"), "0") << "the replaced block is still alive";
    EXPECT_EQ(value("R", "now"), "second");
    EXPECT_EQ(value("R", "close"), "1");
}

TEST_F(Clipboard, CloseNotifiesTheViewerAndReturnsAfterIt) {
    probe("addviewer", "V");
    EXPECT_EQ(value("V", "drawsatset"), "1") << "SetClipboardViewer notifies the new viewer";
    probe("writer", "W", "data");
    EXPECT_EQ(value("W", "close"), "1");
    // The viewer saw the data inside the close, and what it added was there when it returned.
    EXPECT_EQ(value("V", "saw"), "data");
    EXPECT_EQ(value("W", "after"), "added by V");
    // Its own write inside the notification notified it again, nested.
    EXPECT_EQ(value("V", "maxdepth"), "2");
    EXPECT_EQ(value("V", "draws"), "3");
}

TEST_F(Clipboard, ViewersChainAndLeaveIt) {
    uint16_t v1 = probe("viewer", "V1");
    uint16_t v2 = probe("viewer", "V2");
    EXPECT_EQ(value("V1", "prev"), "0x0000");
    EXPECT_EQ(value("V2", "prev"), hex(v1)) << "SetClipboardViewer returns the previous viewer";
    EXPECT_EQ(value("V2", "drawsatset"), "1");
    EXPECT_EQ(snapshot().clipViewer, v2);

    probe("writer", "W1", "one");
    EXPECT_EQ(value("V2", "draws"), "2");
    EXPECT_EQ(value("V1", "draws"), "2") << "the first viewer passes the notice on";

    // The first viewer leaves: the message goes to it and along the chain, and its successor
    // becomes the first viewer.
    ASSERT_TRUE(menu("V2", "Leave chain").ok);
    waitIdle();
    EXPECT_EQ(value("V2", "left"), "1");
    EXPECT_EQ(value("V2", "cbchain"), "1");
    EXPECT_EQ(value("V1", "cbchain"), "1");
    EXPECT_EQ(snapshot().clipViewer, v1);

    probe("writer", "W2", "two");
    EXPECT_EQ(value("V1", "draws"), "3");
    EXPECT_EQ(value("V2", "draws"), "2");
}

TEST_F(Clipboard, FormatsAreCountedAskedForAndEnumeratedInTheOrderPut) {
    probe("formats", "A");
    EXPECT_EQ(value("A", "count0"), "0");
    EXPECT_EQ(value("A", "count"), "3");
    EXPECT_EQ(value("A", "order"), "0x0201,0x0001,0x0202");
    EXPECT_EQ(value("A", "afterlast"), "0x0000");
    EXPECT_EQ(value("A", "afterabsent"), "0x0000");
    EXPECT_EQ(value("A", "text"), "1");
    EXPECT_EQ(value("A", "oemtext"), "0");

    // Another task counts and asks without opening the clipboard; it enumerates only when open.
    probe("seeformats", "B");
    EXPECT_EQ(value("B", "count"), "3");
    EXPECT_EQ(value("B", "text"), "1");
    EXPECT_EQ(value("B", "enum"), "0x0000");

    probe("empty", "C");
    probe("seeformats", "D");
    EXPECT_EQ(value("D", "count"), "0");
    EXPECT_EQ(value("D", "text"), "0");
}

// The opener that knows what the clipboard holds enumerates it by itself: in the order put, a
// format put again in its place, nothing of what an empty took.
TEST_F(Clipboard, FormatsEnumeratedAtOnceAfterTheOpenAndTheSets) {
    probe("enumatonce", "A");
    EXPECT_EQ(value("A", "reopened"), "0x0201,0x0001");
    EXPECT_EQ(value("A", "afterset"), "0x0201,0x0001,0x0202");
    EXPECT_EQ(value("A", "afterempty"), "0x0007");
}

TEST_F(Clipboard, GetClipboardViewerGivesTheFirstViewer) {
    probe("getviewer", "G0");
    EXPECT_EQ(value("G0", "viewer"), "0x0000");
    uint16_t v1 = probe("viewer", "V1");
    uint16_t v2 = probe("viewer", "V2");
    probe("getviewer", "G1");
    EXPECT_EQ(value("G1", "viewer"), hex(v2));
    ASSERT_TRUE(menu("V2", "Leave chain").ok);
    waitIdle();
    probe("getviewer", "G2");
    EXPECT_EQ(value("G2", "viewer"), hex(v1));
}

TEST_F(Clipboard, ChangeClipboardChainForNoWindowFailsAndSendsNothing) {
    expectCleanLog_ = false;
    uint16_t v = probe("viewer", "V");
    probe("badchain", "P", "0x2FF4");
    EXPECT_EQ(value("P", "result"), "0");
    EXPECT_EQ(value("V", "cbchain"), "") << "no WM_CHANGECBCHAIN went to the viewer";
    EXPECT_EQ(snapshot().clipViewer, v);
    EXPECT_EQ(logged("refused", "ChangeClipboardChain for 0x2FF4, no such window").size(), 1u);
}

TEST_F(Clipboard, OutputDebugStringGoesToTheLog) {
    probe("debug", "D");
    auto lines = logged("debug", "probe D says hello");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("probe D says hello")) << lines[0];
}

}  // namespace
