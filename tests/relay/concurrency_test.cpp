// Several DOS boxes relaying at once: each client gets the reply to its own request or says in
// one line that it got none; no program starts twice; nobody is told "OK" for a program that did
// not start; nothing left on the clipboard by a client that was killed is served later. The
// program relayed is the recorder, which shows one window per start.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "relay_fixture.h"

namespace relay_test {
namespace {

class Concurrency : public RelayTest {
  protected:
    // How often each command line was started, from RELAYHUB's WinExec calls in the log.
    std::map<std::string, int> starts() {
        std::map<std::string, int> n;
        for (auto &line : hubStarts()) {
            auto from = line.find(": \"");
            auto to = line.rfind("\" -> ");
            if (from != std::string::npos && to != std::string::npos && to > from)
                n[line.substr(from + 3, to - from - 3)]++;
        }
        return n;
    }
    // How many recorder windows each start's words have.
    std::map<std::string, int> recorded() {
        std::map<std::string, int> n;
        for (auto &w : windowsOfClass("RecorderClass")) n[w.title.substr(4)]++;
        return n;
    }
    const wire::TaskSnap *hubTask(const wire::Snapshot::Reply &s) {
        for (auto &t : s.tasks)
            if (t.module == "RELAYHUB") return &t;
        return nullptr;
    }
    // Waits, asking the session again and again, until the condition holds (at most 30 s).
    void waitUntil(const std::function<bool()> &condition, const char *what) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "waited in vain: " << what;
    }

    // Client i relays the recorder, or (every fourth) a program that does not exist, so that
    // replies differ from one client to the next.
    static bool missing(int i) { return i % 4 == 3; }
    static std::string words(const std::string &run, int i) {
        return (missing(i) ? "nosuch" : "recorder ") + run + std::to_string(i);
    }
    static std::vector<std::string> args(const std::string &run, int i) {
        if (missing(i)) return {words(run, i)};
        return {"recorder", run + std::to_string(i)};
    }
    static std::string expected(int i) {
        return kBanner + (missing(i) ? kReport + "File not found\r\n" : "");
    }

    std::vector<std::unique_ptr<BackgroundRun>> startClients(const std::string &run, int n) {
        std::vector<std::unique_ptr<BackgroundRun>> clients;
        for (int i = 0; i < n; ++i)
            clients.push_back(std::make_unique<BackgroundRun>("relaycmd", args(run, i), dir_));
        return clients;
    }

