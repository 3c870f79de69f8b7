// The screens of real sessions: RELAYHUB's own icon from its executable, its Options dialog as
// `win shot` writes it, and what `win shot` says when it cannot.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "adapter.h"
#include "draw.h"
#include "fixture.h"
#include "palette.h"
#include "png_reader.h"

namespace {

namespace fs = std::filesystem;
using render::Hit;

constexpr char kOptions[] = "RelayHub Options";

std::vector<uint8_t> readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// An icon file's one 32x32 image in 16 colours, read here on its own: the colour of each pixel
// as RGB, nullopt where the AND mask makes it transparent.
std::vector<std::optional<render::Rgb>> icoPixels(const std::string &path) {
    std::vector<uint8_t> f = readWhole(path);
    EXPECT_GE(f.size(), 22u + 40 + 64 + 512 + 128) << path;
    if (f.size() < 22u + 40 + 64 + 512 + 128) return {};
    uint32_t at = f[18] | (f[19] << 8) | (f[20] << 16) | (f[21] << 24);  // the entry's offset
    const uint8_t *palette = &f[at + 40], *colour = palette + 64, *mask = colour + 512;
    std::vector<std::optional<render::Rgb>> out(32 * 32);
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 32; ++x) {
            int y = 31 - row;
            if ((mask[row * 4 + x / 8] >> (7 - x % 8)) & 1) continue;
            int i = (colour[row * 16 + x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
            out[y * 32 + x] = render::Rgb{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]};
        }
    return out;
}

class ScreenTest : public testing_session::SessionTest {
  protected:
    void startHub(bool debug = false) {
        StartOptions o;
        o.debug = debug;
        o.program = {"relayhub"};
        startSession(o);
        waitIdle("RelayHub");
    }
    render::Frame screen() {
        render::IconSource icons;
        return render::draw(render::sceneFromSnapshot(
            snapshot(), icons, fs::path(testing_session::bin("win")).parent_path()));
    }
    uint16_t handle(const std::string &title) {
        auto w = window(title);
        EXPECT_TRUE(w) << title;
        return w ? w->hwnd : 0;
    }
    // `win shot` with these arguments in this session.
    testing_session::ProcessResult shot(const std::vector<std::string> &args) {
        std::vector<std::string> a{"shot", "--dir", dir_};
        a.insert(a.end(), args.begin(), args.end());
        return testing_session::runProgram(testing_session::bin("win"), a);
    }
};

// RELAYHUB's icon (APP_ICON, or APP_DEBUG_ICON in a debugging session) at the first icon place.
class IconTest : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IconTest, RelayHubsIconFromItsIcoFileIsDrawnWhereItsIconLies) {
    {
        const bool debug = GetParam();
        startHub(debug);
        auto want =
            icoPixels(std::string(ICON_DIR) + "/" + (debug ? "relayhbd.ico" : "relayhub.ico"));
        ASSERT_EQ(want.size(), 32u * 32);
        render::Frame f = screen();
        auto hit = f.rectOf(handle("RelayHub"), Hit::Icon);
        ASSERT_TRUE(hit) << "RELAYHUB starts minimized: its icon is on the screen";
        const render::Rect slot = render::iconSlot(0);
        EXPECT_EQ(hit->intersect(slot), slot);
        int shown = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                render::Rgb got = render::kVgaPalette[f.canvas.at(slot.x + x, slot.y + y)];
                render::Rgb expect =
                    want[y * 32 + x].value_or(render::kVgaPalette[render::sys::kDesktop]);
                ASSERT_EQ(got, expect) << "pixel " << x << "," << y;
                shown += want[y * 32 + x].has_value();
            }
        EXPECT_GT(shown, 200) << "the icon is more than its transparent part";
    }
}
INSTANTIATE_TEST_SUITE_P(Debug, IconTest, ::testing::Bool());

