// What the session refuses and survives, who may connect, and a task that dies mid-way.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

constexpr uint16_t WM_USER = 0x0400, WM_SEQ = WM_USER + 2, WM_BCAST = WM_USER + 5;

// A client of the session that speaks the wire directly, as a DOS machine's link does.
class RawClient {
  public:
    // A failed ASSERT returns from open() alone: the test is marked failed but its body goes on
    // with a link that may not be usable.
    void open(const std::string &dir, const std::string &exePath = "") {
        std::string error;
        ASSERT_TRUE(conn.connect(dir, &error)) << error;
        wire::Hello h;
        h.kind = wire::ClientKind::Dos;
        h.pid = static_cast<uint32_t>(getpid());
        h.exePath = exePath;
        h.module = "RAW";
        ASSERT_TRUE(conn.call(h, &error)) << error;
    }
    // Sends a packet as it is and returns the refusal it got ("" for a reply).
    std::string refusalOf(const std::vector<uint8_t> &pkt) {
        // The texts in brackets stand for no usable answer at all, so a timeout or a closed link
        // cannot pass for a reply ("") or for a reason the session gave.
        if (!conn.sendPacket(pkt)) return "(not sent)";
        pollfd p{conn.fd(), POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return "(no answer)";
        std::vector<uint8_t> buf(wire::kMaxPacket);
        // The link keeps packet boundaries, so one recv takes one whole packet; the buffer has the
        // largest size a packet may have and is then cut to what came.
        ssize_t n = recv(conn.fd(), buf.data(), buf.size(), 0);
        if (n <= 0) return "(link closed)";
        buf.resize(static_cast<size_t>(n));
        auto h = wire::header(buf);
        if (!h || h->op != static_cast<uint16_t>(wire::Op::Refused)) return "";
        auto r = wire::decode<wire::Refusal>(buf);
        return r ? r->reason : "(bad refusal)";
    }
    wire::Connection conn;
};

// Writes the header fields by hand and the body byte by byte, so a test can send an unknown op or
// a body that wire::encode would not produce.
std::vector<uint8_t> packet(uint16_t op, uint32_t seq, std::vector<uint8_t> body) {
    wire::Writer w;
    w.field(op);
    w.field(uint16_t{0});
    w.field(seq);
    for (uint8_t b : body) w.field(b);
    return std::move(w.buf);
}

uint16_t op(wire::Op o) {
    return static_cast<uint16_t>(o);
}

// Gives the first task whose module is PROBE, so with several probes running it does not tell them
// apart; nullopt when none runs.
std::optional<wire::TaskSnap> probeTask(const wire::Snapshot::Reply &s) {
    for (auto &t : s.tasks)
        if (t.module == "PROBE") return t;
    return std::nullopt;
}

using Access = ProbeTest;

TEST_F(Access, BadRequestsAreRefusedAndLoggedAndTheSessionGoesOn) {
    expectCleanLog_ = false;
    uint16_t p = probe("own", "P");
    auto plain = static_cast<uint16_t>(std::stoul(value("P", "plain")));
    auto shared = static_cast<uint16_t>(std::stoul(value("P", "shared")));
    auto t = probeTask(snapshot());
    ASSERT_TRUE(t);

    // Connects without RawClient::open, which would say hello: the link has to be fresh for its
    // first request to be refused.
    RawClient early;
    std::string error;
    ASSERT_TRUE(early.conn.connect(dir_, &error)) << error;
    EXPECT_EQ(early.refusalOf(wire::encode(1, wire::GlobalAlloc{0, 16})), "a request before hello");

    RawClient raw;
    // The hello carries the probe's own program path, so raw presents itself as the same program
    // when it asks for the probe's instance data below.
    raw.open(dir_, t->exePath);
    // A valid GlobalFree with one byte too many. It must be refused before it acts, as the block
    // is still needed for the free by another task further down.
    auto withTail = wire::encode(7, wire::GlobalFree{plain});
    withTail.push_back(0);
    // The string claims 1000 characters (0xE8, 0x03, 0, 0 read from the low byte up) but only one
    // byte follows.
    auto longString = packet(op(wire::Op::SetWindowText), 8, {0x00, 0x20, 0xE8, 0x03, 0, 0, 'a'});
    struct Case {
        std::vector<uint8_t> pkt;
        std::string reason;
    } cases[] = {
        {{1, 2, 3, 4}, "a packet shorter than its header"},
        {packet(9999, 5, {}), "an unknown request 9999"},
        {packet(op(wire::Op::GlobalAlloc), 6, {2, 0, 1}), "a malformed GlobalAlloc request"},
        {withTail, "a malformed GlobalFree request"},
        {longString, "a malformed SetWindowText request"},
        {wire::encode(9, wire::Hello{}), "a second hello"},
        {wire::encode(10, wire::ShowWindow{0x2FFC, 1}), "ShowWindow of 0x2FFC, no such window"},
        {wire::encode(11, wire::SetClipboardViewer{{0x2FF8}}),
         "SetClipboardViewer for 0x2FF8, no such window"},
        {wire::encode(12, wire::SentResult{4242, 1}),
         "a result for message 4242, which it is not handling"},
    };
    // All packets go over the same link, so each case also shows that the refusal before it left
    // the link open and in step. Each reason has to be logged exactly once.
    for (auto &c : cases) {
        EXPECT_EQ(raw.refusalOf(c.pkt), c.reason);
        EXPECT_EQ(logged("refused", c.reason).size(), 1u) << c.reason;
    }

    // A read outside the other instance's data.
    auto read = raw.conn.call(wire::GetInstanceData{t->hInstance, 0xFFFFFF00u, 200});
    ASSERT_TRUE(read);
    // This one is answered, not refused: ok is 0 and the refusal is seen in the log alone. The
    // offset 0xFFFFFF00 is 4294967040, and 200 bytes more end at 4294967240, still below 2^32, so
    // the range is out of bounds without the sum wrapping.
    EXPECT_EQ(read->ok, 0);
    EXPECT_TRUE(read->bytes.empty());
    EXPECT_EQ(logged("refused", "GetInstanceData of 200 bytes at 4294967040").size(), 1u);

    // Another task's block: freed only when it was shared.
    auto freePlain = raw.conn.call(wire::GlobalFree{plain});
    ASSERT_TRUE(freePlain);
    // GlobalFree gives the handle back when it fails and 0 when the block was freed, so here the
    // equal handle means the block is still there.
    EXPECT_EQ(freePlain->h, plain);
    EXPECT_EQ(logged("fault", "belongs to another task and was not shared").size(), 1u);
    auto freeShared = raw.conn.call(wire::GlobalFree{shared});
    ASSERT_TRUE(freeShared);
    EXPECT_EQ(freeShared->h, 0);

    // And the session goes on, for this client and the others.
    auto h = raw.conn.call(wire::GlobalAlloc{0, 16});
    ASSERT_TRUE(h && h->h);
    auto f = raw.conn.call(wire::GlobalFree{h->h});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->h, 0);
    // SendMessage returns after the window has handled the message, so the probe's value can be
    // read at once, without waitIdle.
    ASSERT_TRUE(raw.conn.call(wire::SendMessage{{p, WM_BCAST, 0, 0}}));
    EXPECT_EQ(value("P", "bcast"), "1");
}

