// The clipboard's state on its own, with a heap of its own, without a session.
#include <gtest/gtest.h>

#include <cstring>

#include "clipboard_state.h"
#include "windows_constants.h"

namespace {

using session::ClipboardState;

constexpr uint32_t kTask = 1, kOther = 2;
constexpr uint16_t kWnd = 0x2000, kViewer = 0x2004;

class ClipboardStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(heap_.create(4096, &error)) << error;
    }

    uint16_t block(uint32_t size = 16) { return heap_.alloc(size, GMEM_MOVEABLE, kTask); }
    // A freed handle has no entry, which is how the tests see that the clipboard gave a block back
    // to the heap.
    bool live(uint16_t h) { return heap_.entry(h) != nullptr; }

    // Has to stay above clip_, which is built on it: members are made in this order and destroyed
    // in reverse, so the heap outlives the clipboard.
    session::GlobalHeap heap_;
    ClipboardState clip_{heap_};
};

TEST_F(ClipboardStateTest, OneOpenerAtATimeAndCloseSaysWhetherItChanged) {
    // Starts as true, so that the first EXPECT_FALSE(changed) holds only if a close wrote to it.
    bool changed = true;
    EXPECT_FALSE(clip_.close(kTask, &changed));  // not open
    EXPECT_TRUE(clip_.open(kTask, kWnd));
    EXPECT_FALSE(clip_.open(kOther, 0));
    EXPECT_FALSE(clip_.open(kTask, kWnd));  // not twice either
    EXPECT_FALSE(clip_.close(kOther, &changed));
    EXPECT_TRUE(clip_.close(kTask, &changed));
    EXPECT_FALSE(changed);  // nothing was put: no viewer is due a notification

    ASSERT_TRUE(clip_.open(kOther, 0));
    EXPECT_EQ(clip_.put(CF_TEXT, block()), ClipboardState::Put::Ok);
    EXPECT_TRUE(clip_.close(kOther, &changed));
    EXPECT_TRUE(changed);
    ASSERT_TRUE(clip_.open(kTask, kWnd));
    EXPECT_TRUE(clip_.close(kTask, &changed));
    EXPECT_FALSE(changed) << "a change is reported to the close that follows it only";
}

TEST_F(ClipboardStateTest, PutTakesTheBlockAndFreesTheOneItReplaces) {
    ASSERT_TRUE(clip_.open(kTask, kWnd));
    uint16_t first = block(), second = block();
    ASSERT_EQ(clip_.put(CF_TEXT, first), ClipboardState::Put::Ok);
    EXPECT_TRUE(heap_.entry(first)->clipboard);
    // Putting the block already held for this format must not count as replacing it, or the block
    // would be freed while the clipboard still names it.
    EXPECT_EQ(clip_.put(CF_TEXT, first), ClipboardState::Put::Ok);  // again as what it is
    EXPECT_TRUE(live(first));
    // With one block under two formats, replacing either would free the block the other still
    // refers to.
    EXPECT_EQ(clip_.put(CF_OEMTEXT, first), ClipboardState::Put::HeldForAnotherFormat);
    EXPECT_EQ(clip_.put(CF_TEXT, second), ClipboardState::Put::Ok);
    EXPECT_FALSE(live(first));
    EXPECT_EQ(clip_.data(CF_TEXT), second);
    EXPECT_EQ(clip_.data(CF_OEMTEXT), 0);
    // A put that fails must leave the format's present block in place: the new handle is checked
    // before the old block is given up.
    EXPECT_EQ(clip_.put(CF_TEXT, 0x7FFE), ClipboardState::Put::NoSuchBlock);
    EXPECT_EQ(clip_.data(CF_TEXT), second);
}

TEST_F(ClipboardStateTest, EmptyFreesEveryBlockAndMakesTheOpenerTheOwner) {
    ASSERT_TRUE(clip_.open(kTask, kWnd));
    uint16_t a = block(), b = block();
    clip_.put(CF_TEXT, a);
    clip_.put(0xC000, b);
    clip_.empty();
    EXPECT_FALSE(live(a));
    EXPECT_FALSE(live(b));
    EXPECT_TRUE(clip_.formats().empty());
    // The owner is the window given to open, not the task, and it is set by empty, not by open.
    EXPECT_EQ(clip_.owner(), kWnd);
    bool changed = false;
    clip_.close(kTask, &changed);
    EXPECT_TRUE(changed);
}

TEST_F(ClipboardStateTest, ADosSetIsABlockOfExactlyItsBytes) {
    const uint8_t text[] = {'a', 'b', 0, 'c'};
    // The zero in the middle shows that the length is taken from the span, not from a terminator:
    // all 4 bytes are copied.
    uint16_t h = clip_.copyIn(kTask, text);
    ASSERT_NE(h, 0);
    EXPECT_EQ(heap_.entry(h)->size, 4u);
    EXPECT_EQ(std::memcmp(heap_.bytes(h).data(), text, 4), 0);
    EXPECT_EQ(heap_.entry(h)->flags & GMEM_DDESHARE, GMEM_DDESHARE);
    // No bytes still make a real block of size 0, so a return of 0 is left to mean failure, as
    // with the 8192 bytes below in a heap of 4096.
    uint16_t none = clip_.copyIn(kTask, {});
    ASSERT_NE(none, 0);
    EXPECT_EQ(heap_.entry(none)->size, 0u);
    std::vector<uint8_t> big(8192);
    EXPECT_EQ(clip_.copyIn(kTask, big), 0);  // more than the heap holds
}

