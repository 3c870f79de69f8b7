// The live desktop in a real browser: headless Chromium opens the page, and RELAYHUB's Options
// dialog is opened and worked with the mouse on the picture; what that saved is read back from
// the profile files. And a request without the address's token is refused.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "adapter.h"
#include "browser.h"
#include "draw.h"
#include "fact_text.h"
#include "fixture.h"
#include "png_reader.h"

namespace {

namespace fs = std::filesystem;
using render::Hit;

constexpr char kOptions[] = "RelayHub Options";

// `win desktop` for a session, running until the end of the test.
class DesktopServer {
  public:
    explicit DesktopServer(const std::string &dir, int wantPort = 0) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        const std::string portText = std::to_string(wantPort);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::string win = testing_session::bin("win");
            ::execl(win.c_str(), "win", "desktop", "--dir", dir.c_str(), "--port",
                    portText.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
        // Its first line is its address.
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (::poll(&p, 1, 10'000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        address = line;
        size_t colon = line.rfind(':'), slash = line.find('/', colon);
        if (line.rfind("http://127.0.0.1:", 0) != 0 || slash == std::string::npos)
            throw std::runtime_error("win desktop printed '" + line + "', not its address");
        port = std::atoi(line.substr(colon + 1, slash - colon - 1).c_str());
        token = line.substr(line.find("token=") + 6);
    }
    ~DesktopServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }
    // Whether the server ends by itself within ms: its output, which it alone holds, closes.
    bool endsWithin(int ms) {
        pollfd p{out_, POLLIN, 0};
        char buf[256];
        while (::poll(&p, 1, ms) > 0) {
            if (::read(out_, buf, sizeof buf) > 0) continue;
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return true;
        }
        return false;
    }
    std::string address, token;
    int port = 0;

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// A connection to 127.0.0.1:port; -1 when none is made.
int connectTo(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// What the server answers to request on a connection of its own, up to its close (within 20 s).
std::string askServer(int port, const std::string &request) {
    int s = connectTo(port);
    if (s < 0) return "";
    ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[65536];
    pollfd p{s, POLLIN, 0};
    while (::poll(&p, 1, 20'000) > 0) {
        ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(s);
    return got;
}

// The status of a plain GET of path from 127.0.0.1:port.
int httpStatus(int port, const std::string &path) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    std::string req = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(s, req.data(), req.size(), MSG_NOSIGNAL);
    char buf[64] = {};
    ssize_t n = ::recv(s, buf, sizeof buf - 1, MSG_WAITALL);
    ::close(s);
    if (n < 12) return -1;
    return std::atoi(buf + 9);  // "HTTP/1.1 403"
}

// What the tests of the page share: the screen as the page draws it, where a menu's entry is on
// it, and clicks that wait until the picture that shows their outcome is on the page and the
// session is idle again.
class PageTest : public testing_session::SessionTest {
  protected:
    render::Scene scene() {
        render::IconSource icons;
        return render::sceneFromSnapshot(snapshot(), icons,
                                         fs::path(testing_session::bin("win")).parent_path());
    }
    render::Frame screen() { return render::draw(scene()); }
    // Where the menu entry with this text of the window with this title is on the screen.
    std::optional<render::Rect> menuEntry(const std::string &title, const std::string &text) {
        render::Scene s = scene();
        render::Frame f = render::draw(s);
        for (const render::Element &w : s.windows)
            for (const Hit &h : f.hits)
                if (h.part == Hit::BarItem && h.window == w.handle && w.title == title &&
                    w.menuBar[static_cast<size_t>(h.id)].text == text)
                    return h.rect;
        return std::nullopt;
    }
    void settle(render_test::Browser &b) {
        b.evaluate("window.desktop.settle()");
        waitIdle();
    }
    // Clicks the middle of r on the page, and settles.
    void clickOn(render_test::Browser &b, const render::Rect &r) {
        b.click(r.x + r.w / 2, r.y + r.h / 2);
        settle(b);
    }
    // Waits until the page shows its first picture.
    static void waitForPage(render_test::Browser &b) {
        ASSERT_GE(b.evaluate("new Promise(r => { const f = () => window.desktop && "
                             "window.desktop.frame() > 0 ? r(window.desktop.frame()) : "
                             "setTimeout(f, 5); f(); })")
                      .get<int>(),
                  1);
    }
};

class DesktopTest : public PageTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"relayhub"};
        startSession(o);
        waitIdle("RelayHub");
    }
    // The screen as the page draws it, with the menu the page has open.
    render::Frame screen(std::optional<uint16_t> menuOf = std::nullopt) {
        render::Scene s = scene();
        if (menuOf) s.menu = render::Scene::OpenMenu{*menuOf, -1};
        return render::draw(s);
    }
};

TEST_F(DesktopTest, TheOptionsDialogIsWorkedThroughThePageInABrowser) {
    auto program = render_test::Browser::find();
    if (!program)
        GTEST_SKIP() << "no Chromium here (scripts/install-deps.sh installs chromium): the page is "
                        "not tried in a browser";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    ASSERT_GE(
        browser
            .evaluate(
                "new Promise(r => { const f = () => window.desktop && window.desktop.frame() > 0 ? "
                "r(window.desktop.frame()) : setTimeout(f, 5); f(); })")
            .get<int>(),
        1)
        << "the page shows the screen";

    // A click on RELAYHUB's icon opens its system menu; the picture follows.
    const uint16_t hub = window("RelayHub")->hwnd;
    auto icon = screen().rectOf(hub, Hit::Icon);
    ASSERT_TRUE(icon);
    const int before = browser.evaluate("window.desktop.frame()").get<int>();
    clickOn(browser, *icon);
    EXPECT_GT(browser.evaluate("window.desktop.frame()").get<int>(), before) << "the menu is shown";

    // Its Options item opens the dialog.
    render::Frame withMenu = screen(hub);
    std::optional<render::Rect> item;
    auto hubWindow = window("RelayHub");
    for (auto &h : withMenu.hits)
        if (h.part == Hit::MenuItem && hubWindow->sysMenu[h.id].text == "RelayHub &Options...")
            item = h.rect;
    ASSERT_TRUE(item);
    clickOn(browser, *item);
    ASSERT_TRUE(window(kOptions)) << "choosing Options on the page opened the dialog";

    // Both boxes checked, then OK, each a click on its picture.
    auto dialog = window(kOptions);
    for (int id : {301, 302, 1}) {
        render::Frame f = screen();
        std::optional<render::Rect> r;
        for (auto &c : children(dialog->hwnd))
            if (static_cast<int16_t>(c.id) == id) r = f.rectOf(c.hwnd, Hit::Control);
        ASSERT_TRUE(r) << "control " << id;
        clickOn(browser, *r);
    }
    EXPECT_FALSE(window(kOptions)) << "OK ended the dialog";
    EXPECT_NE(readFile("WIN.INI").find("load= " + testing_session::systemDosPath("relayhub")),
              std::string::npos)
        << readFile("WIN.INI");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=TRUE\r\n");
}

// MENUTEST's menu bar worked on the page as a user would, with the mouse and with the keys;
// what the window heard is its trace in MENUTEST.INI.
class MenuPageTest : public PageTest {
  protected:
    static constexpr const char *kMain = "Menu Test";
    void SetUp() override {
        StartOptions o;
        o.program = {"menutest"};
        startSession(o);
        waitIdle(kMain);
    }
    std::string trace() {
        std::string ini = readFile("MENUTEST.INI");
        auto at = ini.find("events=");
        if (at == std::string::npos) return "";
        return ini.substr(at + 7, ini.find_first_of("\r\n", at) - at - 7);
    }
    std::string menuBar() {
        auto w = window(kMain);
        return w && w->facts.menuBar ? wire::factText(*w->facts.menuBar) : "";
    }
    // Where the menu item with this text is on the screen as the page draws it.
    std::optional<render::Rect> itemOnScreen(const std::string &text) {
        return menuEntry(kMain, text);
    }
};

TEST_F(MenuPageTest, AMenuIsOpenedAndAnItemChosenWithTheMouse) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    waitForPage(browser);

