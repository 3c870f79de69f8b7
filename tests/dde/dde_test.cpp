// RELAYHUB's DDE client in a session: the installation into Program Manager through the Options
// dialog, the same installation against the DDE test server standing in for Program Manager,
// the transactions that only ddeprobe (the DDE client's files in a program of their own) makes,
// and the shutdown.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fact_text.h"
#include "fixture.h"

namespace {

using testing_session::SessionTest;

const char kOptions[] = "RelayHub Options";
const char kInstallButton[] = "&Install RelayHub in Program Manager";
const uint16_t kDdeShareMoveable = 0x2002;

std::string installCommand() {
    std::string path = testing_session::systemDosPath("relayhub");
    return "[CreateGroup(RelayHub,RELAYHUB.GRP)] [ShowGroup(RelayHub,1)] [AddItem(" + path +
           ",RelayHub)]";
}

// The value of KEY= in a profile file's text, or "(none)".
std::string iniValue(const std::string &text, const std::string &key) {
    std::string t = "\n";
    for (char ch : text)
        if (ch != '\r') t += ch;
    std::string find = "\n" + key + "=";
    size_t p = t.find(find);
    if (p == std::string::npos) return "(none)";
    p += find.size();
    return t.substr(p, t.find('\n', p) - p);
}

class Dde : public SessionTest {
  protected:
    // A session with `first` started by `win start` (may be empty), then RELAYHUB.
    void startWith(const std::vector<std::string> &first) {
        StartOptions o;
        o.program = first;
        startSession(o);
        ASSERT_GE(run("relayhub"), 32);
        waitIdle();
        for (auto &w : windowsOfClass("RelayWClass")) hub_ = w.hwnd;
        ASSERT_NE(hub_, 0);
    }

    // A session with `first` started by `win start`, then ddeprobe; hub_ is its main window.
    void startProbe(const std::vector<std::string> &first, const std::string &args = "") {
        StartOptions o;
        o.program = first;
        startSession(o);
        ASSERT_GE(run("ddeprobe " + args), 32);
        waitIdle();
        for (auto &w : windowsOfClass("DdeProbe")) hub_ = w.hwnd;
        ASSERT_NE(hub_, 0);
    }
    void press(const std::string &button) {
        auto r = click(hub(), button);
        ASSERT_TRUE(r.ok) << r.error;
        waitIdle();
    }

    std::string hub() const { return std::to_string(hub_); }

    // Options, then its install button: the dialog sends the commands and ends.
    void install() {
        ASSERT_TRUE(menu(hub(), "RelayHub &Options...").ok);
        waitIdle(kOptions);
        auto r = click(kOptions, kInstallButton);
        ASSERT_TRUE(r.ok) << r.error;
        waitIdle();
    }

    std::vector<wire::WindowSnap> boxes() {
        std::vector<wire::WindowSnap> out;
        for (auto &w : snapshot().windows)
            if (w.facts.kind.get() == wire::WindowKind::MessageBox) out.push_back(w);
        return out;
    }
    // The one box there is is the DDE client's warning with this text; it is then closed.
    void expectWarning(const std::string &text, uint16_t owner) {
        auto b = boxes();
        ASSERT_EQ(b.size(), 1u) << (b.empty() ? "no box" : *b[0].facts.text);
        EXPECT_EQ(b[0].facts.text.get(), text);
        EXPECT_EQ(b[0].title, "RelayHub");
        EXPECT_EQ(b[0].facts.icon.get(), "exclamation");
        EXPECT_EQ(b[0].facts.buttons.get(), std::vector<std::string>{"OK"});
        EXPECT_EQ(b[0].facts.owner.get(), owner);
        ASSERT_TRUE(click(std::to_string(b[0].hwnd), "OK").ok);
        waitIdle();
    }

    std::vector<wire::WindowSnap> clients() { return windowsOfClass("RelayDDEWClass"); }

    // The events the DDE test server recorded, in order.
    std::vector<std::string> serverLog(const std::string &file = "DDESERVE.INI") {
        std::string text = readFile(file);
        std::vector<std::string> out;
        int n = std::atoi(iniValue(text, "Count").c_str());
        for (int i = 1; i <= n; i++) out.push_back(iniValue(text, std::to_string(i)));
        return out;
    }
    int countOf(const std::vector<std::string> &events, const std::string &event) {
        int n = 0;
        for (auto &e : events) n += e == event;
        return n;
    }

