// The Options dialog in a session, as a user works it: what it shows for what WIN.INI and
// RELAYHUB.INI hold, what OK, Cancel and the install button leave in the two files, and what a
// fresh session makes of them.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "settings_fixture.h"
#include "temp_dir.h"

namespace {

using testing_session::bin;
using testing_session::runProgram;
using namespace settings_test;

// ---- The load line, written back by OK --------------------------------------------------------

struct LoadCase {
    std::string what;
    std::string winIni;  // "" for no WIN.INI at all
    bool checkedOnOpen;
    bool click;           // the autostart box, before OK
    std::string written;  // the value after "load=", blanks and all
};

// The own path is the program's real one, so the table is made when the tests are listed.
std::vector<LoadCase> loadCases() {
    const std::string p = ownPath();
    std::string upper = p;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    const std::string w = "[windows]\r\n";
    // 255 characters, the most that is read, ending in the own path.
    const std::string fullWithPath = std::string(255 - p.size() - 1, 'f') + " " + p;
    const std::string full = std::string(254, 'f') + "g";
    const std::string longer = std::string(255, 'f') + "tail";
    const std::string tooLong = std::string(1100, 'f');
    return {
        {"no WIN.INI", "", false, true, " " + p + " "},
        {"no load key", w + "run=\r\n", false, true, " " + p + " "},
        {"no load key, box left clear", w + "run=\r\n", false, false, " "},
        {"an empty value", w + "load=\r\n", false, true, " " + p + " "},
        {"other letter case", w + "load=" + upper + "\r\n", true, false, p + " "},
        {"between others, which keep their order", w + "load=a.exe " + p + " b.exe c.exe\r\n", true,
         false, "a.exe b.exe c.exe " + p + " "},
        {"last, without a trailing blank", w + "load=a.exe " + p, true, false, "a.exe " + p + " "},
        {"the only entry, box cleared", w + "load=" + p + "\r\n", true, true, ""},
        {"listed twice", w + "load=" + p + " a.exe " + p + "\r\n", true, false,
         "a.exe " + p + " " + p + " "},
        {"a longer name that begins with the own path", w + "load=" + p + "2\r\n", false, true,
         p + "2 " + p + " "},
        // The match does not look at what precedes it: a longer path that ends in the own path
        // counts as the own path, and its head is glued to the next entry.
        {"a longer name that ends in the own path", w + "load=/a" + p + " b.exe\r\n", true, false,
         "/ab.exe " + p + " "},
        {"255 characters ending in the own path", w + "load=" + fullWithPath + "\r\n", true, false,
         fullWithPath + " "},
        {"255 characters, box checked", w + "load=" + full + "\r\n", false, true,
         full + " " + p + " "},
        // A longer value than Windows reads is read whole and written back whole.
        {"longer than 255 characters", w + "load=" + longer + "\r\n", false, true,
         longer + " " + p + " "},
        // One that does not fit the room is left as it is, rather than cut.
        {"longer than the room", w + "load=" + tooLong + "\r\n", false, true, tooLong},
    };
}

void PrintTo(const LoadCase &c, std::ostream *os) {
    *os << c.what;
}

// "other letter case" becomes "other_letter_case".
std::string caseName(const ::testing::TestParamInfo<LoadCase> &info) {
    std::string name;
    for (char ch : info.param.what) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

class LoadLine : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadLine, ShowsAndWritesBack) {
    const LoadCase &c = GetParam();
    // Written once the session runs, so that it does not start what the line names: the
    // dialog reads WIN.INI afresh each time it opens.
    startHub();
    if (!c.winIni.empty()) writeFile("WIN.INI", c.winIni);
    openOptions();
    EXPECT_EQ(checked(kAutoStart), c.checkedOnOpen);
    if (c.click) press(kOptions, "&Start RelayHub automatically");
    press(kOptions, "&OK");
    EXPECT_FALSE(window(kOptions));
    EXPECT_EQ(loadValue(readFile("WIN.INI")), c.written);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadLine, ::testing::ValuesIn(loadCases()), caseName);

// ---- Both settings -----------------------------------------------------------------------------

TEST_F(SettingsTest, OkWritesBothFiles) {
    startHub("[windows]\r\nload=a.exe\r\n");
    openOptions();
    EXPECT_FALSE(checked(kAutoStart));
    EXPECT_FALSE(checked(kHide));
    press(kOptions, "&Start RelayHub automatically");
    press(kOptions, "&Hide automatically");
    EXPECT_TRUE(checked(kAutoStart));
    EXPECT_TRUE(checked(kHide));
    pressKey(kOptions, "Enter");
    EXPECT_FALSE(window(kOptions));
    EXPECT_EQ(readFile("WIN.INI"), "[windows]\r\nload=a.exe " + ownPath() + " \r\n");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=TRUE\r\n");
    // The main window is usable again.
    EXPECT_TRUE(window("RelayHub")->enabled);
    // Opened again, the dialog shows what was stored.
    openOptions();
    EXPECT_TRUE(checked(kAutoStart));
    EXPECT_TRUE(checked(kHide));
    press(kOptions, "C&ancel");
}

TEST_F(SettingsTest, CancelAndEscapeWriteNothing) {
    const std::string winIni = "[windows]\r\nload=a.exe " + ownPath() + "\r\n";
    const std::string hubIni = "; kept as it is\r\n[RelayHub]\r\nHideFlag=TRUE\r\n";
    startHub(winIni);
    writeFile("RELAYHUB.INI", hubIni);
    for (const char *how : {"Cancel", "Escape"}) {
        SCOPED_TRACE(how);
        openOptions();
        EXPECT_TRUE(checked(kAutoStart));
        EXPECT_TRUE(checked(kHide));
        press(kOptions, "&Start RelayHub automatically");
        press(kOptions, "&Hide automatically");
        EXPECT_FALSE(checked(kAutoStart));
        EXPECT_FALSE(checked(kHide));
        if (std::string(how) == "Cancel")
            press(kOptions, "C&ancel");
        else
            pressKey(kOptions, "Escape");
        EXPECT_FALSE(window(kOptions));
        EXPECT_EQ(readFile("WIN.INI"), winIni);
        EXPECT_EQ(readFile("RELAYHUB.INI"), hubIni);
    }
}

TEST_F(SettingsTest, ClosingFromTheSystemMenuWritesNothing) {
    startHub("[windows]\r\nload=a.exe\r\n");
    openOptions();
    press(kOptions, "&Hide automatically");
    ASSERT_TRUE(menu(kOptions, "&Close").ok);
    waitIdle();
    EXPECT_FALSE(window(kOptions));
    EXPECT_EQ(readFile("WIN.INI"), "[windows]\r\nload=a.exe\r\n");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "");
}

