// RELAYHUB's clipboard work, watched by other viewers in the chain and pushed into its failure
// paths: chain changes, a clipboard held open by someone else, out of memory for real, and
// requests that no DOS client would send.
#include <map>

#include "fact_text.h"
#include "relay_fixture.h"

namespace relay_test {
namespace {

class Handler : public RelayTest {
  protected:
    // A and B are viewers: A joins before RELAYHUB (so it follows it in the chain), B after it
    // (so it comes first). Their records start empty.
    void startChain(StartOptions o = {}) {
        startSession(o);
        startCbtest("A", "view");
        run("relayhub");
        waitIdle("RelayHub");
        startCbtest("B", "view");
        cbtestMenu("A", "Reset");
        cbtestMenu("B", "Reset");
    }
    void reset(std::initializer_list<const char *> names) {
        for (auto n : names) cbtestMenu(n, "Reset");
    }
};

TEST_F(Handler, ViewersOnBothSidesSeeEveryChange) {
    startChain();
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);
    // The request's change reaches B before RELAYHUB and A only once it was served; the reply's
    // own change comes nested inside it, from RELAYHUB's close, to both; the client's final
    // emptying comes last.
    EXPECT_EQ(events("B"), "dRd");
    EXPECT_EQ(events("A"), "RRd");
    EXPECT_EQ(hubStarts().size(), 1u);

