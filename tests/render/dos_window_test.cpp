// A DOS machine's window in a session: SCRPAINT, run in the session and left waiting for its
// next step, writes with the BIOS video calls and DOS's output functions; the session's text of
// the screen (`win screen --json`) and the pixels of the window (`win shot --window`) show what
// it wrote, scrolled at the bottom line with the attributes kept. In standard and real mode the
// machine has no window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "display.h"
#include "draw.h"
#include "fixture.h"
#include "palette.h"
#include "png_reader.h"
#include "windows_constants.h"

namespace {

using nlohmann::json;

// A DOS program (SCRPAINT unless told) running in the session, taking its input (SCRPAINT's
// steps) from a pipe that stays open between them, in the directory `cwd` when one is given.
class RunningPaint {
  public:
    explicit RunningPaint(const std::string &sessionDir, const std::string &program = "scrpaint",
                          const std::string &cwd = "", const std::string &last = "end\n") {
        last_ = last;
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        const std::string path = testing_session::bin(program);
        const std::string session = "WIN_SESSION=" + sessionDir;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            putenv(const_cast<char *>(session.c_str()));
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            execl(path.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~RunningPaint() { finish(); }

    // Gives the steps, then reads the program's output until `marker` has come: everything the
    // steps before it wrote is then on the machine's screen, and told to the session.
    void steps(const std::string &lines, const std::string &marker) {
        ASSERT_EQ(write(to_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        while (out_.find(marker) == std::string::npos) {
            char buf[512];
            ssize_t n = read(from_, buf, sizeof buf);
            ASSERT_GT(n, 0) << "SCRPAINT ended before writing " << marker << "; it wrote: " << out_;
            out_.append(buf, static_cast<size_t>(n));
        }
    }

    // Gives one step that reads the keyboard, and gives back what it read: the rest of the
    // line that begins with `said` in what the step printed.
    std::string ask(const std::string &step, const std::string &said) {
        const size_t from = out_.size();
        std::string line = step + "\n";
        EXPECT_EQ(write(to_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        for (;;) {
            size_t at = out_.find(said, from);
            size_t end = at == std::string::npos ? at : out_.find('\n', at);
            if (end != std::string::npos) {
                std::string read = out_.substr(at + said.size(), end - at - said.size());
                if (!read.empty() && read.back() == '\r') read.pop_back();
                return read;
            }
            char buf[512];
            ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) {
                ADD_FAILURE() << "SCRPAINT ended before answering " << step << "; it wrote: " << out_;
                return "";
            }
            out_.append(buf, static_cast<size_t>(n));
        }
    }

    // Ends the program with its last step; its exit code.
    int finish() {
        if (pid_ <= 0) return -1;
        if (to_ >= 0) {
            (void)!write(to_, last_.data(), last_.size());
            close(to_);
            to_ = -1;
        }
        char buf[512];
        while (read(from_, buf, sizeof buf) > 0) {
        }
        close(from_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    std::string out_, last_;
};

class DosWindowTest : public testing_session::SessionTest {
  protected:
    json screenJson() {
        auto r = testing_session::runProgram("win", {"screen", "--json", "--dir", dir_});
        EXPECT_EQ(r.code, 0) << r.out;
        json all = json::parse(r.out);
        for (const json &w : all["windows"])
            if (w["class"] == "WinOldAp") return w;
        ADD_FAILURE() << "no DOS window in " << r.out;
        return json::object();
    }
    render_test::Picture shot(const std::string &title) {
        const std::string file = dir_ + "/window.png";
        auto r = testing_session::runProgram("win",
                                             {"shot", "--dir", dir_, "--window", title, file});
        EXPECT_EQ(r.code, 0) << r.out;
        std::string error;
        auto picture = render_test::readPng(file, &error);
        EXPECT_TRUE(picture) << error;
        return picture.value_or(render_test::Picture{});
    }
};

// The colours a character cell of the screen is drawn in. The window's client area begins
// inside its one-pixel frame and below its caption; the window is as wide as the screen with
// its frame just off it, so the picture begins with the client area's first column.
std::set<uint8_t> cellColours(const render_test::Picture &p, int row, int column, int firstRow = 0,
                              int rows = 16) {
    constexpr int kClientX = 0, kClientY = 1 + wire::kCaptionHeight;
    std::set<uint8_t> out;
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < 8; ++x) out.insert(p.at(kClientX + column * 8 + x, kClientY + row * 16 + y));
    return out;
}

TEST_F(DosWindowTest, TheScreenItsProgramWroteIsTheWindowsTextAndPicture) {
    startSession();
    RunningPaint paint(dir_);
    // Row 1 in yellow on blue by INT 10h, row 2 by INT 21h, then the last row by teletype and a
    // line end that scrolls the screen up one row, and a line begun by INT 21h AH=40h.
    paint.steps("mode 3\n"
                "at 1 0\n"
                "cells X 0x1E 3\n"
                "at 2 0\n"
                "dos9 dos nine\n"
                "at 24 0\n"
                "tty last\\r\\n\n"
                "out TAIL\n",
                "TAIL");
    waitIdle();

    json w = screenJson();
    EXPECT_EQ(w["title"], "SCRPAINT");
    EXPECT_EQ(w["visible"], true);
    EXPECT_EQ(w["iconic"], false);
    const uint32_t style = w["style"];
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              static_cast<uint32_t>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    std::vector<std::string> lines(25);
    lines[0] = "XXX";
    lines[1] = "dos nine";
    lines[23] = "last";
    lines[24] = "TAIL";
    EXPECT_EQ(w["screen"]["lines"].get<std::vector<std::string>>(), lines);
    EXPECT_EQ(w["screen"]["cursorRow"], 24);
    EXPECT_EQ(w["screen"]["cursorColumn"], 4);

    const render_test::Picture p = shot("SCRPAINT");
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 422);
    // The scrolled cells kept their attribute: the character in yellow on blue.
    EXPECT_EQ(cellColours(p, 0, 2), (std::set<uint8_t>{render::kDarkBlue, render::kYellow}));
    EXPECT_EQ(cellColours(p, 0, 3), (std::set<uint8_t>{render::kBlack}));
    EXPECT_EQ(cellColours(p, 24, 0), (std::set<uint8_t>{render::kBlack, render::kLightGrey}));
    // The cursor: the two bottom rows of its cell, over a blank cell.
    EXPECT_EQ(cellColours(p, 24, 4, 0, 14), (std::set<uint8_t>{render::kBlack}));
    EXPECT_EQ(cellColours(p, 24, 4, 14, 2), (std::set<uint8_t>{render::kLightGrey}));

    EXPECT_EQ(paint.finish(), 0);
    waitIdle();
    EXPECT_FALSE(window("SCRPAINT")) << "the window outlived its program";
}

// Characters are drawn as code page 437 has them: 0DBh is a full block that fills its cell,
// 0C4h a line across the whole cell that meets its neighbours', 01h the face of the control
// range, not the '?' of a character the font lacks.
TEST_F(DosWindowTest, ItsCharactersAreCodePage437s) {
    startSession();
    RunningPaint paint(dir_);
    paint.steps("at 0 0\ncells \xDB 0x1E 1\nat 0 1\ncells \xC4 0x1E 2\nat 0 3\ncells \x01 0x1E 1\n"
                "at 0 4\ncells ? 0x1E 1\nat 5 0\nout TAIL\n",
                "TAIL");
    waitIdle();
    const render_test::Picture p = shot("SCRPAINT");
    ASSERT_EQ(p.width, 640);
    EXPECT_EQ(cellColours(p, 0, 0), (std::set<uint8_t>{render::kYellow})) << "a full block";
    bool across = false;
    for (int y = 0; y < 16 && !across; ++y) {
        const auto row = cellColours(p, 0, 1, y, 1);
        const auto next = cellColours(p, 0, 2, y, 1);
        across = row == std::set<uint8_t>{render::kYellow} && next == row;
    }
    EXPECT_TRUE(across) << "no row of the line runs through both cells";
    auto pixels = [&](int column) {
        std::vector<uint8_t> out;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) out.push_back(p.at(column * 8 + x, 1 + wire::kCaptionHeight + y));
        return out;
    };
    EXPECT_EQ(cellColours(p, 0, 3).size(), 2u) << "the face is drawn";
    EXPECT_NE(pixels(3), pixels(4)) << "01h is drawn as '?', a character the font lacks";
    EXPECT_EQ(paint.finish(), 0);
}

TEST_F(DosWindowTest, ItsSystemMenuMinimizesAndRestoresButCloseIsRefusedWhileItRuns) {
    startSession();
    RunningPaint paint(dir_);
    paint.steps("out ready\n", "ready");
    waitIdle();
    auto w = window("SCRPAINT");
    ASSERT_TRUE(w);
    std::vector<std::string> items;
    for (const auto &m : w->sysMenu) items.push_back(m.text);
    EXPECT_EQ(items, (std::vector<std::string>{"&Restore", "&Move", "Mi&nimize", "", "&Close", "",
                                               "Mar&k", "Cop&y", "&Paste", "&Scroll"}));

    wire::ErrorReply close = menu("SCRPAINT", "Close");
    EXPECT_FALSE(close.ok);
    EXPECT_EQ(close.error, "Application still active");
    ASSERT_TRUE(window("SCRPAINT"));

    // Minimised, it is an icon at the bottom of the desktop, and its screen is gone from view.
    const std::string after = dir_ + "/after.png";
    EXPECT_TRUE(menu("SCRPAINT", "Minimize").ok);
    EXPECT_TRUE(window("SCRPAINT")->iconic);
    ASSERT_EQ(testing_session::runProgram("win", {"shot", "--dir", dir_, after}).code, 0);
    std::string error;
    auto is = render_test::readPng(after, &error);
    ASSERT_TRUE(is) << error;
    const render::Rect slot = render::iconSlot(0);
    auto colours = [&](const render_test::Picture &p, const render::Rect &r) {
        std::set<uint8_t> out;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) out.insert(p.at(x, y));
        return out;
    };
    EXPECT_GT(colours(*is, slot).size(), 1u) << "no icon drawn at the bottom";
    EXPECT_EQ(colours(*is, {0, 40, 640, 200}), (std::set<uint8_t>{render::sys::kDesktop}));
    EXPECT_TRUE(menu("SCRPAINT", "Restore").ok);
    EXPECT_FALSE(window("SCRPAINT")->iconic);
    EXPECT_EQ(paint.finish(), 0);
}

// The prompt's machine is a box that the programs it starts run in: one window, COMMAND's,
// shows the prompt's output and theirs on the screen they share, and goes with EXIT.
TEST_F(DosWindowTest, TheProgramsThePromptStartsShowInThePromptsWindow) {
    startSession();
    const std::string cwd = dir_ + "/work";
    std::filesystem::create_directory(cwd);
    std::filesystem::create_symlink(testing_session::bin("scrpaint"), cwd + "/scrpaint");
    RunningPaint prompt(dir_, "command", cwd, "end\nexit\n");
    prompt.steps("echo first\nscrpaint\nout TAIL\n", "TAIL");
    waitIdle();
    std::vector<wire::WindowSnap> shown;
    for (const auto &w : windowsOfClass("WinOldAp"))
        if (w.visible) shown.push_back(w);
    ASSERT_EQ(shown.size(), 1u) << "a window for each program, not one for the box";
    EXPECT_EQ(shown[0].title, "COMMAND");
    ASSERT_TRUE(shown[0].facts.dosScreen);
    const wire::DosScreenFact &screen = *shown[0].facts.dosScreen;
    EXPECT_EQ(screen.line(0), "first");
    EXPECT_EQ(screen.line(1), "TAIL");
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 4);
    EXPECT_EQ(prompt.finish(), 0);
    waitIdle();
    EXPECT_TRUE(windowsOfClass("WinOldAp").empty()) << "the box's window outlived EXIT";
}

// Keys typed into the window are the machine's keyboard: INT 16h gives each as its keystroke
// (scan code and character), INT 21h the characters, a key that types none as 0 and then its
// scan code, and a line edited with Backspace; keys typed before a program reads wait for it.
TEST_F(DosWindowTest, KeysTypedIntoItReachItsProgramThroughInt16hAndInt21h) {
    startSession();
    RunningPaint paint(dir_);
    paint.steps("out ready\n", "ready");
    waitIdle();
    struct Typed {
        std::string key, text;  // one of them
        std::string step, said, read;
    };
    const Typed cases[] = {
        {"", "a", "key16", "key=", "1E61"},
        {"Shift+A", "", "key16", "key=", "1E41"},
        {"Up", "", "key16", "key=", "4800"},
        {"Enter", "", "key16", "key=", "1C0D"},
        {"Ctrl+c", "", "key16", "key=", "2E03"},
        {"F4", "", "key16", "key=", "3E00"},
        {"", "z", "peek16", "key=", "2C7A"},  // left there: the next read takes it
        {"", "", "char21 8", "char=", "7A"},
        {"Left", "", "char21 7", "char=", "00"},
        {"", "", "char21 7", "char=", "4B"},
        {"", "", "ready21", "ready=", "00"},
        {"", "q", "char21 1", "char=", "71"},
        {"", "dirt\by\r", "line21 20", "line=", "diry"},
    };
    for (const Typed &t : cases) {
        SCOPED_TRACE(t.step + " after '" + t.key + t.text + "'");
        if (!t.key.empty()) {
            wire::ErrorReply k = key("SCRPAINT", t.key);
            ASSERT_TRUE(k.ok) << k.error;
        }
        if (!t.text.empty()) {
            wire::ErrorReply k = type("SCRPAINT", t.text);
            ASSERT_TRUE(k.ok) << k.error;
        }
        EXPECT_EQ(paint.ask(t.step, t.said), t.read);
    }
    waitIdle();
    // What INT 21h echoed is on the screen: 'q', and the line as Backspace left it.
    json w = screenJson();
    const std::vector<std::string> lines = w["screen"]["lines"];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "diry"), lines.end()) << w["screen"].dump();
    EXPECT_EQ(paint.finish(), 0);
}

// A key that the BIOS has no code for is refused, and so is more than the box's keyboard holds.
TEST_F(DosWindowTest, KeysThatCannotBeTypedAreRefused) {
    startSession();
    RunningPaint paint(dir_);
    paint.steps("out ready\n", "ready");
    waitIdle();
    wire::ErrorReply k = key("SCRPAINT", "Ctrl+;");
    EXPECT_FALSE(k.ok);
    EXPECT_EQ(k.error, "'Ctrl+;' types nothing in a DOS window");
    EXPECT_TRUE(type("SCRPAINT", std::string(4000, 'x')).ok);
    wire::ErrorReply t = type("SCRPAINT", std::string(100, 'y'));
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error, "the keyboard of 'SCRPAINT' holds 4000 keys not yet read; 100 more do not "
                       "fit in its 4096");
    EXPECT_EQ(paint.finish(), 0);
}