    // Every client of the run answered with its own reply, every program started once.
    void expectAllServed(const std::string &run, std::vector<std::unique_ptr<BackgroundRun>> &clients) {
        for (size_t i = 0; i < clients.size(); ++i) {
            auto r = clients[i]->finish();
            EXPECT_EQ(r.code, 0) << "client " << i << ": " << r.out;
            EXPECT_EQ(r.out, expected(static_cast<int>(i))) << "client " << i;
        }
        waitIdle();
        auto n = starts();
        auto rec = recorded();
        for (size_t i = 0; i < clients.size(); ++i) {
            int k = static_cast<int>(i);
            EXPECT_EQ(n[words(run, k)], 1) << words(run, k);
            if (!missing(k)) {
                EXPECT_EQ(rec[run + std::to_string(k)], 1) << words(run, k);
            }
        }
    }
    // The Clipboard Viewer, started by its name; its window once it waits.
    uint16_t startViewer() {
        EXPECT_GE(run("clipbrd"), 32) << "the Clipboard Viewer did not start";
        waitIdle("Clipboard");
        auto w = windowsOfClass("Clipboard");
        return w.empty() ? 0 : w[0].hwnd;
    }
    const wire::TaskSnap *task(const wire::Snapshot::Reply &s, const std::string &module) {
        for (auto &t : s.tasks)
            if (t.module == module) return &t;
        return nullptr;
    }
    // Stops the module's task, so that the next change reaches it inside its notification and
    // stays there until it goes on or is killed.
    pid_t stopTask(const std::string &module) {
        auto s = snapshot();
        auto t = task(s, module);
        EXPECT_TRUE(t) << module;
        if (!t) return -1;
        for (auto &w : s.windows)
            if (w.module == module) moduleWindows_.push_back(w.hwnd);
        EXPECT_EQ(kill(static_cast<pid_t>(t->pid), SIGSTOP), 0);
        return static_cast<pid_t>(t->pid);
    }
    void waitNotified(const std::string &module) {
        waitUntil([&] {
            auto s = snapshot();
            auto t = task(s, module);
            return t && t->state == "handling a message";
        }, "notified");
    }
    // Kills the stopped task once a change has reached it. The sends to its windows that follow
    // are refused, and logged as such: the log may hold those refusals and nothing else.
    void killOnceNotified(const std::string &module, pid_t pid) {
        ASSERT_GT(pid, 0);
        waitNotified(module);
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        expectCleanLog_ = false;
    }
    // Closes the stopped task's window from its system menu once a change has reached it: the
    // close is carried out as soon as it has handled the change.
    void closeOnceNotified(const std::string &module, const std::string &title, pid_t pid) {
        ASSERT_GT(pid, 0);
        waitNotified(module);
        auto r = menu(title, "&Close");
        ASSERT_EQ(kill(pid, SIGCONT), 0);
        ASSERT_TRUE(r.ok) << r.error;
    }
    void expectOnlySendsToKilledWindowsRefused() {
        for (auto &e : log()) {
            EXPECT_NE(e.kind, "fault") << e.text;
            if (e.kind != "refused") continue;
            bool toKilled = false;
            for (uint16_t h : moduleWindows_) {
                char piece[48];
                std::snprintf(piece, sizeof piece, "SendMessage to 0x%04X, no such window", h);
                if (e.text.find(piece) != std::string::npos) toKilled = true;
            }
            EXPECT_TRUE(toKilled) << e.text;
        }
    }
    std::vector<uint16_t> moduleWindows_;  // the windows of the task stopped
    // Each client of the run either got its own reply, and its program started, or got none
    // and says so in at most one line; no program started twice. Returns how many were served.
    int expectNoFalseReplies(const std::string &run,
                             std::vector<std::unique_ptr<BackgroundRun>> &clients) {
        std::vector<ProcessResult> results;
        for (auto &c : clients) results.push_back(c->finish());
        waitIdle();
        auto n = starts();
        auto rec = recorded();
        int served = 0;
        for (size_t i = 0; i < results.size(); ++i) {
            const auto &r = results[i];
            const int k = static_cast<int>(i);
            SCOPED_TRACE("client " + std::to_string(i) + ": " + r.out);
            EXPECT_LE(n[words(run, k)], 1);
            if (!missing(k)) {
                EXPECT_LE(rec[run + std::to_string(k)], 1);
            }
            if (r.code == 0) {
                EXPECT_EQ(r.out, expected(k));
                EXPECT_EQ(n[words(run, k)], 1);
                if (!missing(k)) {
                    EXPECT_EQ(rec[run + std::to_string(k)], 1);
                }
                ++served;
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.out.rfind(kBanner, 0), 0u);
                std::string rest = r.out.substr(std::min(r.out.size(), kBanner.size()));
                if (!rest.empty()) {
                    EXPECT_EQ(rest.find("\r\n"), rest.size() - 2);
                }
            }
        }
        return served;
    }
};

TEST_F(Concurrency, AHundredClientsAtOnceEachGetTheirOwnReply) {
    startWithHub();
    auto clients = startClients("a", 100);
    expectAllServed("a", clients);
    EXPECT_EQ(hubStarts().size(), 100u);
    EXPECT_TRUE(snapshot().clipboard.empty());
}