// A request its sender does not wait for is carried out and answered with nothing, refused or
// not: the next packet the sender gets is the reply to its next call.
TEST_F(Access, APostedRequestGetsNoAnswer) {
    expectCleanLog_ = false;
    RawClient raw;
    raw.open(dir_);
    auto h = raw.conn.call(wire::GlobalAlloc{0, 16});
    ASSERT_TRUE(h && h->h);
    // One posted request that succeeds and one that would be refused, then a call with sequence
    // number 22. If either of the first two were answered, the packet read below would carry 20 or
    // 21.
    ASSERT_TRUE(raw.conn.sendPacket(
        wire::encode(wire::Op::GlobalFree, 20, wire::GlobalFree{h->h}, wire::kNoReply)));
    ASSERT_TRUE(raw.conn.sendPacket(
        wire::encode(wire::Op::ShowWindow, 21, wire::ShowWindow{0x2FFC, 1}, wire::kNoReply)));
    ASSERT_TRUE(raw.conn.sendPacket(wire::encode(22, wire::GlobalAlloc{0, 16})));
    pollfd p{raw.conn.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    std::vector<uint8_t> buf(wire::kMaxPacket);
    ssize_t n = recv(raw.conn.fd(), buf.data(), buf.size(), 0);
    ASSERT_GT(n, 0);
    buf.resize(static_cast<size_t>(n));
    auto head = wire::header(buf);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->op, op(wire::Op::Reply));
    EXPECT_EQ(head->seq, 22u);
    // The block from request 22 is still held, so this relies on its having another handle than
    // the freed one; with the same handle the free would succeed and return 0.
    auto second = raw.conn.call(wire::GlobalFree{h->h});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->h, h->h) << "the posted free was carried out: this one fails";
    EXPECT_EQ(logged("refused", "ShowWindow of 0x2FFC, no such window").size(), 1u);
}