    // Command blocks: shared movable blocks of the command's size.
    int commandBlocks(size_t size) {
        int n = 0;
        for (auto &b : snapshot().blocks)
            n += b.flags == kDdeShareMoveable && b.size == size && !b.clipboard;
        return n;
    }
    void expectNoAtoms() {
        for (auto &a : snapshot().atoms) ADD_FAILURE() << "atom '" << a.name << "' left";
    }

    // RELAYHUB's end through the quit request of a DOS client.
    void quitHub() {
        auto r = dos("relaycmd", {"/Q"});
        EXPECT_EQ(r.code, 0);
        waitIdle();
        EXPECT_TRUE(windowsOfClass("RelayWClass").empty());
    }

    uint16_t hub_ = 0;
};

// ---- Program Manager ----

TEST_F(Dde, InstallMakesTheGroupInProgramManager) {
    startWith({"progman"});
    install();

    EXPECT_FALSE(window(kOptions));
    EXPECT_TRUE(boxes().empty());
    bool shown = false;
    for (auto &g : windowsOfClass("PMGroup")) {
        if (g.title != "RelayHub") continue;
        shown = g.visible;
        std::vector<std::string> items;
        for (auto &c : children(g.hwnd)) items.push_back(c.title);
        EXPECT_EQ(items, std::vector<std::string>{"RelayHub"});
    }
    EXPECT_TRUE(shown) << "no shown group window 'RelayHub'";
    EXPECT_EQ(iniValue(readFile("PROGMAN.INI"), "Group1"), "RELAYHUB.GRP");
    std::string grp = readFile("RELAYHUB.GRP");
    EXPECT_EQ(iniValue(grp, "Name"), "RelayHub");
    EXPECT_EQ(iniValue(grp, "Items"), "1");
    EXPECT_EQ(iniValue(grp, "Title"), "RelayHub");
    EXPECT_EQ(iniValue(grp, "Command"), testing_session::systemDosPath("relayhub"));
    // The dialog saved its settings as OK does.
    EXPECT_EQ(iniValue(readFile("RELAYHUB.INI"), "HideFlag"), "FALSE");

    // Program Manager's terminate removed the conversation and the client window.
    EXPECT_TRUE(clients().empty());
    EXPECT_EQ(commandBlocks(installCommand().size() + 1), 0);
    expectNoAtoms();
}

TEST_F(Dde, InstallAgainSendsTheSameCommand) {
    startWith({"ddeserver"});
    install();
    install();
    auto events = serverLog();
    EXPECT_EQ(countOf(events, "execute " + installCommand()), 2)
        << ::testing::PrintToString(events);
    EXPECT_EQ(countOf(events, "terminate"), 2);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(clients().empty());
    EXPECT_EQ(commandBlocks(installCommand().size() + 1), 0);
    expectNoAtoms();
}

TEST_F(Dde, InstallWithoutProgramManagerTimesOutWithNoName) {
    startWith({});
    install();
    EXPECT_FALSE(window(kOptions));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(readFile("PROGMAN.INI").empty());
    EXPECT_EQ(iniValue(readFile("RELAYHUB.INI"), "HideFlag"), "FALSE");
    // Nobody answered: the window stays, without a conversation, and the execute's post to no
    // window gave its block back at once.
    ASSERT_EQ(clients().size(), 1u);
    EXPECT_EQ(clients()[0].parent, hub_);
    EXPECT_EQ(commandBlocks(installCommand().size() + 1), 0);

    clock(9999);
    waitIdle();
    EXPECT_TRUE(boxes().empty());
    clock(1);
    waitIdle();
    expectWarning("DDE  acknowledge time out", hub_);
    expectNoAtoms();
}

// ---- The DDE test server standing in for Program Manager ----

TEST_F(Dde, RefusedExecuteIsReportedAndItsBlockFreed) {
    startWith({"ddeserver", "--execute", "nack"});
    install();
    expectWarning("DDE EXECUTE operation failed", hub_);
    EXPECT_EQ(commandBlocks(installCommand().size() + 1), 0);
    EXPECT_TRUE(clients().empty());
    expectNoAtoms();
}

TEST_F(Dde, NineServersGiveEightConversationsAndOneWarning) {
    startWith({"ddeserver", "--copies", "9", "--execute", "nack"});
    ASSERT_TRUE(menu(hub(), "RelayHub &Options...").ok);
    waitIdle(kOptions);
    ASSERT_TRUE(click(kOptions, kInstallButton).ok);
    waitIdle();
    // The ninth answer is refused while the initiation is under way; the dialog waits behind
    // the box.
    expectWarning("Maximum conversation count exceeded", hub_);
    // The execute and the terminate went to the first; the refusal follows.
    expectWarning("DDE EXECUTE operation failed", hub_);
    auto events = serverLog();
    EXPECT_EQ(countOf(events, "execute " + installCommand()), 1);
    EXPECT_EQ(countOf(events, "terminate"), 1);
    ASSERT_EQ(clients().size(), 1u);  // seven conversations are still open

    // At the end each of the seven is terminated once, and the wait ends.
    quitHub();
    events = serverLog();
    EXPECT_EQ(countOf(events, "terminate"), 8) << ::testing::PrintToString(events);
    expectNoAtoms();
}

// ---- ddeprobe: the transactions RELAYHUB only makes through the installation ----

TEST_F(Dde, ExecuteTimesOutAndTheNextIsAccepted) {
    startProbe({"ddeserver", "--execute", "never"});
    press("Open");
    press("Execute");
    EXPECT_EQ(countOf(serverLog(), "execute [Probe]"), 1);
    EXPECT_EQ(commandBlocks(sizeof "[Probe]"), 1);  // the server holds it
    clock(9999);
    waitIdle();
    EXPECT_TRUE(boxes().empty());
    clock(1);
    waitIdle();
    expectWarning("DDE EXECUTE acknowledge time out", hub_);
    press("Execute");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(countOf(serverLog(), "execute [Probe]"), 2);
}

TEST_F(Dde, TransactionBeforeTheAcknowledgementIsRefused) {
    startProbe({"ddeserver", "--execute", "never"});
    press("Open");
    press("Execute");
    auto blocks = snapshot().blocks.size();
    auto atoms = snapshot().atoms.size();
    for (const char *op : {"Execute", "Request"}) {
        press(op);
        expectWarning("Previous DDE operation must be acknowledged first", hub_);
    }
    // Nothing was posted, and nothing was made for it.
    auto events = serverLog();
    EXPECT_EQ(countOf(events, "execute [Probe]"), 1) << ::testing::PrintToString(events);
    for (auto &e : events) EXPECT_NE(e.rfind("request", 0), 0u) << e;
    EXPECT_EQ(snapshot().blocks.size(), blocks);
    EXPECT_EQ(snapshot().atoms.size(), atoms);
}

TEST_F(Dde, RefusedRequestIsReportedAndItsAtomDeleted) {
    startProbe({"ddeserver"});
    press("Open");
    press("Request");
    expectWarning("DDE REQUEST operation failed", hub_);
    expectNoAtoms();
}

TEST_F(Dde, NineCharacterApplicationNameIsRecordedAsItsFirstSeven) {
    startProbe({"ddeserver", "--app", "PROGMAN12"}, "PROGMAN12 PROGMAN");
    press("Open");
    ASSERT_EQ(clients().size(), 1u);
    EXPECT_EQ(clients()[0].title, "PROGMAN");
}

TEST_F(Dde, ServersThatEndTheirConversationsAreAnswered) {
    // Two servers on one client window, each ending its conversation right after answering.
    startProbe({"ddeserver", "--copies", "2", "--terminate-after-init"});
    press("Open");
    // Both were answered, and the window went with the second record.
    EXPECT_EQ(countOf(serverLog(), "terminate"), 2) << ::testing::PrintToString(serverLog());
    EXPECT_TRUE(clients().empty());
    EXPECT_TRUE(boxes().empty());
}

struct DataCase {
    const char *name;
    const char *data;         // --send-data
    std::string expectedAck;  // the server's record of the client's acknowledgement, or ""
};

class DdeData : public Dde, public ::testing::WithParamInterface<DataCase> {};

TEST_P(DdeData, DataIsAnsweredAndFreedAsItsFlagsSay) {
    startProbe({"ddeserver", "--send-data", GetParam().data});
    press("Open");
    auto events = serverLog();
    int acks = 0;
    for (auto &e : events) acks += e.rfind("data-ack", 0) == 0;
    if (GetParam().expectedAck.empty()) {
        EXPECT_EQ(acks, 0) << ::testing::PrintToString(events);
    } else {
        EXPECT_EQ(acks, 1) << ::testing::PrintToString(events);
        EXPECT_EQ(countOf(events, GetParam().expectedAck), 1) << ::testing::PrintToString(events);
    }
    EXPECT_TRUE(boxes().empty());
    // The block is gone: freed by the client (fRelease) or by the server on the acknowledgement.
    EXPECT_TRUE(snapshot().blocks.empty()) << snapshot().blocks.size() << " blocks left";
    expectNoAtoms();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdeData,
    ::testing::Values(
        // No advise item of that name: a negative acknowledgement when one is asked for.
        DataCase{"NotAdvisedAckRelease", "PRICE,1,ar,42", "data-ack PRICE negative"},
        DataCase{"NotAdvisedAck", "PRICE,1,a,42", "data-ack PRICE negative"},
        DataCase{"NotAdvisedRelease", "PRICE,1,r,42", ""},
        // Not text: refused whatever its flags, and freed by its fRelease.
        DataCase{"NotText", "PRICE,2,r,42", "data-ack PRICE negative"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Data after RELAYHUB's terminate, and the shutdown ----

TEST_F(Dde, DataAfterTheTerminateIsFreedAndNotAnswered) {
    // The server's data arrives behind the installation's terminate.
    startWith({"ddeserver", "--send-data", "PRICE,1,a,42"});
    install();
    auto events = serverLog();
    for (auto &e : events) EXPECT_NE(e.rfind("data-ack", 0), 0u) << e;
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(snapshot().blocks.empty()) << snapshot().blocks.size() << " blocks left";
    expectNoAtoms();
}

TEST_F(Dde, ShutdownWithNoConversationEndsAtOnce) {
    startWith({});
    quitHub();
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Dde, ShutdownTerminatesEachServerOfOneClientWindowOnce) {
    // Three servers answer the installation's initiation on one client window; the first gets
    // the execute and the terminate, the other two stay open until RELAYHUB ends.
    startWith({"ddeserver", "--log", "A.INI"});
    ASSERT_GE(run("ddeserver --log B.INI"), 32);
    ASSERT_GE(run("ddeserver --log C.INI"), 32);
    waitIdle();
    install();
    ASSERT_EQ(clients().size(), 1u);
    int total = 0;
    for (const char *f : {"A.INI", "B.INI", "C.INI"}) total += countOf(serverLog(f), "terminate");
    EXPECT_EQ(total, 1);

    // The quit request leaves the viewer chain, terminates both, and ends.
    quitHub();
    EXPECT_NE(snapshot().clipViewer, hub_);
    for (const char *f : {"A.INI", "B.INI", "C.INI"})
        EXPECT_EQ(countOf(serverLog(f), "terminate"), 1) << f;
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Dde, ShutdownSkipsAConversationWhoseServerIsGone) {
    startWith({"ddeserver", "--copies", "2"});
    install();
    ASSERT_EQ(clients().size(), 1u);
    // The server's process is killed: its windows go, RELAYHUB's record of the second stays.
    for (auto &t : snapshot().tasks) {
        if (t.module != "DDESERVE") continue;
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, t.pid, 0));
        ASSERT_GE(pidfd, 0);
        ASSERT_EQ(kill(static_cast<pid_t>(t.pid), SIGKILL), 0);
        pollfd p{pidfd, POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 5000), 1) << "the server did not die";
        close(pidfd);
    }
    waitIdle();
    ASSERT_TRUE(windowsOfClass("DdeServerConv").empty());
    quitHub();
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