TEST_F(SettingsTest, HideFlagOtherThanTrueShowsClearAndIsKept) {
    startHub();
    writeFile("RELAYHUB.INI", "[RelayHub]\r\nHideFlag=true\r\n");
    openOptions();
    EXPECT_FALSE(checked(kHide));
    press(kOptions, "&OK");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=true\r\n");
    // A click makes it "TRUE", whatever it was.
    openOptions();
    press(kOptions, "&Hide automatically");
    press(kOptions, "&OK");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=TRUE\r\n");
}

TEST_F(SettingsTest, NoHideFlagReadsFalseAndOkWritesIt) {
    startHub();
    writeFile("RELAYHUB.INI", "[Other]\r\nHideFlag=TRUE\r\n");
    openOptions();
    EXPECT_FALSE(checked(kHide));
    press(kOptions, "&OK");
    EXPECT_EQ(readFile("RELAYHUB.INI"),
              "[Other]\r\nHideFlag=TRUE\r\n\r\n[RelayHub]\r\nHideFlag=FALSE\r\n");
}

// The install button saves and ends the dialog as OK does, after the Program Manager commands
// have gone out (nobody answers them here).
TEST_F(SettingsTest, InstallButtonSavesLikeOk) {
    startHub();
    openOptions();
    press(kOptions, "&Start RelayHub automatically");
    press(kOptions, "&Install RelayHub in Program Manager");
    EXPECT_FALSE(window(kOptions));
    EXPECT_EQ(loadValue(readFile("WIN.INI")), " " + ownPath() + " ");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=FALSE\r\n");
}