TEST_F(Access, AnyTaskMayShowSendOrPostToAnyWindow) {
    uint16_t p = probe("idle", "P");
    RawClient raw;
    raw.open(dir_);
    auto hid = raw.conn.call(wire::ShowWindow{p, 0});
    ASSERT_TRUE(hid);
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // worked.
    EXPECT_EQ(hid->ok, 1) << "it was visible";
    EXPECT_FALSE(windowByHandle(p)->visible);
    ASSERT_TRUE(raw.conn.call(wire::ShowWindow{p, 1}));
    EXPECT_TRUE(windowByHandle(p)->visible);
    auto posted = raw.conn.call(wire::PostMessage{{p, WM_SEQ, 9, 0}});
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->ok, 1);
    ASSERT_TRUE(raw.conn.call(wire::SendMessage{{p, WM_BCAST, 0, 0}}));
    // The posted message is merely queued when its call returns, unlike the sent one, so seq can
    // be read only after the session is idle.
    waitIdle();
    EXPECT_EQ(value("P", "seq"), "9");
    EXPECT_EQ(value("P", "bcast"), "1");
}

TEST_F(Access, TheDirectoryIsPrivateAndAnotherUserIsRefused) {
    struct stat st {};
    ASSERT_EQ(stat(dir_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The check of the mode comes before the skip, so it runs for every user; the rest needs root
    // to change uid.
    if (getuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
    expectCleanLog_ = false;
    // Let the other user reach the socket, so that the session's own check is what refuses.
    std::string sock = dir_ + "/socket";
    ASSERT_EQ(chmod(dir_.c_str(), 0711), 0);
    ASSERT_EQ(chmod(sock.c_str(), 0666), 0);
    // Encoded before the fork, so the child has little more to do than make system calls.
    auto hello = wire::encode(1, wire::Hello{});
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the uid is no longer root, setgid would be denied. The child
        // leaves through _exit throughout, so it never runs the parent's test teardown or flushes
        // its copied output buffers.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) _exit(2);
        send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 5000) != 1) _exit(4);
        char buf[256];
        // The session closes the link without an answer.
        _exit(recv(fd, buf, sizeof buf, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The modes are put back before the status is checked, since a failed ASSERT there would leave
    // the test with the directory still open to others.
    chmod(sock.c_str(), 0600);
    chmod(dir_.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    // 4 means the session neither answered nor closed the link within five seconds.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: no setuid";
    EXPECT_EQ(logged("refused", "connection from uid 65534").size(), 1u);
}

using Crash = ProbeTest;

TEST_F(Crash, AKilledTaskLeavesTheSessionWorking) {
    probe("hold", "K");
    auto s = snapshot();
    auto t = probeTask(s);
    ASSERT_TRUE(t);
    ASSERT_EQ(value("K", "open"), "1");
    ASSERT_NE(s.clipOpener, 0);
    auto b1 = static_cast<uint16_t>(std::stoul(value("K", "block1")));
    auto b2 = static_cast<uint16_t>(std::stoul(value("K", "block2")));

    // The pidfd is opened before the kill, so it keeps naming this very process even if the pid is
    // used again. It becomes readable when the process ends, which also works for a process that
    // is not a child of this one, where waitpid would not.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, t->pid, 0));
    ASSERT_GE(pidfd, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(t->pid), SIGKILL), 0);
    pollfd p{pidfd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 5000), 1) << "the program did not die";
    close(pidfd);
    // The poll shows that the process is gone, not that the session has cleaned up after it; the
    // snapshot below needs the latter.
    waitIdle();

    s = snapshot();
    EXPECT_FALSE(probeTask(s));
    EXPECT_EQ(logged("process", "ended with signal 9").size(), 1u);
    EXPECT_FALSE(window("K"));
    EXPECT_EQ(s.clipOpener, 0);
    // The dead task's blocks must be gone from the heap, so neither of the handles it reported may
    // still be listed.
    for (auto &b : s.blocks) {
        EXPECT_NE(b.h, b1);
        EXPECT_NE(b.h, b2);
    }
    // The opener reads 0 in the snapshot; a new program that really opens the clipboard shows that
    // the hold is gone in practice.
    probe("tryopen", "C");
    EXPECT_EQ(value("C", "open"), "1");
}

}  // namespace
