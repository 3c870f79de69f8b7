// win spy while RELAYCMD has RELAYHUB start a program and while RELAYHUB installs itself in
// Program Manager: the messages of each, in order, against a table. And what the session tells
// a client that watches the screen (win desktop).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "connection.h"
#include "fixture.h"

namespace {

constexpr char kOptions[] = "RelayHub Options";

// `win spy` running beside the test; lines() reads what it printed up to a line holding `until`.
class Spy {
  public:
    Spy(const std::string &dir, const std::vector<std::string> &filters = {}) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::vector<std::string> args{"win", "spy", "--dir", dir};
            args.insert(args.end(), filters.begin(), filters.end());
            std::vector<char *> argv;
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            std::string win = testing_session::bin("win");
            ::execv(win.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        fd_ = out[0];
        auto first = lines("spying on");
        if (first.empty()) throw std::runtime_error("win spy did not start");
    }
    ~Spy() {
        ::close(fd_);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::vector<std::string> lines(const std::string &until) {
        std::vector<std::string> got;
        pollfd p{fd_, POLLIN, 0};
        for (;;) {
            size_t nl;
            while ((nl = buf_.find('\n')) != std::string::npos) {
                got.push_back(buf_.substr(0, nl));
                buf_.erase(0, nl + 1);
                if (got.back().find(until) != std::string::npos) return got;
            }
            char b[4096];
            if (::poll(&p, 1, 10'000) <= 0) return got;
            ssize_t n = ::read(fd_, b, sizeof b);
            if (n <= 0) return got;
            buf_.append(b, static_cast<size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buf_;
};

// One expected line: its sender ("RELAYHUB(2)", or "RELAYCMD(" for any task of it) and what
// else it holds.
struct Expect {
    std::string from, holds, alsoHolds = "";
};

// Checks that the expected lines appear in order (other lines may come between them).
void expectInOrder(const std::vector<std::string> &lines, const std::vector<Expect> &table) {
    size_t at = 0;
    for (const Expect &e : table) {
        bool found = false;
        for (; at < lines.size() && !found; ++at)
            found = lines[at].find("  " + e.from) != std::string::npos &&
                    lines[at].find(e.holds) != std::string::npos &&
                    lines[at].find(e.alsoHolds) != std::string::npos;
        std::string all;
        for (auto &l : lines) all += l + "\n";
        ASSERT_TRUE(found) << "no line from " << e.from << " with '" << e.holds
                           << "' in its place:\n"
                           << all;
    }
}

class SpyTest : public testing_session::SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"relayhub"};
        startSession(o);
        waitIdle("RelayHub");
    }
    // A WinExec that fails, so that the spy's lines up to it are all there.
    std::vector<std::string> linesUpToMarker(Spy &spy) {
        run("no-such-program-ends-the-spying");
        return spy.lines("no-such-program-ends-the-spying");
    }
};

std::string from(const std::string &module, int task) {
    return module + "(" + std::to_string(task) + ")";
}

int taskOf(const std::vector<wire::TaskSnap> &tasks, const std::string &module) {
    for (auto &t : tasks)
        if (t.module == module) return static_cast<int>(t.id);
    return -1;
}

TEST_F(SpyTest, ARelaycmdExchange) {
    Spy spy(dir_);
    auto r = dos("relaycmd", {"true"});
    ASSERT_EQ(r.code, 0) << r.out;
    waitIdle();
    auto lines = linesUpToMarker(spy);
    const std::string hub = from("RELAYHUB", taskOf(snapshot().tasks, "RELAYHUB"));
    expectInOrder(lines,
                  {
                      {"RELAYCMD(", "sends to 0x2000 RelayWClass \"RelayHub\"  WM_DRAWCLIPBOARD"},
                      {hub, "WinExec \"true\" -> instance 0x"},
                      {hub, "sends to 0x2000 RelayWClass \"RelayHub\"  WM_DRAWCLIPBOARD"},
                      {"(session)", "WinExec \"no-such-program-ends-the-spying\" -> error 2"},
                  });
}

TEST_F(SpyTest, AProgramManagerInstallation) {
    ASSERT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    Spy spy(dir_);
    ASSERT_TRUE(click(kOptions, "&Install RelayHub in Program Manager").ok);
    waitIdle();
    auto lines = linesUpToMarker(spy);
    auto tasks = snapshot().tasks;
    const std::string hub = from("RELAYHUB", taskOf(tasks, "RELAYHUB")),
                      pm = from("PROGMAN", taskOf(tasks, "PROGMAN"));
    const std::string group =
        // RELAYHUB's DOS path, its backslash escaped as the spy shows it.
        "\"[CreateGroup(RelayHub,RELAYHUB.GRP)] [ShowGroup(RelayHub,1)] [AddItem(S:\\\\RELAYHUB";
    expectInOrder(lines, {
                             {hub, "Progman \"Program Manager\"  WM_DDE_INITIATE  from 0x"},
                             {pm, "RelayDDEWClass \"RelayDDE\"  WM_DDE_ACK  from 0x"},
                             {hub, "PMDde \"PMDde\"  WM_DDE_EXECUTE  from 0x", "posts to 0x"},
                             {pm, "WM_DDE_ACK  from 0x", "posts to 0x"},
                             {pm, "WM_DDE_TERMINATE", "posts to 0x"},
                         });
    // The initiate names the application and topic by their atoms' names, the execute carries
    // the command text, and the answer to it says it was carried out.
    expectInOrder(lines,
                  {{hub, "WM_DDE_INITIATE  from 0x"}, {hub, "app \"PROGMAN\" topic \"PROGMAN\""}});
    expectInOrder(lines, {{hub, group}, {pm, "status 0x8000 (acknowledged)"}});
    expectInOrder(lines, {{hub, group}, {hub, "posts to", "WM_DDE_TERMINATE"}});
}

TEST_F(SpyTest, FiltersLetThroughOnlyWhatTheyName) {
    ASSERT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    ASSERT_TRUE(menu("RelayHub", "RelayHub &Options...").ok);
    waitIdle(kOptions);
    struct Case {
        std::vector<std::string> filter;
        std::string every;  // what every line but the marker holds
    };
    const Case cases[] = {
        {{"--message", "WM_DDE_EXECUTE"}, "WM_DDE_EXECUTE"},
        {{"--task", "PROGMAN"}, "  PROGMAN("},
        {{"--window", "PMDde"}, "PMDde \"PMDde\""},
    };
    std::vector<std::unique_ptr<Spy>> spies;
    for (const Case &c : cases) spies.push_back(std::make_unique<Spy>(dir_, c.filter));
    ASSERT_TRUE(click(kOptions, "&Install RelayHub in Program Manager").ok);
    waitIdle();
    // A message that each filter lets through ends the reading: the filters are told apart by
    // it only after everything before it was printed.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].filter[1]);
        auto lines = spies[i]->lines(i == 1 ? "WM_DDE_TERMINATE" : "WM_DDE_EXECUTE");
        ASSERT_FALSE(lines.empty());
        for (auto &l : lines) EXPECT_NE(l.find(cases[i].every), std::string::npos) << l;
    }
}

// A control client that watches the screen, as `win desktop` does.
class Watcher {
  public:
    explicit Watcher(const std::string &dir) {
        std::string why;
        if (!conn_.connect(dir, &why)) throw std::runtime_error(why);
        wire::Hello h;
        h.kind = wire::ClientKind::Control;
        h.pid = static_cast<uint32_t>(getpid());
        if (!conn_.call(h, &why)) throw std::runtime_error(why);
    }
    bool arm() {
        auto r = conn_.call(wire::WatchScreen{});
        return r && r->ok;
    }
    // The ScreenChanged events the session has sent by now: the test waited for the session to
    // be idle first, so that whatever it was going to send is in the socket.
    int told() {
        int n = 0;
        std::vector<uint8_t> buf(wire::kMaxPacket);
        for (;;) {
            ssize_t got = ::recv(conn_.fd(), buf.data(), buf.size(), MSG_DONTWAIT);
            if (got <= 0) return n;
            auto h = wire::header({buf.data(), static_cast<size_t>(got)});
            n += h && h->op == static_cast<uint16_t>(wire::Op::ScreenChanged);
        }
    }

  private:
    wire::Connection conn_;
};

// The session tells a watcher once that the screen changed, after it changed, and nothing while
// it does not change or until the watcher asks again; many changes in a row are one word.
TEST_F(SpyTest, AScreenWatcherIsToldOnceOfAChangeAndOfNothingElse) {
    Watcher w(dir_);
    ASSERT_TRUE(w.arm());
    // What changes nothing on the screen: the clock, a snapshot, a wait.
    clock(1000);
    snapshot();
    waitIdle();
    EXPECT_EQ(w.told(), 0);

    // A program's windows: one word, however many requests made them.
    ASSERT_GE(run("progman"), 32);
    waitIdle("Program Manager");
    EXPECT_EQ(w.told(), 1);
    // Not asked again: not told again.
    ASSERT_TRUE(menu("Program Manager", "Mi&nimize").ok);
    waitIdle();
    EXPECT_EQ(w.told(), 0);
    // Asked again: told of the next change, a window shown again.
    ASSERT_TRUE(w.arm());
    waitIdle();
    EXPECT_EQ(w.told(), 0);
    ASSERT_TRUE(menu("Program Manager", "&Restore").ok);
    waitIdle();
    EXPECT_EQ(w.told(), 1);
    // A task that ends takes its windows with it.
    ASSERT_TRUE(w.arm());
    ASSERT_TRUE(menu("Program Manager", "&Close").ok);
    waitIdle();
    EXPECT_FALSE(window("Program Manager"));
    EXPECT_EQ(w.told(), 1);
}

}  // namespace