TEST_F(Concurrency, RelayHubStoppedPartOfTheTime) {
    startWithHub();
    auto s = snapshot();
    ASSERT_TRUE(hubTask(s));
    pid_t hub = static_cast<pid_t>(hubTask(s)->pid);
    ASSERT_EQ(kill(hub, SIGSTOP), 0);
    auto clients = startClients("s", 20);
    // The first request reaches the stopped RELAYHUB inside its client's close; the others'
    // calls wait, and past their bound one is carried out: a client looks at the clipboard.
    waitUntil([&] {
        auto s = snapshot();
        auto t = hubTask(s);
        return t && t->state == "handling a message";
    }, "RELAYHUB notified");
    waitUntil([&] { return snapshot().clipOpener != 0; }, "a client at the clipboard");
    ASSERT_EQ(kill(hub, SIGCONT), 0);

    std::vector<ProcessResult> results;
    for (auto &c : clients) results.push_back(c->finish());
    waitIdle();
    auto n = starts();
    int served = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const auto &r = results[i];
        const std::string w = words("s", static_cast<int>(i));
        SCOPED_TRACE("client " + std::to_string(i) + ": " + r.out);
        EXPECT_LE(n[w], 1);  // never twice
        if (r.code == 0) {
            // Its own reply, and its program started.
            EXPECT_EQ(r.out, expected(static_cast<int>(i)));
            EXPECT_EQ(n[w], 1);
            ++served;
        } else {
            // Nothing, as when no reply came, or one line that says why.
            ASSERT_EQ(r.code, 1);
            ASSERT_EQ(r.out.rfind(kBanner, 0), 0u);
            std::string rest = r.out.substr(kBanner.size());
            if (!rest.empty()) {
                EXPECT_EQ(rest.find("\r\n"), rest.size() - 2);
            }
        }
    }
    EXPECT_GT(served, 0);
    for (auto &[words, count] : recorded()) EXPECT_EQ(count, 1) << words;

    // Nothing was left behind that keeps the next clients waiting or is served again.
    auto before = hubStarts().size();
    auto next = startClients("t", 20);
    expectAllServed("t", next);
    EXPECT_EQ(hubStarts().size(), before + 20);
    EXPECT_TRUE(snapshot().clipboard.empty());
}

// A request whose client was killed is found out by one of the clients that wait behind it,
// once it has stayed the same for a while by the clock, however many wait: they all go on, each
// with its own reply, and the dead client's program never starts. The clock moves on only while
// they wait, so that it is the time, not the sum of everybody's looks, that finds it out.
TEST_F(Concurrency, ClientsWaitingBehindAnAbandonedRequestAreAllServed) {
    startWithHub();
    auto dead = dos("deadclient", {"set", "recorder", "abandoned"});
    EXPECT_EQ(dead.code, -1);
    ASSERT_TRUE(clipboardFormat(kRequestFormat));
    const int n = 60;
    auto clients = startClients("w", n);
    waitUntil([&] {
        clock(100);
        return hubStarts().size() >= static_cast<size_t>(n);
    }, "every waiting client served");
    expectAllServed("w", clients);
    EXPECT_EQ(starts()["recorder abandoned"], 0);
    EXPECT_EQ(hubStarts().size(), static_cast<size_t>(n));
    EXPECT_TRUE(snapshot().clipboard.empty());
}

// A RELAYHUB that ends after it took a request and started its program, before it wrote the
// reply: the client says in one line that the program may have started, where it said nothing,
// and a user who tried again would start it twice. One that shows its Out of Memory box and goes
// on writes no reply either, but has told its user: its client says nothing, as when nobody took
// the request. The first case is also the second one's RELAYHUB killed at the box.
TEST_F(Concurrency, ARelayHubThatEndsBeforeItsReplyLeavesItsClientSayingSo) {
    startWithHub();
    struct Case {
        const char *name;
        bool killed;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"told", false, kBanner},
        {"killed", true,
         kBanner + "RELAYHUB took the request and wrote no reply: the program may have started\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string word = std::string("taken-") + c.name;
        fail("alloc", "RELAYHUB");
        BackgroundRun client("relaycmd", {"recorder", word}, dir_);
        waitIdle("Error");
        ASSERT_TRUE(window("Error"));
        if (c.killed) {
            auto s = snapshot();
            ASSERT_TRUE(hubTask(s));
            ASSERT_EQ(kill(static_cast<pid_t>(hubTask(s)->pid), SIGKILL), 0);
        } else {
            ASSERT_TRUE(click("Error", "OK").ok);
        }
        auto r = client.finish();
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, 1);
        waitIdle();
        EXPECT_EQ(starts()["recorder " + word], 1);
        EXPECT_EQ(recorded()[word], 1);
        EXPECT_TRUE(snapshot().clipboard.empty());
    }
}