    // A click on File opens its popup, drawn on the page; a click beside it closes it.
    auto file = itemOnScreen("&File");
    ASSERT_TRUE(file);
    clickOn(browser, *file);
    EXPECT_NE(menuBar().find("&File lit open"), std::string::npos) << menuBar();
    ASSERT_TRUE(itemOnScreen("&Save\tCtrl+S")) << "the popup is drawn";
    clickOn(browser, {600, 400, 1, 1});
    EXPECT_EQ(menuBar().find("lit"), std::string::npos) << menuBar();
    EXPECT_FALSE(itemOnScreen("&Save\tCtrl+S"));
    EXPECT_EQ(trace(), "init:bar select:file popup:file:0 select:end");

    // Opened again, a click on Save chooses it.
    clickOn(browser, *file);
    auto save = itemOnScreen("&Save\tCtrl+S");
    ASSERT_TRUE(save);
    clickOn(browser, *save);
    EXPECT_EQ(trace(),
              "init:bar select:file popup:file:0 select:end init:bar select:file popup:file:0 "
              "select:102 select:end command:102");
    EXPECT_EQ(menuBar().find("lit"), std::string::npos) << menuBar();
}

TEST_F(MenuPageTest, AMenuIsOpenedAndAnItemChosenWithTheKeys) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    waitForPage(browser);
    using render_test::Browser;

