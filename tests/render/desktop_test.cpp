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

#include <filesystem>

#include "adapter.h"
#include "browser.h"
#include "draw.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using render::Hit;

constexpr char kOptions[] = "RelayHub Options";

// `win desktop` for a session, running until the end of the test.
class DesktopServer {
  public:
    explicit DesktopServer(const std::string &dir) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::string win = testing_session::bin("win");
            ::execl(win.c_str(), "win", "desktop", "--dir", dir.c_str(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Its first line is its address.
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 10'000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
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
    }
    std::string address, token;
    int port = 0;

  private:
    pid_t pid_ = -1;
};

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

class DesktopTest : public testing_session::SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"relayhub"};
        startSession(o);
        waitIdle("RelayHub");
    }
    // The screen as the page draws it, with the menu the page has open.
    render::Frame screen(std::optional<uint16_t> menuOf = std::nullopt) {
        render::IconSource icons;
        render::Scene s = render::sceneFromSnapshot(
            snapshot(), icons, fs::path(testing_session::bin("win")).parent_path());
        if (menuOf) s.menu = render::Scene::OpenMenu{*menuOf, -1};
        return render::draw(s);
    }
    // Clicks the middle of r on the page, then waits until the server has answered and the
    // picture that shows the outcome is on the page, and the session is idle again.
    void clickOn(render_test::Browser &b, const render::Rect &r) {
        b.click(r.x + r.w / 2, r.y + r.h / 2);
        b.evaluate("window.desktop.settle()");
        waitIdle();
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
    EXPECT_NE(readFile("WIN.INI").find("load= " + testing_session::bin("relayhub")),
              std::string::npos)
        << readFile("WIN.INI");
    EXPECT_EQ(readFile("RELAYHUB.INI"), "[RelayHub]\r\nHideFlag=TRUE\r\n");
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

}  // namespace