TEST_F(ClipboardStateTest, RegisteredFormatsAreOneNumberPerNameInAnyCase) {
    EXPECT_EQ(clip_.registerFormat(""), 0);
    uint16_t f = clip_.registerFormat("Rich Text");
    EXPECT_EQ(f, 0xC000);
    EXPECT_EQ(clip_.registerFormat("RICH text"), f);
    EXPECT_EQ(clip_.registerFormat("Link"), 0xC001);
    // The two names above took 0xC000 and 0xC001, so the loop uses up the rest. The counter has 32
    // bits because a uint16_t would wrap after 0xFFFF and the loop would not end.
    for (uint32_t i = 0xC002; i <= 0xFFFF; ++i)
        ASSERT_EQ(clip_.registerFormat("f" + std::to_string(i)), i);
    EXPECT_EQ(clip_.registerFormat("one more"), 0);
    EXPECT_EQ(clip_.registerFormat("link"), 0xC001);  // a known name still has its number
}

TEST_F(ClipboardStateTest, FormatNames) {
    clip_.registerFormat("Rich Text");
    struct Case {
        uint16_t format;
        const char *name;
    };
    // Only "Rich Text" is registered, as 0xC000, and its name comes back in capitals. 0xC001 has
    // no name yet and 0x0100 is not in the private range, so both are shown as plain numbers.
    for (auto c : {Case{CF_TEXT, "CF_TEXT"}, Case{CF_OEMTEXT, "CF_OEMTEXT"},
                   Case{0xC000, "RICH TEXT"}, Case{0x0201, "private 0x0201"},
                   Case{0xC001, "0xC001"}, Case{0x0100, "0x0100"}})
        EXPECT_EQ(clip_.formatName(c.format), c.name) << c.format;
}

TEST_F(ClipboardStateTest, TheChainAndTheHooks) {
    clip_.setViewer(kViewer);
    // The arguments are the window that leaves and the one after it. The state knows the first
    // viewer alone, so only the first one's leaving moves it to the next.
    clip_.leaveChain(kWnd, 0x2008);  // not the first: the first stays
    EXPECT_EQ(clip_.viewer(), kViewer);
    clip_.leaveChain(kViewer, 0x2008);
    EXPECT_EQ(clip_.viewer(), 0x2008);

    ASSERT_TRUE(clip_.open(kTask, kWnd));
    clip_.empty();  // kWnd owns it
    clip_.setViewer(kWnd);
    // One window is owner, first viewer and opener here, and its end has to clear all three roles.
    clip_.windowGone(kWnd);
    EXPECT_EQ(clip_.owner(), 0);
    EXPECT_EQ(clip_.viewer(), 0);
    EXPECT_FALSE(clip_.isOpener(kTask));  // its opener window went: the clipboard is free
    EXPECT_TRUE(clip_.open(kOther, 0));
    // kOther opened with window 0, so the end of a window cannot release its hold; only taskGone
    // for that same task does.
    clip_.windowGone(kWnd);
    EXPECT_TRUE(clip_.isOpener(kOther));  // opened without a window: the task holds it
    clip_.taskGone(kTask);
    EXPECT_TRUE(clip_.isOpener(kOther));
    clip_.taskGone(kOther);
    EXPECT_TRUE(clip_.open(kTask, 0));
}

TEST_F(ClipboardStateTest, FormatsKeepTheOrderTheyCameInUntilEmptied) {
    ASSERT_TRUE(clip_.open(kTask, kWnd));
    uint16_t held = block();
    ASSERT_EQ(clip_.put(0x0201, held), ClipboardState::Put::Ok);
    ASSERT_EQ(clip_.put(CF_TEXT, block()), ClipboardState::Put::Ok);
    // CF_TEXT keeps its second place although its block is a new one; counting it as a new arrival
    // would list it twice.
    ASSERT_EQ(clip_.put(CF_TEXT, block()), ClipboardState::Put::Ok);  // replaced, same place
    // Puts that fail leave no trace in the order.
    EXPECT_EQ(clip_.put(CF_OEMTEXT, 0x7FF0), ClipboardState::Put::NoSuchBlock);
    EXPECT_EQ(clip_.put(CF_DIB, held), ClipboardState::Put::HeldForAnotherFormat);
    EXPECT_EQ(clip_.formatOrder(), (std::vector<uint16_t>{0x0201, CF_TEXT}));
    clip_.empty();
    EXPECT_TRUE(clip_.formatOrder().empty());
    // The order starts afresh after empty, with no place kept for the earlier formats.
    ASSERT_EQ(clip_.put(CF_DIB, block()), ClipboardState::Put::Ok);
    EXPECT_EQ(clip_.formatOrder(), (std::vector<uint16_t>{CF_DIB}));
}

}  // namespace
