// The Clipboard Viewer: what it shows of the clipboard, read from its window's facts as `win
// screen` and the renderer have them, beside a RELAYHUB that serves the requests.
#include "relay_fixture.h"

namespace relay_test {
namespace {

class ClipViewer : public RelayTest {
  protected:
    // Starts the Clipboard Viewer by its name, as a user does; its window once it waits.
    uint16_t startViewer() {
        EXPECT_GE(run("clipbrd"), 32) << "the Clipboard Viewer did not start";
        waitIdle("Clipboard");
        auto w = windowsOfClass("Clipboard");
        EXPECT_EQ(w.size(), 1u);
        return w.empty() ? 0 : w[0].hwnd;
    }
    // The text of the viewer's control: 1 the line of formats, 2 what it shows.
    std::string control(uint16_t id) {
        auto w = windowsOfClass("Clipboard");
        if (w.empty()) return "(no viewer)";
        for (auto &c : children(w[0].hwnd))
            if (c.id == id) return c.title;
        return "(no control " + std::to_string(id) + ")";
    }
    std::string formats() { return control(1); }
    std::string shown() { return control(2); }

    // What the clipboard test program's Put bare puts: 32 bytes, none of them zero.
    static std::string bareRequest() {
        std::string s = "nosuchprogram_";
        for (int i = static_cast<int>(s.size()); i < 32; i++) s += static_cast<char>('a' + i % 26);
        return s;
    }
};

// CF_TEXT is shown as it is, every format is named, and RELAYHUB starts nothing for it.
TEST_F(ClipViewer, ShowsTextAndNamesEveryFormat) {
    startWithHub();
    startViewer();
    EXPECT_EQ(formats(), "The clipboard is empty.");
    EXPECT_EQ(shown(), "");
    startCbtest("C");
    struct Case {
        const char *item, *formats;
    };
    for (auto c : {Case{"Copy", "Formats: Text"},
                   Case{"Copy named", "Formats: Text, Ruled Note, Format 0205"}}) {
        SCOPED_TRACE(c.item);
        cbtestMenu("C", c.item);
        EXPECT_EQ(formats(), c.formats);
        EXPECT_EQ(shown(), "some copied text");
        EXPECT_TRUE(clipboardFormat(1));
    }
    EXPECT_TRUE(hubStarts().empty());
    EXPECT_FALSE(clipboardFormat(kReplyFormat));
}

// A request on the clipboard is shown up to the end of its block (this one holds no zero byte
// and has Z's behind it in the heap), alone while nobody serves it, and with RELAYHUB's reply
// beside it once it is served; `win screen` shows what the viewer shows.
TEST_F(ClipViewer, ShowsARequestWhileTheClipboardHoldsOne) {
    struct Case {
        bool hub;
        std::string formats, shown;
    };
    const std::vector<Case> cases = {
        {false, "Formats: Launch Request", "Launch Request: " + bareRequest()},
        {true, "Formats: Launch Request, Launch Reply",
         "Launch Request: " + bareRequest() + "\r\nLaunch Reply: " + kReport + "File not found"},
    };
    startWithHub();
    ASSERT_TRUE(menu("RelayHub", "&Close").ok);
    waitIdle();
    ASSERT_FALSE(hubRunning());
    startViewer();
    startCbtest("P");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hub ? "served" : "nobody serves it");
        if (c.hub) {
            run("relayhub");
            waitIdle("RelayHub");
        }
        cbtestMenu("P", "Put bare");
        EXPECT_EQ(formats(), c.formats);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(hubStarts().size(), c.hub ? 1u : 0u);
        auto screen = testing_session::runProgram(testing_session::bin("win"), {"screen", "--dir", dir_});
        EXPECT_EQ(screen.code, 0);
        EXPECT_NE(screen.out.find("\"Launch Request: " + bareRequest()), std::string::npos)
            << screen.out;
    }
}

// The viewer keeps to the chain: RELAYHUB's main window and a second viewer hear of every change
// through it, the chain mends when a window in it leaves, and it leaves the chain when it ends.
TEST_F(ClipViewer, KeepsToTheChainsRules) {
    startSession();
    startCbtest("A", "view");
    uint16_t viewer = startViewer();
    startCbtest("B", "view");
    EXPECT_EQ(snapshot().clipViewer, cbtestWindow("B"));
    startCbtest("C");
    cbtestMenu("A", "Reset");
    cbtestMenu("C", "Copy");
    EXPECT_EQ(events("A"), "d");  // passed on by the viewer
    EXPECT_EQ(shown(), "some copied text");

    // A, its next, leaves: it takes A's next (none) and hears nothing more of A.
    cbtestMenu("A", "Leave");
    cbtestMenu("A", "Reset");
    cbtestMenu("B", "Reset");
    cbtestMenu("C", "Copy named");
    EXPECT_EQ(events("A"), "");
    EXPECT_EQ(events("B"), "d");
    EXPECT_EQ(formats(), "Formats: Text, Ruled Note, Format 0205");

    // It ends: B, before it, is told, and the chain is B alone.
    cbtestMenu("B", "Reset");
    ASSERT_TRUE(menu(std::to_string(viewer), "&Close").ok);
    waitIdle();
    EXPECT_FALSE(windowByHandle(viewer));
    EXPECT_EQ(events("B"), "c");
    cbtestMenu("B", "Reset");
    cbtestMenu("C", "Copy");
    EXPECT_EQ(events("B"), "d");
    EXPECT_EQ(snapshot().clipViewer, cbtestWindow("B"));
}

}  // namespace
}  // namespace relay_test
