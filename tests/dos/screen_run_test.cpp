// The DOS machine's screen in real runs: a test DOS program (scrpaint) writing with the BIOS
// video calls, DOS's output functions and the C run time, and the prompt running it, with the
// screen kept in a DOS_SCREEN file that the test reads back. The terminal's bytes are checked
// beside it: they are what they were before the machine had a screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "text_screen.h"
#include "machine_screen.h"

namespace {

using command_test::Result;
using command_test::Scratch;

class DosScreen : public ::testing::Test {
  protected:
    std::string screenFile() const { return t_.root() + "/screen"; }
    std::vector<std::string> environment() const {
        return {"PATH=/usr/bin:/bin", "TZ=UTC", "DOS_SCREEN=" + screenFile()};
    }
    Result paint(const std::string &steps) {
        return command_test::runDos("scrpaint", "", t_.c(), environment(), steps + "end\n");
    }
    // The prompt, reading its commands from a pipe; scrpaint is in its current directory.
    Result prompt(const std::string &input) {
        const char *bin = std::getenv("RELAY_BIN");
        std::filesystem::create_symlink(std::string(bin != nullptr ? bin : ".") + "/scrpaint",
                                        t_.c() + "/scrpaint");
        std::vector<std::string> env = command_test::baseEnvironment(t_.win());
        env.push_back("DOS_SCREEN=" + screenFile());
        return command_test::runDos("command", "", t_.c(), env, input);
    }
    dos::ScreenState screen() const {
        std::string error;
        std::optional<dos::ScreenState> state = dos::readScreenFile(screenFile(), &error);
        if (!state) ADD_FAILURE() << error;
        return state.value_or(dos::ScreenState{});
    }

