// Feeds sequences of requests from four clients (a DOS machine, a control client, one that has
// not said hello and a Windows task, whose start token the session expects as if WinExec had
// started it) to the session's state in this process, through the dispatch the event
// loop uses, and checks after each request that the session holds together: the global heap's
// blocks lie apart within the heap and add up to what it counts as used, every atom is counted.
// At the end of each input the clients go; what an ended client may not leave behind must be
// gone, and no request may have failed with an exception (the log says so when one did).
//
// Input: records of [client][request][length][bytes]: the client is 0 to 3 (modulo 4) in the
// order above, the request an index into the session's table of requests, the bytes its body.
// Requests that start host programs are left out.
#include <fcntl.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "log_file.h"
#include "server.h"
#include "unique_fd.h"

namespace session {

class RequestHarness {
  public:
    explicit RequestHarness(const std::string &dir) : server_(options(dir)) {
        std::string error;
        if (!server_.setUpWithoutLoop(&error)) fail(("cannot set the session up: " + error).c_str());
        for (uint32_t i = 0; i < kClients; ++i) {
            // A socket pair stands for the connection: the session writes its replies and
            // events there, and the harness reads them away.
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
                fail("no socket pair");
            peers_[i].reset(pair[1]);
            // Never dropped for silence: it would take every request after as a dead client's.
            clients_[i] = server_.adopt(common::UniqueFd(pair[0]));
        }
        wire::Hello dos;
        dos.kind = wire::ClientKind::Dos;
        dos.module = "FUZZ";
        send(0, wire::encode(1, dos));
        send(1, wire::encode(2, wire::Hello{}));
        wire::Hello task;
        task.kind = wire::ClientKind::Task;
        task.token = server_.expectTask("FUZZ");
        send(3, wire::encode(3, task));
        // The task waits in its message loop, as a started program soon does: while a Windows
        // task runs, the DOS machine's clipboard calls wait for it.
        send(3, wire::encode(4, wire::GetMessage{}));
        // Requests of a client the session did not take would be refused before hello, and
        // the fuzzer would not reach what they do.
        for (auto [i, who] : {std::pair{0u, "the DOS machine's"},
                              std::pair{1u, "the control client's"}, std::pair{3u, "the task's"}})
            if (!server_.client(clients_[i]) || !server_.client(clients_[i])->hello)
                fail((std::string(who) + " hello was refused; the log says " + lastLog()).c_str());
    }

    void send(uint32_t which, const std::vector<uint8_t> &pkt) {
        Client *c = server_.client(clients_[which % kClients]);
        if (!c) return;
        server_.receive(*c, pkt);
        check();
        static std::vector<uint8_t> buf(wire::kMaxPacket);
        for (auto &peer : peers_)
            while (peer && ::recv(peer.get(), buf.data(), buf.size(), MSG_DONTWAIT) > 0) {
            }
    }

    // The clients go, as when their processes end.
    void end() {
        server_.endAll();
        check();
        for (uint16_t h : server_.heap().handles()) {
            const auto *b = server_.heap().entry(h);
            if (!b->clipboard && !(b->flags & 0x2000)) {
                std::fprintf(stderr, "block %04X of %u bytes, flags %04X, of client %u\n", h,
                             b->size, b->flags, b->ownerTask);
                fail("an ended client's block was left");
            }
        }
        std::vector<wire::LogEntry> log;
        std::string error;
        if (!wire::readLog(server_.dir(), &log, &error)) fail(error.c_str());
        for (auto &e : log)
            if (e.kind == "fault" && e.text.find(" failed: ") != std::string::npos)
                fail(e.text.c_str());
    }

  private:
    static Options options(const std::string &dir) {
        Options o;
        o.dir = dir;
        o.systemDir = dir;
        o.currentDir = dir;
        o.manualClock = true;
        o.oneCpu = false;
        o.heapLimit = 64 * 1024;
        return o;
    }