    // Alt pressed and released selects the bar; Down opens File, Down again moves to Save,
    // Enter chooses it.
    browser.keyDown("Alt", Browser::kAlt);
    browser.keyUp("Alt");
    settle(browser);
    EXPECT_NE(menuBar().find("&File lit\n"), std::string::npos) << menuBar();
    for (const char *k : {"ArrowDown", "ArrowDown"}) browser.press(k);
    settle(browser);
    EXPECT_NE(menuBar().find("&Save\tCtrl+S  (102) lit"), std::string::npos) << menuBar();
    browser.press("Enter");
    settle(browser);
    EXPECT_EQ(trace(), "init:bar select:file popup:file:0 select:101 select:102 select:end "
                       "command:102");

    // Alt+F opens File, Escape twice closes it; F10 selects the bar, Escape leaves it.
    browser.keyDown("Alt", Browser::kAlt);
    browser.keyDown("f", Browser::kAlt);
    browser.keyUp("f", Browser::kAlt);
    browser.keyUp("Alt");
    settle(browser);
    EXPECT_NE(menuBar().find("&File lit open"), std::string::npos) << menuBar();
    for (const char *k : {"Escape", "Escape", "F10"}) browser.press(k);
    settle(browser);
    EXPECT_NE(menuBar().find("&File lit\n"), std::string::npos) << menuBar();
    browser.press("Escape");
    settle(browser);
    EXPECT_EQ(menuBar().find("lit"), std::string::npos) << menuBar();
    const std::string all = trace();
    EXPECT_EQ(all.substr(all.find("command:102") + 12),
              "init:bar select:file popup:file:0 select:101 select:file select:end "
              "init:bar select:file select:end");
}

// A change the page did not ask for (a dialog opened from outside) reaches it: the session says
// that the screen changed, and the server draws it again and tells the page.
TEST_F(DesktopTest, AChangeMadeElsewhereReachesThePage) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    const char *frameAbove =
        "new Promise(r => { const t0 = Date.now(); const f = () => window.desktop && "
        "window.desktop.frame() > %d ? r(window.desktop.frame()) : Date.now() - t0 > 20000 ? "
        "r(-1) : setTimeout(f, 5); f(); })";
    char js[512];
    std::snprintf(js, sizeof js, frameAbove, 0);
    const int first = browser.evaluate(js).get<int>();
    ASSERT_GE(first, 1) << "the page shows the screen";
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    std::snprintf(js, sizeof js, frameAbove, first);
    EXPECT_GT(browser.evaluate(js).get<int>(), first) << "the page follows the new dialog";
}

