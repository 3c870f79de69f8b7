// The clipboard: one opener, EmptyClipboard, the viewer chain and its notifications.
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

}  // namespace
