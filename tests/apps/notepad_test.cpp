// Notepad in a session: a file that is not there is said to be missing, and the answer to its
// question decides what Notepad goes on with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"

namespace {

using testing_session::SessionTest;

class Notepad : public SessionTest {
  protected:
    void SetUp() override { startSession(); }

    // The text of Notepad's edit field, or "(none)" without a Notepad window of that title.
    std::string editText(const std::string &title) {
        auto w = window(title);
        if (!w) return "(none)";
        auto kids = children(w->hwnd);
        return kids.empty() ? "(no edit field)" : kids.front().title;
    }
};

TEST_F(Notepad, AFileThatIsThereIsShownAndNothingIsAsked) {
    writeFile("THERE.TXT", "first line\r\nsecond\r\n");
    ASSERT_GE(run("notepad " + dir_ + "/THERE.TXT"), 32);
    waitIdle("Notepad - THERE.TXT");
    EXPECT_EQ(editText("Notepad - THERE.TXT"), "first line\r\nsecond\r\n");
    EXPECT_FALSE(window("Notepad"));
}

// Made with CW_USEDEFAULT, each Notepad lies a caption's height down and right of the one
// before, at three quarters of the screen, and its edit field fills its client area (inside the
// sizing frame of 4, under the caption of 20 and the menu bar of 18).
TEST_F(Notepad, NotepadsAreCascadedAndTheirEditFieldsFillTheirWindows) {
    writeFile("ONE.TXT", "one\r\n");
    writeFile("TWO.TXT", "two\r\n");
    ASSERT_GE(run("notepad " + dir_ + "/ONE.TXT"), 32);
    waitIdle("Notepad - ONE.TXT");
    ASSERT_GE(run("notepad " + dir_ + "/TWO.TXT"), 32);
    waitIdle("Notepad - TWO.TXT");
    int at = 0;
    for (const char *title : {"Notepad - ONE.TXT", "Notepad - TWO.TXT"}) {
        SCOPED_TRACE(title);
        auto w = window(title);
        ASSERT_TRUE(w);
        EXPECT_EQ((std::vector<int32_t>{w->x, w->y, w->w, w->h}),
                  (std::vector<int32_t>{at, at, 480, 360}));
        auto kids = children(w->hwnd);
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ((std::vector<int32_t>{kids[0].x, kids[0].y, kids[0].w, kids[0].h}),
                  (std::vector<int32_t>{0, 0, 480 - 8, 360 - 8 - 20 - 18}));
        at += 20;
    }
}

struct Answer {
    const char *button;
    const char *title;  // of Notepad's window afterwards, "" when Notepad has ended
};

class NotepadAnswer : public Notepad, public ::testing::WithParamInterface<Answer> {};

TEST_P(NotepadAnswer, AMissingFileIsSaidToBeMissingAndTheAnswerDecides) {
    ASSERT_GE(run("notepad " + dir_ + "/NEW.TXT"), 32);
    waitIdle("Notepad");
    auto box = window("Notepad");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->facts.kind.get(), wire::WindowKind::MessageBox);
    EXPECT_EQ(box->facts.text.get(),
              "Cannot find the NEW.TXT file.\n\nDo you want to create a new file?");
    EXPECT_EQ(box->facts.icon.get(), "exclamation");
    EXPECT_EQ(box->facts.buttons.get(), (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
    // The question is asked over Notepad's window, titled with the name until it is answered.
    auto main = window("Notepad - NEW.TXT");
    ASSERT_TRUE(main);
    EXPECT_EQ(box->facts.owner.get(), main->hwnd);

    ASSERT_TRUE(click("Notepad", GetParam().button).ok);
    waitIdle();
    EXPECT_FALSE(window("Notepad"));
    std::string title = GetParam().title;
    if (title.empty()) {
        EXPECT_FALSE(window("Notepad - NEW.TXT"));
        auto now = snapshot();
        for (auto &w : now.windows) EXPECT_NE(w.module, "NOTEPAD") << w.title;
        for (auto &t : now.tasks) EXPECT_NE(t.module, "NOTEPAD") << "Notepad still runs";
    } else {
        EXPECT_EQ(editText(title), "");
        auto w = window(title);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->visible);
        EXPECT_TRUE(w->enabled);
        EXPECT_TRUE(w->active);
    }
    // Nothing is made on disk before the document is saved.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/NEW.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Answers, NotepadAnswer,
                         ::testing::Values(Answer{"Yes", "Notepad - NEW.TXT"},
                                           Answer{"No", "Notepad - (Untitled)"},
                                           Answer{"Cancel", ""}),
                         [](const auto &info) { return std::string(info.param.button); });

}  // namespace