    Scratch t_;
};

// Rows given as {row, text}; every other row is blank.
std::array<std::string, dos::kScreenRows> rows(
    std::initializer_list<std::pair<int, std::string>> given) {
    std::array<std::string, dos::kScreenRows> out;
    for (const auto &[row, text] : given) out[row] = text;
    return out;
}

TEST_F(DosScreen, BiosAndDosOutputLandOnOneScreenThatScrollsAndKeepsItsAttributes) {
    const Result r = paint(
        "mode 3\n"
        "up 0 0x1F 0 0 24 79\n"  // the whole screen blank, bright white on blue
        "at 5 2\n"
        "cells * 0x4E 5\n"  // yellow on red
        "chars # 2\n"       // over the first two, keeping their colour
        "at 8 0\n"
        "dos9 nine\\t|\n"
        "dos2 2\n"
        "dos6 6\n"
        "out one\\r\\n\n"
        "err two\\r\\n\n"
        "print printf\\n\n"
        "tty bios\\r\\n\n"
        "stderr stderr\\n\n"
        "at 24 0\n"
        "print a\\nb\\nc\n");  // at the bottom: two rows scroll off the top
    EXPECT_EQ(r.code, 0);
    // The terminal has DOS's output and the C run time's, as ever, and none of the BIOS's.
    EXPECT_EQ(r.out, "nine\t|26one\r\ntwo\r\nprintf\r\nstderr\na\r\nb\r\nc");

    dos::ScreenState state = screen();
    const dos::TextScreen s(state);
    const dos::ScreenText text = s.text();
    const auto expected = rows({{3, "  ##***"},
                                {6, "nine    |26one"},
                                {7, "two"},
                                {8, "printf"},
                                {9, "bios"},
                                {10, "stderr"},
                                {22, "a"},
                                {23, "b"},
                                {24, "c"}});
    for (int row = 0; row < dos::kScreenRows; ++row) {
        EXPECT_EQ(text.lines[row], expected[row]) << "row " << row;
        for (int column = 0; column < dos::kScreenColumns; ++column) {
            const bool coloured = row == 3 && column >= 2 && column <= 6;
            ASSERT_EQ(s.at(row, column).attribute, coloured ? 0x4E : 0x1F)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(text.cursorRow, 24);
    EXPECT_EQ(text.cursorColumn, 1);
}

TEST_F(DosScreen, TheBiosReadsBackCursorCellAndModeAndSettingTheModeClears) {
    const Result r = paint(
        "tty junk\n"
        "cells X 0x70 3\n"
        "mode 3\n"
        "at 7 9\n"
        "cells Q 0x2C 1\n"
        "where\n"
        "look\n"
        "mode?\n"
        "at 12 0\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "cursor=7,9 shape=0607\r\nchar=Q attr=2C\r\nmode=03 columns=80 page=0\r\n");
    dos::ScreenState state = screen();
    const dos::TextScreen s(state);
    const dos::ScreenText text = s.text();
    // The reports are printed at the end, where the last step left the cursor.
    EXPECT_EQ(text.lines, rows({{7, "         Q"},
                                {12, "cursor=7,9 shape=0607"},
                                {13, "char=Q attr=2C"},
                                {14, "mode=03 columns=80 page=0"}}));
    EXPECT_EQ(s.at(7, 9).attribute, 0x2C);
    EXPECT_EQ(s.at(0, 0).attribute, dos::kNormalAttribute);  // X's attribute went with the mode
    EXPECT_EQ(text.cursorRow, 15);
    EXPECT_EQ(text.cursorColumn, 0);
}

TEST_F(DosScreen, ThePromptAndTheProgramsItRunsShareTheScreenAndRedirectedOutputStaysOffIt) {
    const Result r = prompt(
        "ECHO one\n"
        "scrpaint\n"
        "tty from child\\r\\n\n"
        "print printed\\n\n"
        "end\n"
        "scrpaint > out.txt\n"
        "print redirected\\n\n"
        "tty bios\\r\\n\n"
        "end\n"
        "ECHO off the screen > NUL\n"
        "TYPE out.txt\n"
        "EXIT\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "one\r\nprinted\r\nredirected\r\n");
    dos::ScreenState state = screen();
    const dos::ScreenText text = dos::TextScreen(state).text();
    EXPECT_EQ(text.lines,
              rows({{0, "one"}, {1, "from child"}, {2, "printed"}, {3, "bios"}, {4, "redirected"}}));
    EXPECT_EQ(text.cursorRow, 5);
    EXPECT_EQ(text.cursorColumn, 0);
}

TEST_F(DosScreen, ClsClearsTheScreenAndSendsTheTerminalWhatItSentBefore) {
    const Result r = prompt("ECHO one\nscrpaint\nup 0 0x1F 0 0 24 79\nend\nCLS\nECHO two\nEXIT\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "one\r\n\033[H\033[2Jtwo\r\n");
    dos::ScreenState state = screen();
    const dos::TextScreen s(state);
    EXPECT_EQ(s.text().lines, rows({{0, "two"}}));
    EXPECT_EQ(s.at(24, 79).attribute, dos::kNormalAttribute);
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 0);
}

TEST_F(DosScreen, APromptAtATerminalPutsItsPromptAndTheTypedLineOnTheScreen) {
    std::vector<std::string> env = command_test::baseEnvironment(t_.win());
    env.push_back("DOS_SCREEN=" + screenFile());
    command_test::Pty pty("command", {}, t_.c(), env);
    pty.waitFor("C:\\>");
    pty.send("ECHO hi\r");
    pty.waitFor("hi\r\n");
    pty.waitFor("C:\\>");
    pty.send("EXIT\r");
    EXPECT_EQ(pty.finish(), 0);
    dos::ScreenState state = screen();
    const dos::ScreenText text = dos::TextScreen(state).text();
    EXPECT_EQ(text.lines, rows({{0, "C:\\>ECHO hi"}, {1, "hi"}, {3, "C:\\>EXIT"}}));
}

TEST_F(DosScreen, AProgramStoppedByTheMachineLeavesItsLastWordsAndTheMachinesOnTheScreen) {
    const Result r = command_test::runDos("argdump", " mkfpwild", t_.c(), environment());
    EXPECT_EQ(r.code, 255);
    dos::ScreenState state = screen();
    const dos::ScreenText text = dos::TextScreen(state).text();
    const int row = text.cursorRow;
    ASSERT_GE(row, 2);
    EXPECT_EQ(text.lines[row - 2], "before");
    EXPECT_EQ(text.lines[row - 1], "far pointer outside conventional memory: FFFF:0010");
    EXPECT_EQ(text.cursorColumn, 0);
}

TEST_F(DosScreen, AFileThatIsNoScreenIsSaidSoLeftAloneAndTheProgramRunsAsEver) {
    t_.file("screen", "hello");
    const Result r = paint("print ok\\n\n");
    EXPECT_EQ(r.code, 0);
    const std::string said = "DOS_SCREEN: " + screenFile() + " is not a DOS screen: 5 bytes, ";
    EXPECT_EQ(r.out.substr(0, said.size()), said) << r.out;
    EXPECT_TRUE(r.out.ends_with(" bytes\nok\r\n")) << r.out;
    EXPECT_EQ(t_.read("screen"), "hello");
}

}  // namespace