// ---- While the dialog is open ------------------------------------------------------------------

TEST_F(SettingsTest, RequestsAreServedWhileTheDialogIsOpen) {
    startHub();
    openOptions();
    auto r = dos("relaycmd", {"true"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);
    waitIdle();
    EXPECT_TRUE(window(kOptions));
    press(kOptions, "C&ancel");
}

TEST_F(SettingsTest, ASecondDialogCannotBeOpened) {
    startHub();
    openOptions();
    EXPECT_FALSE(window("RelayHub")->enabled);
    EXPECT_FALSE(menu("RelayHub", "RelayHub &Options...").ok);
    EXPECT_FALSE(menu("RelayHub", "&About RelayHub...").ok);
    waitIdle();
    EXPECT_EQ(countWindows(kOptions), 1);
    EXPECT_FALSE(window("About..."));
    press(kOptions, "C&ancel");
}

// ---- The template as compiled ------------------------------------------------------------------

TEST_F(SettingsTest, TemplateAsCompiled) {
    startHub();
    openOptions();
    auto d = window(kOptions);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->facts.templateName.get(), "IDL_OPTIONS");
    EXPECT_EQ(d->facts.du.get(), (wire::DialogRect{97, 79, 231, 95}));
    EXPECT_EQ(d->facts.font.get(), (wire::FontFact{8, "Helv"}));
    EXPECT_EQ(d->style & kDialogStyle, kDialogStyle);
    const std::vector<ControlSpec> expected = {
        {-1, "BUTTON", kGroupBox, "When Windows starts, ", {9, 5, 152, 30}, 0},
        {-1, "BUTTON", kGroupBox, "When RelayHub starts, ", {9, 38, 152, 30}, 0},
        {301, "BUTTON", kAutoCheckBox, "&Start RelayHub automatically", {15, 17, 131, 12}, kTab},
        {302, "BUTTON", kAutoCheckBox, "&Hide automatically", {15, 50, 93, 12}, kTab},
        {303,
         "BUTTON",
         kPushButton,
         "&Install RelayHub in Program Manager",
         {9, 74, 152, 17},
         kTab},
        {1, "BUTTON", kDefPushButton, "&OK", {171, 9, 49, 17}, kTab | kGroup},
        {2, "BUTTON", kPushButton, "C&ancel", {171, 28, 49, 17}, kTab},
    };
    expectControls(*d, expected);
    // WM_INITDIALOG left the focus on the first tab stop.
    auto first = control(kOptions, 301);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->focus);
    press(kOptions, "C&ancel");
}

// ---- A fresh session reads what OK wrote -------------------------------------------------------

// A session driven by the `win` command in a directory of its own, so that it can be stopped and
// started again in the same directory.
class CommandSession {
  public:
    // win: the `win` program to drive it with (the build's, or a copy of it elsewhere).
    explicit CommandSession(std::string win = "win")
        : tmp_("relay-settings"), dir_(tmp_.str()), winProgram_(std::move(win)) {}
    ~CommandSession() {
        if (running_) win({"stop"});
    }
    const std::string &dir() const { return dir_; }