// COMMAND that Windows starts (`win run command`) has no terminal: its window is its console.
// The prompt's line is edited on the screen with the keys typed into the window (Backspace,
// the arrows, Up for the lines typed before, Escape, Ctrl-C), each line is carried out as
// typed, and EXIT closes the window. Whoever types a line can wait for the prompt to be back.
TEST_F(DosWindowTest, APromptThatWindowsStartedTakesItsLinesFromItsWindow) {
    startSession();
    ASSERT_GE(run("command"), 32);
    waitIdle("COMMAND");
    auto enter = [&](const std::vector<std::string> &keys) {
        for (const std::string &k : keys) {
            wire::ErrorReply r = k.size() > 1 && k[0] == '<' ? key("COMMAND", k.substr(1))
                                                              : type("COMMAND", k);
            ASSERT_TRUE(r.ok) << k << ": " << r.error;
        }
        waitIdle();
    };
    enter({"echo one", "<Enter"});
    enter({"<Up", "<Left", "<Left", "<Left", "t", "<Enter"});
    enter({"echo fx", "<Backspace", "our", "<Enter"});
    enter({"garbage", "<Escape", "echo two", "<Enter"});
    enter({"echo three", "<Ctrl+c"});
    json w = screenJson();
    std::vector<std::string> lines = w["screen"]["lines"];
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_EQ(lines.size(), 14u) << w["screen"].dump();
    const std::string prompt = lines[0].substr(0, lines[0].find('>') + 1);
    ASSERT_FALSE(prompt.empty()) << lines[0];
    const std::vector<std::string> expected{
        prompt + "echo one", "one", "", prompt + "echo tone", "tone", "", prompt + "echo four",
        "four", "", prompt + "echo two", "two", "", prompt + "echo three^C", prompt};
    EXPECT_EQ(lines, expected);
    enter({"exit", "<Enter"});
    EXPECT_TRUE(windowsOfClass("WinOldAp").empty()) << "the window outlived EXIT";
}