// A client killed at each step of its exchange: what it left on the clipboard is not started
// (again), and the next client is served all the same.
TEST_F(Concurrency, ClientsKilledAtEachStep) {
    startWithHub();
    struct Case {
        const char *step;
        int started;  // how often the killed client's program starts
    };
    for (auto c : {Case{"open", 0}, Case{"set", 0}, Case{"close", 1}, Case{"reopen", 1}}) {
        SCOPED_TRACE(c.step);
        const std::string dead = std::string("recorder dead-") + c.step;
        auto r = dos("deadclient", {c.step, "recorder", std::string("dead-") + c.step});
        EXPECT_EQ(r.code, -1);  // killed
        auto live = relaycmd({"recorder", std::string("live-") + c.step});
        EXPECT_EQ(live.out, kBanner);
        EXPECT_EQ(live.code, 0);
        waitIdle();
        auto n = starts();
        EXPECT_EQ(n[dead], c.started);
        EXPECT_EQ(n[std::string("recorder live-") + c.step], 1);
        EXPECT_TRUE(snapshot().clipboard.empty());
    }
    for (auto &[words, count] : recorded()) EXPECT_EQ(count, 1) << words;
}

// A request that a killed client left is not started by the RELAYHUB that comes next.
TEST_F(Concurrency, ALaterRelayHubDoesNotStartADeadClientsRequest) {
    startWithHub();
    auto r = dos("deadclient", {"set", "recorder", "dead"});
    EXPECT_EQ(r.code, -1);
    ASSERT_TRUE(menu("RelayHub", "&Close").ok);
    waitIdle();
    ASSERT_FALSE(hubRunning());
    run("relayhub");
    waitIdle("RelayHub");
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(clipboardFormat(kRequestFormat));
    auto live = relaycmd({"recorder", "live"});
    EXPECT_EQ(live.out, kBanner);
    EXPECT_EQ(live.code, 0);
    waitIdle();
    EXPECT_EQ(starts()["recorder dead"], 0);
    EXPECT_EQ(starts()["recorder live"], 1);
}

// The Clipboard Viewer in the chain, started before RELAYHUB (RELAYHUB first, the viewer next) or
// after it (the viewer first, passing every change on): every client gets its own reply, and the
// viewer shows the clipboard empty at the end, as the last client left it.
class ViewerInTheChain : public Concurrency, public ::testing::WithParamInterface<bool> {};

TEST_P(ViewerInTheChain, TwentyClientsEachGetTheirOwnReply) {
    const bool viewerStartedFirst = GetParam();
    startSession();
    uint16_t viewer = 0;
    if (viewerStartedFirst) viewer = startViewer();
    run("relayhub");
    waitIdle("RelayHub");
    if (!viewerStartedFirst) viewer = startViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(snapshot().clipViewer, viewerStartedFirst ? hub().hwnd : viewer);
    auto clients = startClients("a", 20);
    expectAllServed("a", clients);
    EXPECT_EQ(hubStarts().size(), 20u);
    EXPECT_TRUE(snapshot().clipboard.empty());
    for (auto &c : children(viewer))
        if (c.id == 1) {
            EXPECT_EQ(c.title, "The clipboard is empty.");
        }
}

INSTANTIATE_TEST_SUITE_P(Relay, ViewerInTheChain, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "ViewerStartedFirst" : "RelayHubStartedFirst");
});

// The viewer ends while clients relay: closed, it leaves the chain as it goes and nobody notices;
// killed inside its notification, behind RELAYHUB in the chain, RELAYHUB's pass to it fails and
// the relay goes on. Every client is served, and so are twenty more.
struct ViewerEnd {
    const char *name;
    bool viewerFirst, killed;
};
class ViewerEnds : public Concurrency, public ::testing::WithParamInterface<ViewerEnd> {};