TEST_F(ScreenTest, WinShotWritesTheOptionsDialogWithTheBoxThatIsChecked) {
    startHub();
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    ASSERT_TRUE(click(kOptions, "&Hide automatically").ok);
    waitIdle();
    const std::string png = dir_ + "/screen.png";
    auto r = shot({png});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string error;
    auto pic = render_test::readPng(png, &error);
    ASSERT_TRUE(pic) << error;
    ASSERT_EQ(pic->width, 640);
    ASSERT_EQ(pic->height, 480);
    render::Frame f = screen();
    EXPECT_EQ(pic->pixels, f.canvas.pixels()) << "win shot writes what the renderer draws";
    auto dialog = window(kOptions);
    ASSERT_TRUE(dialog);
    // Black pixels inside each check box's square: the mark of the checked one only.
    auto marks = [&](int id) {
        for (auto &c : children(dialog->hwnd))
            if (static_cast<int16_t>(c.id) == id) {
                auto rect = f.rectOf(c.hwnd, Hit::Control);
                EXPECT_TRUE(rect);
                int box = std::min(12, rect->h), top = rect->y + (rect->h - box) / 2, n = 0;
                for (int y = top + 1; y < top + box - 1; ++y)
                    for (int x = rect->x + 1; x < rect->x + box - 1; ++x)
                        n += pic->at(x, y) == render::kBlack;
                return n;
            }
        ADD_FAILURE() << "no control " << id;
        return -1;
    };
    EXPECT_EQ(marks(301), 0);
    EXPECT_GT(marks(302), 10);

    // One window alone: the dialog, its frame at the picture's edges.
    const std::string one = dir_ + "/dialog.png";
    r = shot({"--window", kOptions, one});
    ASSERT_EQ(r.code, 0) << r.out;
    auto d = render_test::readPng(one, &error);
    ASSERT_TRUE(d) << error;
    auto outer = f.rectOf(dialog->hwnd, Hit::Window);
    ASSERT_TRUE(outer);
    EXPECT_EQ(d->width, outer->w);
    EXPECT_EQ(d->height, outer->h);
    for (int y = 0; y < outer->h; ++y)
        for (int x = 0; x < outer->w; ++x)
            ASSERT_EQ(d->at(x, y), f.canvas.at(outer->x + x, outer->y + y)) << x << "," << y;
}

// Whether the icon's shown pixels appear, all of them, somewhere inside r.
bool showsIcon(const render::Frame &f, const render::Rect &r,
               const std::vector<std::optional<render::Rgb>> &icon) {
    for (int oy = r.y; oy + 32 <= r.bottom(); ++oy)
        for (int ox = r.x; ox + 32 <= r.right(); ++ox) {
            bool all = true;
            for (int i = 0; i < 32 * 32 && all; ++i)
                if (icon[i])
                    all = render::kVgaPalette[f.canvas.at(ox + i % 32, oy + i / 32)] == *icon[i];
            if (all) return true;
        }
    return false;
}

TEST_F(ScreenTest, ProgramManagersGroupShowsRelayHubsIconAfterTheInstallation) {
    startHub();
    ASSERT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    ASSERT_TRUE(click(kOptions, "&Install RelayHub in Program Manager").ok);
    waitIdle();
    render::Frame f = screen();
    // The group window is RelayHub's, Program Manager's own window under it.
    uint16_t group = 0;
    for (auto &w : windowsOfClass("PMGroup"))
        if (w.title == "RelayHub") group = w.hwnd;
    ASSERT_NE(group, 0) << "the installation made the group";
    auto items = children(group);
    ASSERT_EQ(items.size(), 1u);
    auto cell = f.rectOf(items[0].hwnd, Hit::Control);
    ASSERT_TRUE(cell);
    auto client = f.rectOf(group, Hit::Client);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->intersect(*cell), *cell);
    EXPECT_TRUE(showsIcon(f, *cell, icoPixels(std::string(ICON_DIR) + "/relayhub.ico")))
        << "the item shows its program's icon";
    // Program Manager's own icon is its resource's, drawn when it is minimized.
    render::IconSource icons;
    render::Scene scene = render::sceneFromSnapshot(
        snapshot(), icons, fs::path(testing_session::bin("win")).parent_path());
    for (auto &w : scene.windows)
        if (w.title == "Program Manager") {
            ASSERT_TRUE(w.icon) << "Program Manager's class icon comes from its resources";
            w.iconic = true;
            auto alone = render::drawWindow(scene, w.handle);
            ASSERT_TRUE(alone);
            render::Frame g;
            g.canvas = *alone;
            EXPECT_TRUE(showsIcon(g, {0, 0, alone->width(), alone->height()},
                                  icoPixels(std::string(PROGMAN_ICON))));
        }
}

TEST_F(ScreenTest, NotepadShowsTheFileItWasGiven) {
    startHub();
    writeFile("README.TXT", "First line of the file\r\n\tand a second, indented\r\n");
    ASSERT_GE(run("notepad " + dir_ + "/README.TXT"), 32);
    waitIdle("Notepad - README.TXT");
    render::IconSource icons;
    render::Scene scene = render::sceneFromSnapshot(
        snapshot(), icons, fs::path(testing_session::bin("win")).parent_path());
    const render::Element *notepad = nullptr;
    for (auto &w : scene.windows)
        if (w.title == "Notepad - README.TXT") notepad = &w;
    ASSERT_TRUE(notepad);
    ASSERT_EQ(notepad->children.size(), 1u);
    const render::Element &text = notepad->children[0];
    EXPECT_EQ(text.kind == render::Kind::Edit ? text.text : text.title,
              "First line of the file\r\n\tand a second, indented\r\n");
    // Its lines are drawn at the top of the window's client area, one under the other.
    render::Frame f = render::draw(scene);
    auto client = f.rectOf(notepad->handle, Hit::Client);
    ASSERT_TRUE(client);
    int inked = 0;
    for (int y = client->y; y < client->y + 40; ++y)
        for (int x = client->x; x < client->x + 200; ++x)
            inked += f.canvas.at(x, y) == render::kBlack;
    EXPECT_GT(inked, 100);
}