// Edit > Mark marks a rectangle of the screen (given to `win menu` after the item; alone, the
// whole screen), drawn inverted; Copy puts the marked text on the clipboard as CF_TEXT, a CR LF
// between rows, each without its trailing blanks, and ends the mark; Paste types the
// clipboard's text into the box. What cannot be done is refused, saying why.
TEST_F(DosWindowTest, ItsEditItemsMarkCopyAndPasteText) {
    startSession();
    ASSERT_GE(run("command"), 32);
    waitIdle("COMMAND");
    ASSERT_TRUE(type("COMMAND", "echo hello world\r").ok);
    waitIdle();
    EXPECT_EQ(menu("COMMAND", "Copy").error, "nothing is marked in 'COMMAND': choose Mark first");
    EXPECT_EQ(menu("COMMAND", "Paste").error, "the clipboard holds no text to paste");
    EXPECT_EQ(menu("COMMAND", "Scroll").error, "menu item '&Scroll' is grayed");
    for (const char *bad : {"Mark 1 0 1 80", "Mark 2 0 1 4", "Mark 1 x 1 4", "Mark 1 0 1"})
        EXPECT_EQ(menu("COMMAND", bad).error,
                  std::string("a mark is TOP LEFT BOTTOM RIGHT, rows 0 to 24 and columns 0 to 79 "
                              "with the top left first, not '") + (bad + 5) + "'");

    // Rows 0 and 1, columns 4 to 14: the typed line's "echo hello " and the output's "o world".
    wire::ErrorReply marked = menu("COMMAND", "Edit>Mark 0 4 1 14");
    ASSERT_TRUE(marked.ok) << marked.error;
    waitIdle();
    const render_test::Picture p = shot("COMMAND");
    EXPECT_EQ(cellColours(p, 0, 9, 0, 1), (std::set<uint8_t>{render::kLightGrey}))
        << "a marked cell is light grey behind, its character black";
    EXPECT_EQ(cellColours(p, 0, 20, 0, 1), (std::set<uint8_t>{render::kBlack}))
        << "an unmarked cell is black behind";
    wire::ErrorReply copied = menu("COMMAND", "Cop&y");
    ASSERT_TRUE(copied.ok) << copied.error;
    auto text = clipboardFormat(CF_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), std::string("echo hello\r\no world") + '\0');
    EXPECT_FALSE(window("COMMAND")->facts.dosMark) << "the copy ended the mark";

    // Pasted at the prompt, it is typed: its line end is an Enter, and the rest waits.
    ASSERT_TRUE(menu("COMMAND", "Paste").ok);
    waitIdle();
    auto screen = window("COMMAND")->facts.dosScreen;
    ASSERT_TRUE(screen);
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(screen->line(row));
    const std::string prompt = lines[0].substr(0, lines[0].find('>') + 1);
    EXPECT_EQ(lines[3], prompt + "echo hello");
    EXPECT_EQ(lines[4], "hello");
    EXPECT_EQ(lines[6], prompt + "o world");
    ASSERT_TRUE(type("COMMAND", "\x1b" "exit\r").ok);
    waitIdle();
}

// Outside 386 enhanced mode a DOS program runs full screen: its machine has no window.
class DosWithoutWindow : public DosWindowTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DosWithoutWindow, TheMachineShowsNoWindow) {
    StartOptions o;
    o.mode = GetParam();
    startSession(o);
    RunningPaint paint(dir_);
    paint.steps("out ready\n", "ready");
    waitIdle();
    for (const auto &w : snapshot().windows) EXPECT_FALSE(w.visible && w.className == "WinOldAp");
    EXPECT_EQ(paint.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DosWithoutWindow, ::testing::Values("/S", "/R"));

}  // namespace
