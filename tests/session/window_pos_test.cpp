// Windows that move and change size: MoveWindow and SetWindowPos set the rectangle the session
// keeps, and the window hears WM_MOVE and WM_SIZE of every change, maximising and restoring
// included, and once before it is first shown.
#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

using WindowPos = ProbeTest;

TEST_F(WindowPos, MovesAndSizesAreKeptAndTheWindowHearsOfEachChange) {
    uint16_t p = probe("place", "P");
    ASSERT_TRUE(p);
    // The probe's window is made at 10,10 and 200x100, with a sizing frame of 4 and a caption
    // of 20: its client area at 14,34 on the screen and 192x72. The child has no frame: its
    // client area is its rectangle, in the window's client area.
    EXPECT_EQ(trace(),
              "size0:192x72 move:14,34"
              " |movewindow move:34,64 size0:292x172"
              " |child child.move:7,8 child.size0:60x50"
              " |nosize move:54,84"
              " |nomove size0:242x122"
              " |same"
              " |maximize move:0,20 size2:640x460"
              " |restore move:54,84 size0:242x122"
              " |minimize size1:0x0"
              " |restore size0:242x122");
    EXPECT_EQ(value("P", "maxclient"), "640x460");
    EXPECT_EQ(value("P", "client"), "242x122");

    auto w = windowByHandle(p);
    ASSERT_TRUE(w);
    EXPECT_EQ((std::vector<int>{w->x, w->y, w->w, w->h}), (std::vector<int>{50, 60, 250, 150}));
    EXPECT_FALSE(w->maximized);
    auto kids = children(p);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].parent, p);
    EXPECT_EQ((std::vector<int>{kids[0].x, kids[0].y, kids[0].w, kids[0].h}),
              (std::vector<int>{7, 8, 60, 50}));
}

TEST_F(WindowPos, TheSystemMenuMaximisesAndRestoresWithTheSizesToMatch) {
    probe("place", "Q");
    ASSERT_TRUE(menu("Q", "Ma&ximize").ok);
    waitIdle();
    ASSERT_TRUE(window("Q"));
    EXPECT_TRUE(window("Q")->maximized);
    ASSERT_TRUE(menu("Q", "&Restore").ok);
    waitIdle();
    std::string t = trace();
    EXPECT_EQ(t.substr(t.rfind("|restore size0:242x122") + 22),
              " move:0,20 size2:640x460 move:54,84 size0:242x122");
}

}  // namespace