    testing_session::ProcessResult start(const std::vector<std::string> &program) {
        std::vector<std::string> args{"start",   "/3",     "--dir",       dir_,
                                      "--clock", "manual", "--exit-with", std::to_string(getpid())};
        args.insert(args.end(), program.begin(), program.end());
        auto r = runProgram(winProgram_, args);
        running_ = r.code == 0;
        return r;
    }
    testing_session::ProcessResult stop() {
        running_ = false;
        return win({"stop"});
    }
    testing_session::ProcessResult win(const std::vector<std::string> &args) {
        return runProgram(winProgram_, args, {"WIN_SESSION=" + dir_});
    }
    std::string winIni() const {
        std::ifstream f(dir_ + "/WIN.INI", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

  private:
    testing_support::TempDir tmp_;
    std::string dir_;
    std::string winProgram_;
    bool running_ = false;
};

// The "visible" field of the top-level window titled `title` in `win screen --json`, or "" when
// there is no such window.
std::string visibleField(const std::string &json, const std::string &title) {
    size_t at = json.find("\"title\":\"" + title + "\"");
    if (at == std::string::npos) return "";
    size_t v = json.find("\"visible\":", at);
    if (v == std::string::npos) return "";
    v += 10;
    return json.substr(v, json.find_first_of(",}", v) - v);
}

TEST(SettingsRestart, AutostartAndHideTakeEffectInTheNextSession) {
    CommandSession s;
    ASSERT_FALSE(s.dir().empty());
    ASSERT_EQ(s.start({"relayhub"}).code, 0);
    ASSERT_EQ(s.win({"wait", "--for", "RelayHub"}).code, 0);
    ASSERT_EQ(s.win({"menu", "RelayHub", "RelayHub &Options..."}).code, 0);
    ASSERT_EQ(s.win({"wait", "--for", "RelayHub Options"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&Start RelayHub automatically"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&Hide automatically"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&OK"}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    ASSERT_EQ(s.stop().code, 0);
    // The load line names RELAYHUB by its DOS path.
    EXPECT_EQ(loadValue(s.winIni()), " S:\\RELAYHUB ");

    // Started with no program: RELAYHUB comes from the load line, and hides itself.
    ASSERT_EQ(s.start({}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    auto screen = s.win({"screen", "--json"});
    ASSERT_EQ(screen.code, 0);
    EXPECT_EQ(visibleField(screen.out, "RelayHub"), "false") << screen.out;
    auto status = s.win({"status", "--json"});
    EXPECT_NE(status.out.find("\"exePath\":\"" + testing_session::bin("relayhub") + "\""), std::string::npos)
        << status.out;
    // Hidden, it serves requests all the same.
    auto r = runProgram("relaycmd", {"true"}, {"WIN_SESSION=" + s.dir()});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);

    // With the hide setting cleared again, the next start leaves the icon.
    ASSERT_EQ(s.win({"menu", "RelayHub", "RelayHub &Options..."}).code, 0);
    ASSERT_EQ(s.win({"wait", "--for", "RelayHub Options"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&Hide automatically"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&OK"}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    ASSERT_EQ(s.stop().code, 0);
    ASSERT_EQ(s.start({}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    screen = s.win({"screen", "--json"});
    EXPECT_EQ(visibleField(screen.out, "RelayHub"), "true") << screen.out;
}

// RELAYHUB keeps its own path in 128 bytes: from a build directory deeper than that, its DOS
// path on the system's drive is what the load line gets, and the next session starts it.
TEST(SettingsRestart, AutostartWorksFromAProgramDirectoryDeeperThan127Characters) {
    namespace fs = std::filesystem;
    testing_support::TempDir tmp{"relay-deep"};
    std::string deep = tmp.str();
    while (deep.size() <= 140) deep += "/a-directory-of-the-build";
    fs::create_directories(deep);
    for (const char *p : {"win", "relayhub"}) fs::copy_file(bin(p), deep + "/" + p);
    CommandSession s(deep + "/win");
    ASSERT_EQ(s.start({"relayhub"}).code, 0);
    ASSERT_EQ(s.win({"wait", "--for", "RelayHub"}).code, 0);
    ASSERT_EQ(s.win({"menu", "RelayHub", "RelayHub &Options..."}).code, 0);
    ASSERT_EQ(s.win({"wait", "--for", "RelayHub Options"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&Start RelayHub automatically"}).code, 0);
    ASSERT_EQ(s.win({"click", "RelayHub Options", "&OK"}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    ASSERT_EQ(s.stop().code, 0);
    EXPECT_EQ(loadValue(s.winIni()), " S:\\RELAYHUB ");

    ASSERT_EQ(s.start({}).code, 0);
    ASSERT_EQ(s.win({"wait"}).code, 0);
    auto status = s.win({"status", "--json"});
    EXPECT_NE(status.out.find("\"exePath\":\"" + deep + "/relayhub\""), std::string::npos)
        << status.out;
    EXPECT_EQ(s.win({"wait", "--for", "RelayHub"}).code, 0);
}

}  // namespace