TEST_P(ViewerEnds, EveryClientIsServed) {
    const ViewerEnd c = GetParam();
    startSession();
    if (!c.viewerFirst) startViewer();
    run("relayhub");
    waitIdle("RelayHub");
    if (c.viewerFirst) startViewer();
    pid_t viewer = stopTask("CLIPBRD");
    auto clients = startClients("v", 20);
    if (c.killed)
        killOnceNotified("CLIPBRD", viewer);
    else
        closeOnceNotified("CLIPBRD", "Clipboard", viewer);
    expectAllServed("v", clients);
    EXPECT_TRUE(windowsOfClass("Clipboard").empty());
    auto next = startClients("n", 20);
    expectAllServed("n", next);
    EXPECT_EQ(hubStarts().size(), 40u);
    EXPECT_TRUE(snapshot().clipboard.empty());
    expectOnlySendsToKilledWindowsRefused();
}

INSTANTIATE_TEST_SUITE_P(Relay, ViewerEnds,
                         ::testing::Values(ViewerEnd{"ClosedFirst", true, false},
                                           ViewerEnd{"ClosedSecond", false, false},
                                           ViewerEnd{"KilledSecond", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A viewer killed while it is first in the chain takes the chain with it, as in Windows: it
// never told anybody it was going, so RELAYHUB hears of no change any more. No client is told
// "OK" for a program that did not start, none starts twice, and those after it are told nothing.
TEST_F(Concurrency, AViewerKilledFirstInTheChainLeavesNoFalseReply) {
    startWithHub();
    startViewer();
    pid_t viewer = stopTask("CLIPBRD");
    auto clients = startClients("k", 20);
    killOnceNotified("CLIPBRD", viewer);
    expectNoFalseReplies("k", clients);
    EXPECT_EQ(snapshot().clipViewer, 0);
    auto after = relaycmd({"recorder", "after"});
    EXPECT_EQ(after.out, kBanner);
    EXPECT_EQ(after.code, 1);
    EXPECT_EQ(starts()["recorder after"], 0);
    expectOnlySendsToKilledWindowsRefused();
}

// RELAYHUB ends while clients relay with the viewer in the chain before or after it: closed or
// killed inside a notification. No client is told "OK" falsely and none is started twice, the
// viewer goes on, and a RELAYHUB started again serves twenty more.
struct HubEnd {
    const char *name;
    bool viewerFirst, killed;
};
class HubEnds : public Concurrency, public ::testing::WithParamInterface<HubEnd> {};

TEST_P(HubEnds, NoFalseReplyAndTheChainHolds) {
    const HubEnd c = GetParam();
    startSession();
    if (!c.viewerFirst) startViewer();
    run("relayhub");
    waitIdle("RelayHub");
    uint16_t viewer = c.viewerFirst ? startViewer() : windowsOfClass("Clipboard")[0].hwnd;
    pid_t hubPid = stopTask("RELAYHUB");
    auto clients = startClients("h", 20);
    if (c.killed)
        killOnceNotified("RELAYHUB", hubPid);
    else
        closeOnceNotified("RELAYHUB", "RelayHub", hubPid);
    expectNoFalseReplies("h", clients);
    waitIdle();
    ASSERT_FALSE(hubRunning());
    ASSERT_TRUE(windowByHandle(viewer));

    run("relayhub");
    waitIdle("RelayHub");
    auto next = startClients("r", 20);
    expectAllServed("r", next);
    EXPECT_TRUE(snapshot().clipboard.empty());
    expectOnlySendsToKilledWindowsRefused();
    // A RELAYHUB killed while first in the chain took the viewer behind it out of the chain, as
    // a killed first viewer does; otherwise the viewer saw the last change.
    if (c.killed && !c.viewerFirst) {
        EXPECT_NE(snapshot().clipViewer, 0);
        return;
    }
    for (auto &ch : children(viewer))
        if (ch.id == 1) {
            EXPECT_EQ(ch.title, "The clipboard is empty.");
        }
}

INSTANTIATE_TEST_SUITE_P(Relay, HubEnds,
                         ::testing::Values(HubEnd{"ClosedViewerFirst", true, false},
                                           HubEnd{"ClosedViewerSecond", false, false},
                                           HubEnd{"KilledViewerFirst", true, true},
                                           HubEnd{"KilledViewerSecond", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace relay_test