TEST_F(DesktopTest, ARequestWithoutTheTokenIsRefused) {
    DesktopServer server(dir_);
    ASSERT_EQ(server.token.size(), 32u) << server.address;
    struct Case {
        std::string path;
        int status;
    };
    const std::string wrong(32, '0');
    const Case cases[] = {
        {"/", 403},
        {"/screen.png", 403},
        {"/events", 403},
        {"/screen.png?token=" + wrong, 403},
        {"/screen.png?token=" + server.token.substr(0, 31), 403},
        {"/?token=" + server.token, 200},
        {"/screen.png?token=" + server.token, 200},
    };
    for (const Case &c : cases) EXPECT_EQ(httpStatus(server.port, c.path), c.status) << c.path;
    // Another server has a token of its own.
    DesktopServer other(dir_);
    EXPECT_NE(other.token, server.token);
    EXPECT_EQ(httpStatus(other.port, "/screen.png?token=" + server.token), 403);
}

// Requests past the server's bounds are refused before the token is looked at, the refusal
// reaching the client that goes on sending.
TEST_F(DesktopTest, OversizedRequestsAreRefusedBeforeTheToken) {
    DesktopServer server(dir_);
    std::string manyLines = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 60'000; ++i) manyLines += "X: 1\r\n";
    struct Case {
        const char *what;
        std::string request;
        int status;
    } cases[] = {
        {"a request line of 1 MiB", "GET /" + std::string(1 << 20, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"60,000 header lines", manyLines + "\r\n", 431},
        {"a body of 500 MB", "POST /input HTTP/1.1\r\nContent-Length: 500000000\r\n\r\n" +
                                 std::string(1 << 16, 'b'), 413},
    };
    for (const Case &c : cases) {
        std::string got = askServer(server.port, c.request);
        EXPECT_EQ(got.size() > 12 ? std::atoi(got.c_str() + 9) : -1, c.status)
            << c.what << ": " << got.substr(0, 200);
    }
    EXPECT_EQ(httpStatus(server.port, "/?token=" + server.token), 200) << "the page is served";
}

// More idle connections and more open pages than a server of a thread each could keep: the page
// is still served, its picture in it.
TEST_F(DesktopTest, IdleConnectionsAndOpenPagesLeaveThePageAnswering) {
    DesktopServer server(dir_);
    std::vector<int> held;
    for (int n = 0; n < 20; ++n) held.push_back(connectTo(server.port));
    for (int n = 0; n < 20; ++n) {
        int s = connectTo(server.port);
        std::string req = "GET /events?token=" + server.token + " HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(s, req.data(), req.size(), MSG_NOSIGNAL);
        // The stream says the number of the picture at once.
        std::string got;
        char buf[512];
        pollfd p{s, POLLIN, 0};
        while (got.find("data: ") == std::string::npos && ::poll(&p, 1, 20'000) > 0) {
            ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        EXPECT_NE(got.find("text/event-stream"), std::string::npos) << got;
        EXPECT_NE(got.find("data: "), std::string::npos) << got;
        held.push_back(s);
    }
    std::string page = askServer(server.port, "GET /?token=" + server.token + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page.substr(0, 200);
    EXPECT_NE(page.find("src=\"data:image/png;base64,iVBOR"), std::string::npos)
        << "the page holds its first picture";
    for (int s : held) ::close(s);
}

TEST_F(DesktopTest, ASecondServerOnTheSamePortFailsAndTheFirstGoesOn) {
    DesktopServer first(dir_);
    auto r = testing_session::runProgram(
        "/bin/sh", {"-c", "exec timeout 20 \"$0\" desktop --dir \"$1\" --port \"$2\" 2>&1",
                    testing_session::bin("win"), dir_, std::to_string(first.port)});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out, "win desktop: cannot listen on 127.0.0.1:" + std::to_string(first.port) +
                         ": the port is in use (another win desktop, or another program, serves "
                         "there); give another with --port\n");
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(httpStatus(first.port, "/screen.png?token=" + first.token), 200);
}

// The server ends with its session at once, whether or not a page follows the screen.
TEST_F(DesktopTest, TheServerEndsWithItsSession) {
    const std::string other = dir_ + "/other";
    auto started = testing_session::runProgram(
        "win", {"start", "--dir", other, "--clock", "manual", "--exit-with",
                std::to_string(::getpid())});
    ASSERT_EQ(started.code, 0) << started.out;
    DesktopServer server(other);
    ASSERT_EQ(httpStatus(server.port, "/?token=" + server.token), 200);
    EXPECT_EQ(testing_session::runProgram("win", {"stop", "--dir", other}).code, 0);
    EXPECT_TRUE(server.endsWithin(10'000)) << "the server still runs after its session ended";
}

// A one-shot screenshot of the page, taken once it has loaded, is the screen.
TEST_F(DesktopTest, AScreenshotOfTheLoadedPageIsTheScreen) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    DesktopServer server(dir_);
    const std::string shot = dir_ + "/page.png";
    // The browser's own complaints (no bus here, and the like) are not the test's.
    std::vector<std::string> args{"-c", "exec \"$0\" \"$@\" 2>/dev/null", *program,
                                  "--headless", "--disable-gpu", "--no-first-run",
                                  "--user-data-dir=" + dir_ + "/browser-profile",
                                  "--window-size=640,480", "--hide-scrollbars",
                                  "--screenshot=" + shot};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(server.address);
    testing_session::runProgram("/bin/sh", args);
    std::string error;
    auto picture = render_test::readPng(shot, &error);
    ASSERT_TRUE(picture) << error;
    render::Frame expected = screen();
    ASSERT_EQ(picture->width, expected.canvas.width());
    ASSERT_EQ(picture->height, expected.canvas.height());
    EXPECT_TRUE(picture->pixels == expected.canvas.pixels())
        << "the screenshot is not the screen with the Options dialog";
}

// The relay used in one place, the page, from a fresh session with RELAYHUB and Program Manager
// and no terminal: the DOS prompt started from Program Manager's Main group comes up in a window
// of its own, takes the RELAYCMD line typed on the page and shows the banner and the next
// prompt, Notepad comes up with the file, and EXIT typed there (the DOS window made active by a
// click on it) closes the window.
class DesktopDosTest : public PageTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"progman"};
        o.winIni = "[windows]\r\nload=relayhub\r\n";
        std::ofstream(c_.str() + "/README.MD") << "# The file's first line\r\nand its second\r\n";
        o.drives = {"C=" + c_.str()};
        startSession(o);
        waitIdle("Program Manager");
    }
    testing_support::TempDir c_{"relay-c"};  // drive C:, where the prompt starts
};

TEST_F(DesktopDosTest, ADosPromptStartedFromProgramManagerRelaysToNotepadThroughThePage) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    ASSERT_TRUE(window("RelayHub")) << "RELAYHUB runs, from WIN.INI's load=";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    waitForPage(browser);

    // The DOS Prompt item of the Main group, clicked twice: a double-click starts it.
    auto main = window("Main");
    ASSERT_TRUE(main);
    std::optional<render::Rect> item;
    render::Frame f = screen();
    for (auto &c : children(main->hwnd))
        if (c.title == "DOS Prompt") item = f.rectOf(c.hwnd, Hit::Control);
    ASSERT_TRUE(item) << "no DOS Prompt item in the Main group";
    for (int i = 0; i < 2; ++i) {
        browser.click(item->x + item->w / 2, item->y + item->h / 2);
        settle(browser);
    }
    waitIdle("COMMAND");
    auto dos = window("COMMAND");
    ASSERT_TRUE(dos) << "the DOS prompt has a window";
    EXPECT_TRUE(dos->active) << "the prompt Program Manager started is the active window";

    browser.type("RELAYCMD notepad README.MD");
    browser.press("Enter");
    settle(browser);
    waitIdle("Notepad - README.MD");
    auto notepad = window("Notepad - README.MD");
    ASSERT_TRUE(notepad) << "RELAYHUB started Notepad with the file; the screen is\n"
                         << testing_session::runProgram("win", {"screen", "--dir", dir_}).out;
    bool shown = false;
    for (auto &c : children(notepad->hwnd))
        if (c.title.find("# The file's first line") == 0) shown = true;
    EXPECT_TRUE(shown) << "Notepad shows the file's text";
    dos = window("COMMAND");
    ASSERT_TRUE(dos && dos->facts.dosScreen);
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(dos->facts.dosScreen->line(row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_GE(lines.size(), 3u);
    const std::string prompt = lines[0].substr(0, lines[0].find('>') + 1);
    EXPECT_EQ(lines[0], prompt + "RELAYCMD notepad README.MD");
    EXPECT_EQ(lines[1].rfind("RELAYCMD v", 0), 0u) << "RELAYCMD's banner: " << lines[1];
    EXPECT_EQ(lines.back(), prompt) << "the next prompt";
    // The prompt's cursor blinks on the page: over it lies what hides it half the time.
    const render::Rect client = *screen().rectOf(dos->hwnd, Hit::Client);
    const auto style = browser.evaluate(
        "(() => { const s = getComputedStyle(document.getElementById('cursor')); return [s.display,"
        " s.animationName, parseInt(s.left), parseInt(s.top), parseInt(s.width)]; })()");
    EXPECT_EQ(style, (nlohmann::json{"block", "blink",
                                     client.x + 8 * dos->facts.dosScreen->cursorColumn,
                                     client.y + 16 * dos->facts.dosScreen->cursorRow + 14, 8}));

    // Notepad is the active window now: a click on the DOS window's caption, beside Notepad,
    // makes the prompt active again, and EXIT closes its window.
    const render::Rect caption = *screen().rectOf(dos->hwnd, Hit::Caption);
    const int x = std::max(caption.x + 4, notepad->x + notepad->w + 8);
    ASSERT_LT(x, caption.x + caption.w) << "no caption of the DOS window beside Notepad";
    browser.click(x, caption.y + caption.h / 2);
    settle(browser);
    ASSERT_TRUE(window("COMMAND")->active);
    browser.type("EXIT");
    browser.press("Enter");
    settle(browser);
    EXPECT_FALSE(window("COMMAND")) << "EXIT closed the DOS window";
    EXPECT_TRUE(window("Notepad - README.MD"));
}

}  // namespace

namespace {

// A user's first hour on the page, from a fresh session with RELAYHUB and Program Manager: File
// > Run... in Program Manager starts Notepad with a file, text typed into it is copied with
// Edit > Copy while the Clipboard Viewer (started from the Main group) shows what the clipboard
// holds and RELAYHUB starts nothing for it, and File > Save writes the file in CR LF.
class DesktopUserTest : public PageTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"progman"};
        o.winIni = "[windows]\r\nload=relayhub\r\n";
        std::ofstream(c_.str() + "/LETTER.TXT") << "Dear reader,\r\n";
        o.drives = {"C=" + c_.str()};
        startSession(o);
        waitIdle("Program Manager");
    }
    // Chooses a menu's item with the mouse: the bar entry, then the popup's item.
    void choose(render_test::Browser &b, const std::string &title, const std::string &bar,
                const std::string &item) {
        auto entry = menuEntry(title, bar);
        ASSERT_TRUE(entry) << "no " << bar << " in " << title << "'s menu bar";
        clickOn(b, *entry);
        auto chosen = menuEntry(title, item);
        ASSERT_TRUE(chosen) << "no " << item << " in " << title << "'s " << bar << " menu; the screen is\n"
                            << testing_session::runProgram("win", {"screen", "--dir", dir_}).out;
        clickOn(b, *chosen);
    }
    std::string textOf(uint16_t hwnd) {
        std::string all;
        for (auto &c : children(hwnd)) all += c.title + "\n";
        return all;
    }
    testing_support::TempDir c_{"user-c"};  // drive C:, Windows' current directory
};