// A file whose lines end in a line feed alone is shown line by line all the same: the edit
// control breaks lines at CR LF, which Notepad gives them as it reads the file.
TEST_F(ScreenTest, NotepadShowsTheLinesOfAFileWithLineFeedsAlone) {
    startHub();
    writeFile("UNIX.TXT", "one\ntwo\r\nthree\n");
    ASSERT_GE(run("notepad " + dir_ + "/UNIX.TXT"), 32);
    waitIdle("Notepad - UNIX.TXT");
    auto w = window("Notepad - UNIX.TXT");
    ASSERT_TRUE(w);
    auto kids = children(w->hwnd);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].title, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(kids[0].facts.lines.get(), 4);
}

TEST_F(ScreenTest, WinShotSaysWhatIsWrong) {
    startHub();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{}, 2, "win shot: needs the PNG file to write\nusage: win shot"},
        {{"a.png", "b.png"}, 2, "win shot: takes one file, not also 'b.png'"},
        {{"--window"}, 2, "win shot: --window needs a value"},
        {{"--window", "Nothing Like It", dir_ + "/x.png"},
         1,
         "win shot: no top-level window 'Nothing Like It'\n"},
        {{dir_ + "/no/such/dir/x.png"}, 1, "win shot: cannot write " + dir_ + "/no/such/dir/x.png"},
    };
    for (const Case &c : cases) {
        auto args = c.args;
        std::vector<std::string> a{"shot", "--dir", dir_};
        a.insert(a.end(), args.begin(), args.end());
        // Standard error is what the command says; run it through a shell to read it.
        std::string cmd = "'" + testing_session::bin("win") + "'";
        for (auto &w : a) cmd += " '" + w + "'";
        auto r = testing_session::runProgram("/bin/sh", {"-c", cmd + " 2>&1"});
        EXPECT_EQ(r.code, c.code) << cmd;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir_ + "/x.png"));
}

}  // namespace

namespace {

// Replies too large for a packet keep their places among a client's output that waits for it:
// a client that asks for many such screens before it reads any gets each, whole, in order.
TEST_F(ScreenTest, ScreensLargerThanAPacketComeWholeAndInOrder) {
    StartOptions o;
    o.program = {"probe", "many", "Many", "200", "400"};
    startSession(o);
    waitIdle("Many");
    wire::Connection conn;
    std::string error;
    ASSERT_TRUE(conn.connect(dir_, &error)) << error;
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    ASSERT_TRUE(conn.call(hello, &error)) << error;
    // Requests, none of whose replies is read, until the session holds so many replies for the
    // client that it stops taking its requests.
    const int fd = conn.fd();
    uint32_t sent = 0;
    auto paused = [&] { return !logged("task", "bytes of replies unread").empty(); };
    while (sent < 3000) {
        auto pkt = wire::encode(sent + 100, wire::Snapshot{});
        if (::send(fd, pkt.data(), pkt.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
            ++sent;
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        if (paused()) break;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    ASSERT_TRUE(paused()) << "the session never had to keep replies for the client (" << sent
                          << " requests)";
    for (uint32_t n = 0; n < sent; ++n) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20'000), 1) << "no reply " << n << " of " << sent;
        std::vector<uint8_t> buf(wire::kMaxPacket);
        iovec iov{buf.data(), buf.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t got = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
        ASSERT_GE(got, static_cast<ssize_t>(sizeof(wire::Header)));
        cmsghdr *cm = CMSG_FIRSTHDR(&msg);
        ASSERT_TRUE(cm && cm->cmsg_type == SCM_RIGHTS) << "reply " << n << " came without its file";
        int file = -1;
        std::memcpy(&file, CMSG_DATA(cm), sizeof file);
        struct stat st {};
        ::fstat(file, &st);
        std::vector<uint8_t> whole(static_cast<size_t>(st.st_size));
        ssize_t read = ::pread(file, whole.data(), whole.size(), 0);
        ::close(file);
        auto h = wire::header({buf.data(), static_cast<size_t>(got)});
        ASSERT_EQ(h->seq, n + 100) << "replies out of order";
        EXPECT_TRUE(h->flags & wire::kReplyInFile);
        ASSERT_EQ(read, st.st_size);
        auto snap = wire::decode<wire::Snapshot::Reply>(whole);
        ASSERT_TRUE(snap) << "reply " << n;
        ASSERT_EQ(snap->windows.size(), 201u);
        EXPECT_EQ(snap->windows.back().title.size(), 400u);
    }
}

}  // namespace