    // A change that is no request is only passed on.
    reset({"A", "B"});
    startCbtest("C");
    cbtestMenu("C", "Copy");
    EXPECT_EQ(events("B"), "d");
    EXPECT_EQ(events("A"), "d");
    EXPECT_EQ(hubStarts().size(), 1u);
    EXPECT_TRUE(clipboardFormat(1));  // CF_TEXT is still there
}

TEST_F(Handler, ItsSuccessorLeavingTheChain) {
    startSession();
    startCbtest("A0", "view");
    startCbtest("A1", "view");
    run("relayhub");
    waitIdle("RelayHub");
    startCbtest("B", "view");
    reset({"A0", "A1", "B"});
    // Chain: B, RELAYHUB, A1, A0. A1, RELAYHUB's successor, leaves.
    cbtestMenu("A1", "Leave");
    EXPECT_EQ(events("B"), "c");
    EXPECT_EQ(events("A0"), "c");  // sent on to the new successor
    EXPECT_EQ(events("A1"), "");
    reset({"A0", "A1", "B"});
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(events("A0"), "RRd");
    EXPECT_EQ(events("A1"), "");
}

TEST_F(Handler, AnotherWindowLeavingTheChain) {
    startSession();
    startCbtest("A0", "view");
    startCbtest("A1", "view");
    run("relayhub");
    waitIdle("RelayHub");
    startCbtest("B", "view");
    reset({"A0", "A1", "B"});
    // Chain: B, RELAYHUB, A1, A0. A0, at the end, leaves: RELAYHUB keeps its successor.
    cbtestMenu("A0", "Leave");
    EXPECT_EQ(events("A1"), "c");
    EXPECT_EQ(events("A0"), "");
    // B, the first viewer, leaves too: RELAYHUB becomes the first.
    cbtestMenu("B", "Leave");
    EXPECT_EQ(events("A1"), "cc");
    EXPECT_EQ(snapshot().clipViewer, hub().hwnd);
    reset({"A0", "A1", "B"});
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(events("A1"), "RRd");
    EXPECT_EQ(events("A0"), "");
    EXPECT_EQ(events("B"), "");
}

TEST_F(Handler, ClipboardHeldOpenBySomeoneElse) {
    startChain();
    // B takes the clipboard when it hears of the request, before RELAYHUB does.
    cbtestMenu("B", "Grab");
    auto r = relaycmd({"true"});
    EXPECT_EQ(
        r.out,
        kBanner + "The clipboard is in use by another program: the reply could not be read\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(events("B"), "dg");
    EXPECT_EQ(events("A"), "x");  // passed on all the same
    EXPECT_TRUE(hubStarts().empty());
    EXPECT_EQ(snapshot().clipOpener, cbtestWindow("B"));
    cbtestMenu("B", "Release");

    // A program that holds the clipboard from the start: the client cannot even set its request.
    reset({"A", "B"});
    cbtestMenu("B", "Hold");
    r = relaycmd({"true"});
    EXPECT_EQ(r.out,
              kBanner + "The clipboard is in use by another program: the request was not sent\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(events("A"), "");
    EXPECT_TRUE(hubStarts().empty());
    cbtestMenu("B", "Release");

    // Served again once the clipboard is free. The first request is still there, without a
    // reply, its client gone: the client takes it for abandoned once it stays as it is.
    reset({"A", "B"});
    r = relaycmd({"true"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(events("A"), "RRd");
    EXPECT_EQ(hubStarts().size(), 1u);
}

struct OutOfMemoryCase {
    const char *name;
    const char *fail;  // "lock", "alloc", or "" for the heap limit
    bool launched;     // whether the command had started when memory ran out
};

class HandlerOutOfMemory : public Handler, public ::testing::WithParamInterface<OutOfMemoryCase> {};

TEST_P(HandlerOutOfMemory, BoxWhileTheClipboardIsOpenThenNoReply) {
    auto &c = GetParam();
    StartOptions o;
    bool heapLimit = !*c.fail;
    if (heapLimit) o.heap = "256";  // room for the request, none for a reply beside it
    startChain(o);
    if (*c.fail) fail(c.fail, "RELAYHUB");
    uint16_t hubWnd = hub().hwnd;

    BackgroundRun client("relaycmd", {"true"}, dir_);
    waitIdle("Error");
    auto box = window("Error");
    ASSERT_TRUE(box);
    const wire::WindowFacts &f = box->facts;
    EXPECT_EQ(f.text.get(), "Out of Memory");
    EXPECT_EQ(f.icon.get(), "hand");
    EXPECT_EQ(f.modal.get(), wire::Modality::System);
    EXPECT_EQ(f.buttons.get(), std::vector<std::string>{"OK"});
    EXPECT_EQ(snapshot().clipOpener, hubWnd);
    EXPECT_EQ(hubStarts().size(), c.launched ? 1u : 0u);
    EXPECT_EQ(events("A"), "");  // not yet passed on

    ASSERT_TRUE(click("Error", "OK").ok);
    auto r = client.finish();
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 1);
    waitIdle();
    EXPECT_FALSE(window("Error"));
    EXPECT_EQ(snapshot().clipOpener, 0);
    EXPECT_TRUE(snapshot().clipboard.empty());
    EXPECT_EQ(events("A"), "dd");  // the request's change, passed on after the box; the emptying
    EXPECT_EQ(hubStarts().size(), c.launched ? 1u : 0u);

    if (heapLimit) {
        EXPECT_EQ(logged("memory", "(RELAYHUB): GlobalAlloc of 256 bytes failed").size(), 1u);
        return;
    }
    // Memory is back: the next request is served.
    reset({"A"});
    r = relaycmd({"nosuchprogram"});
    EXPECT_EQ(r.out, kBanner + kReport + "File not found\r\n");
    EXPECT_EQ(events("A"), "RRd");
}

INSTANTIATE_TEST_SUITE_P(Paths, HandlerOutOfMemory,
                         ::testing::Values(OutOfMemoryCase{"LockingTheRequest", "lock", false},
                                           OutOfMemoryCase{"AllocatingTheReply", "alloc", true},
                                           OutOfMemoryCase{"HeapLimit", "", true}),
                         [](auto &info) { return std::string(info.param.name); });

// The request text as the test program makes it: its start, then letters.
std::string requestText(const std::string &start, size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) s += i < start.size() ? start[i] : char('a' + i % 26);
    return s;
}

TEST_F(Handler, RequestWithoutAZeroByteIsReadUpToItsSize) {
    startChain();
    startCbtest("P");
    cbtestMenu("P", "Put bare");
    EXPECT_EQ(events("P"), "PR");
    auto starts = hubStarts();
    ASSERT_EQ(starts.size(), 1u);
    // Had it read past the block, the text would go on with the Z's behind it.
    EXPECT_NE(starts[0].find(": \"" + requestText("nosuchprogram_", 32) + "\" -> 2"),
              std::string::npos)
        << starts[0];
    // The request stays on the clipboard beside the reply until somebody empties it.
    auto request = clipboardFormat(kRequestFormat);
    auto reply = clipboardFormat(kReplyFormat);
    ASSERT_TRUE(request && reply);
    EXPECT_EQ(request->bytes.size(), 32u);
    ASSERT_EQ(reply->bytes.size(), 256u);
    std::string text = kReport + "File not found";
    EXPECT_EQ(std::string(reply->bytes.begin(), reply->bytes.begin() + text.size() + 1),
              text + '\0');
}

// 255 characters are served; a longer request is not started at all (cut, it would start a
// command that nobody typed) and gets no reply, as a failed start without a row gets none.
TEST_F(Handler, RequestOfMoreThan255CharactersIsRefused) {
    startChain();
    struct Case {
        int size;
        bool started;
    };
    for (auto c : {Case{255, true}, Case{256, false}, Case{300, false}}) {
        SCOPED_TRACE(c.size);
        const std::string name = "P" + std::to_string(c.size);
        startCbtest(name, "long=" + std::to_string(c.size));
        reset({"A"});
        auto before = hubStarts().size();
        cbtestMenu(name, "Put long");
        auto starts = hubStarts();
        if (c.started) {
            EXPECT_EQ(events(name), "PR");
            ASSERT_EQ(starts.size(), before + 1);
            EXPECT_NE(starts.back().find(": \"" + requestText("nosuchprogram ", 255) + "\" -> 2"),
                      std::string::npos)
                << starts.back();
            EXPECT_EQ(events("A"), "RR");
        } else {
            EXPECT_EQ(events(name), "P-");
            EXPECT_EQ(starts.size(), before);
            EXPECT_FALSE(clipboardFormat(kReplyFormat));
            EXPECT_EQ(events("A"), "d");  // passed on all the same
        }
    }
}

// A request that was on the clipboard before RELAYHUB joined the chain was put there while
// nobody served it: its client has been told that no reply came, or has gone. The notification
// that joining brings does not start it; the next request is served as ever.
TEST_F(Handler, RequestOnTheClipboardWhenItJoinsIsNotServed) {
    startSession();
    startCbtest("P");
    cbtestMenu("P", "Put bare");
    EXPECT_EQ(events("P"), "P-");
    run("relayhub");
    waitIdle("RelayHub");
    EXPECT_TRUE(hubStarts().empty());
    EXPECT_FALSE(clipboardFormat(kReplyFormat));
    EXPECT_TRUE(clipboardFormat(kRequestFormat));

    auto r = relaycmd({"nosuchprogram"});
    EXPECT_EQ(r.out, kBanner + kReport + "File not found\r\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(hubStarts().size(), 1u);
    waitIdle();
    EXPECT_TRUE(snapshot().clipboard.empty());
}

TEST_F(Handler, NoRowLeavesNoReplyAndNoBlock) {
    startWithHub();
    fail("winexec", "", 8);
    auto r = relaycmd({"prog"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 1);
    waitIdle();
    auto s = snapshot();
    EXPECT_TRUE(s.blocks.empty());
    EXPECT_EQ(s.heapUsed, 0u);
    EXPECT_TRUE(s.clipboard.empty());
}

}  // namespace
}  // namespace relay_test