    std::string lastLog() const {
        std::vector<wire::LogEntry> log;
        std::string error;
        if (!wire::readLog(server_.dir(), &log, &error)) return error;
        return log.empty() ? "nothing" : log.back().kind + ": " + log.back().text;
    }

    [[noreturn]] static void fail(const char *what) {
        std::fprintf(stderr, "session_fuzz: %s\n", what);
        std::abort();
    }

    void check() {
        auto &heap = server_.heap();
        struct Range {
            uint64_t start, end;
        };
        std::vector<Range> ranges;
        uint64_t used = 0;
        for (uint16_t h : heap.handles()) {
            const auto *b = heap.entry(h);
            uint64_t taken = (uint64_t{b->size} + 31) / 32 * 32 + 32;
            ranges.push_back({b->offset, b->offset + taken});
            used += taken;
            if (heap.bytes(h).size() != b->size) fail("a block's bytes are not its size");
        }
        if (used != heap.used()) fail("the heap's blocks do not add up to what it counts as used");
        if (heap.used() > heap.limit()) fail("the heap uses more than its limit");
        std::sort(ranges.begin(), ranges.end(), [](auto &a, auto &b) { return a.start < b.start; });
        for (size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].end > heap.limit()) fail("a block passes the end of the heap");
            if (i && ranges[i].start < ranges[i - 1].end) fail("two blocks overlap");
        }
        for (auto &a : server_.atoms().snapshot())
            if (a.refs == 0 || a.atom < 0xC000) fail("an atom without a count or out of range");
    }

    static constexpr uint32_t kClients = 4;
    Server server_;
    uint32_t clients_[kClients] = {};
    common::UniqueFd peers_[kClients];
};

}  // namespace session

namespace {

// The requests a fuzzed client may make: all but those that start host programs.
const std::vector<uint16_t> &requestOps() {
    static const std::vector<uint16_t> ops = [] {
        std::vector<uint16_t> v;
#define OP(T, ...)                                                                                 \
    if (wire::Op::T != wire::Op::WinExec && wire::Op::T != wire::Op::Run)                          \
        v.push_back(static_cast<uint16_t>(wire::Op::T));
        WIRE_REQUESTS(OP)
#undef OP
        return v;
    }();
    return ops;
}

// A profile file named with a directory is read and written where it says: only the session's
// own directory here.
bool touchesOtherFiles(uint16_t op, std::span<const uint8_t> pkt) {
    if (op == static_cast<uint16_t>(wire::Op::WriteProfileString))
        if (auto r = wire::decode<wire::WriteProfileString>(pkt))
            return r->file.find('/') != std::string::npos;
    if (op == static_cast<uint16_t>(wire::Op::GetProfileString))
        if (auto r = wire::decode<wire::GetProfileString>(pkt))
            return r->file.find('/') != std::string::npos;
    return false;
}

// The session's directory, the fuzzer's own, removed when it ends.
struct Directory {
    std::string path;
    Directory() {
        path = (std::filesystem::temp_directory_path() / "session_fuzz.XXXXXX").string();
        if (!mkdtemp(path.data())) std::abort();
    }
    ~Directory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string &directory() {
    static const Directory dir;
    return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &dir = directory();
    for (auto name : {wire::kLogFile, wire::kOldLogFile})
        std::filesystem::remove(dir + "/" + std::string(name));
    session::RequestHarness harness(dir);
    uint32_t seq = 10;
    while (size >= 3) {
        uint8_t which = data[0];
        uint16_t op = requestOps()[data[1] % requestOps().size()];
        size_t length = std::min<size_t>(data[2], size - 3);
        std::vector<uint8_t> pkt = wire::encode(wire::Op(op), ++seq, wire::Empty{});
        pkt.insert(pkt.end(), data + 3, data + 3 + length);
        data += 3 + length;
        size -= 3 + length;
        if (touchesOtherFiles(op, pkt)) continue;
        harness.send(which, pkt);
    }
    harness.end();
    return 0;
}