TEST_F(DesktopUserTest, RunNotepadTypeCopyAndSaveThroughThePage) {
    auto program = render_test::Browser::find();
    if (!program) GTEST_SKIP() << "no Chromium here: the page is not tried in a browser";
    ASSERT_TRUE(window("RelayHub")) << "RELAYHUB runs, from WIN.INI's load=";
    DesktopServer server(dir_);
    render_test::Browser browser(*program, dir_ + "/browser-profile");
    browser.open(server.address);
    waitForPage(browser);
    using render_test::Browser;

    // The Clipboard Viewer, from the Main group: a double-click on its item.
    auto main = window("Main");
    ASSERT_TRUE(main);
    std::optional<render::Rect> item;
    render::Frame f = screen();
    for (auto &c : children(main->hwnd))
        if (c.title == "Clipboard Viewer") item = f.rectOf(c.hwnd, Hit::Control);
    ASSERT_TRUE(item) << "no Clipboard Viewer item in the Main group";
    for (int i = 0; i < 2; ++i) clickOn(browser, *item);
    waitIdle("Clipboard");
    ASSERT_TRUE(window("Clipboard"));

    // Program Manager's File > Run...: the command line typed into its dialog. The viewer's
    // window lies over Program Manager's menu bar: a click on Program Manager's caption brings
    // it to the top first.
    auto progman = window("Program Manager");
    ASSERT_TRUE(progman);
    const render::Rect caption = *screen().rectOf(progman->hwnd, Hit::Caption);
    browser.click(caption.x + caption.w / 2, caption.y + caption.h / 2);
    settle(browser);
    ASSERT_TRUE(window("Program Manager")->active);
    choose(browser, "Program Manager", "&File", "&Run...");
    waitIdle("Run");
    ASSERT_TRUE(window("Run")) << "File > Run... shows its dialog";
    browser.type("notepad LETTER.TXT");
    browser.press("Enter");
    settle(browser);
    waitIdle("Notepad - LETTER.TXT");
    auto notepad = window("Notepad - LETTER.TXT");
    ASSERT_TRUE(notepad) << "Run started Notepad with the file; the screen is\n"
                         << testing_session::runProgram("win", {"screen", "--dir", dir_}).out;
    EXPECT_NE(textOf(notepad->hwnd).find("Dear reader,"), std::string::npos);

    // Typed at the end of the text, then the line selected by the keys and copied by the menu.
    browser.keyDown("End", Browser::kCtrl);
    browser.keyUp("End", Browser::kCtrl);
    browser.type("Hello from the page");
    browser.press("Home");
    browser.keyDown("End", Browser::kShift);
    browser.keyUp("End", Browser::kShift);
    settle(browser);
    const size_t tasksBefore = snapshot().tasks.size();
    choose(browser, "Notepad - LETTER.TXT", "&Edit", "&Copy\tCtrl+Ins");
    waitIdle();
    auto text = clipboardFormat(1);  // CF_TEXT
    ASSERT_TRUE(text) << "Edit > Copy put text on the clipboard";
    auto viewer = window("Clipboard");
    ASSERT_TRUE(viewer);
    EXPECT_NE(textOf(viewer->hwnd).find("Hello from the page"), std::string::npos)
        << "the Clipboard Viewer shows the copied line:\n"
        << textOf(viewer->hwnd);
    EXPECT_EQ(snapshot().tasks.size(), tasksBefore) << "RELAYHUB started nothing for the text";
    EXPECT_TRUE(logged("winexec", "Hello").empty());

    // File > Save writes what the field holds, in CR LF.
    choose(browser, "Notepad - LETTER.TXT", "&File", "&Save");
    waitIdle();
    std::ifstream in(c_.str() + "/LETTER.TXT", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "Dear reader,\r\nHello from the page");
}

}  // namespace
