// KERNEL: global memory, its faults, instance data, GetWinFlags, WinExec and profile files.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "crafted_elf.h"
#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;

using Memory = ProbeTest;

bool hasBlock(const wire::Snapshot::Reply &s, uint16_t h) {
    return std::any_of(s.blocks.begin(), s.blocks.end(), [h](auto &b) { return b.h == h; });
}

TEST_F(Memory, ABlockWrittenInOneTaskIsReadInAnother) {
    uint16_t b = probe("idle", "B");
    probe("share", "A", hex(b));
    EXPECT_EQ(value("A", "sent"), "1");
    EXPECT_EQ(value("B", "shared"), "written by A");
    EXPECT_EQ(value("A", "free"), "0");
}

// GlobalFree returns 0 on success and the handle itself on failure. So 0x1236, which has no block,
// comes back, the first free of a real block gives 0, and the second gives that block's handle,
// which the log must name. Both faults are deliberate, so the clean log check of TearDown is
// turned off.
TEST_F(Memory, InvalidFreeFailsAndIsLogged) {
    expectCleanLog_ = false;
    probe("badfree", "F");
    EXPECT_EQ(value("F", "none"), "0x1236");
    EXPECT_EQ(value("F", "first"), "0x0000");
    EXPECT_NE(value("F", "again"), "0x0000") << "a second free of the same block fails";
    EXPECT_EQ(logged("fault", "invalid GlobalFree of 0x1236: no such block").size(), 1u);
    EXPECT_EQ(logged("fault", "invalid GlobalFree of " + value("F", "again")).size(), 1u);
}

// The probe ends by itself, leaving one block of its own and one on the clipboard; only the second
// may remain. Its results can still be read after it has ended.
TEST_F(Memory, AnEndedTasksBlocksAreFreedTheClipboardsAreNot) {
    uint16_t h = run("probe leave L");
    waitIdle();
    EXPECT_FALSE(task(h));
    EXPECT_EQ(logged("process", "of instance " + hex(h) + " ended with exit code 3").size(), 1u);
    auto own = static_cast<uint16_t>(std::stoul(value("L", "block")));
    ASSERT_NE(own, 0);
    auto s = snapshot();
    EXPECT_FALSE(hasBlock(s, own));
    ASSERT_EQ(s.clipboard.size(), 1u);
    EXPECT_TRUE(hasBlock(s, s.clipboard[0].hmem));
    // The length 12 takes in the terminating zero after the 11 characters, which a string built
    // without a length would drop.
    EXPECT_EQ(std::string(s.clipboard[0].bytes.begin(), s.clipboard[0].bytes.end()),
              std::string("left behind", 12));
}

// Both faults are armed after the probe has started and before the menu command, so they hit the
// first alloc and the first lock made there. Each is used up by one call: alloc1 and lock1 fail,
// alloc2 and lock2 succeed, and a second run of the command finds nothing armed.
TEST_F(Memory, FailMakesExactlyTheNextAllocAndLockFail) {
    probe("faults", "F");
    fail("alloc", "probe");
    fail("lock", "probe");
    ASSERT_TRUE(menu("F", "Try faults").ok);
    waitIdle();
    EXPECT_EQ(value("F", "alloc1"), "0");
    EXPECT_EQ(value("F", "alloc2"), "ok");
    EXPECT_EQ(value("F", "lock1"), "0");
    EXPECT_EQ(value("F", "lock2"), "ok");
    ASSERT_TRUE(menu("F", "Try faults").ok);
    waitIdle();
    EXPECT_EQ(value("F", "alloc1"), "ok");
    EXPECT_EQ(value("F", "lock1"), "ok");
}

class HeapLimit : public ProbeTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.heap = "64K";
        startSession(o);
    }
};

// 64K is 65536 bytes. The first 40000 fit, a second 40000 would make 80000 and fails, and 20000
// more make 60000 and fit, so a failed request must leave the heap usable. Nothing is in use at
// the end, so the probe's blocks have been freed by then.
TEST_F(HeapLimit, GlobalAllocFailsWhenTheHeapIsFull) {
    probe("alloc", "H", "40000 40000 20000");
    EXPECT_EQ(value("H", "alloc1"), "ok");
    EXPECT_EQ(value("H", "alloc2"), "0") << "two of them do not fit in 64K";
    EXPECT_EQ(value("H", "alloc3"), "ok");
    EXPECT_EQ(logged("memory", "GlobalAlloc of 40000 bytes failed").size(), 1u);
    EXPECT_EQ(snapshot().heapUsed, 0u);
}

using Instances = ProbeTest;

// The first instance must still be running when the second starts, or there would be no previous
// instance. hprev is 0 for the first and the first's hinstance for the second.
TEST_F(Instances, TheSecondInstanceKnowsTheFirstAndReadsItsData) {
    probe("inst", "first");
    probe("inst", "second");
    EXPECT_EQ(value("first", "hprev"), "0x0000");
    EXPECT_EQ(value("second", "hprev"), value("first", "hinstance"));
    EXPECT_EQ(value("second", "got"), "32");
    EXPECT_EQ(value("second", "instdata"), "first");
}

// Instances started at once, from links of their own as `win run`s typed together are (each
// WinExec returns before its program has joined, so they start side by side): exactly one is
// the first, each later one's previous instance is one of the others, and every one finds the
// class that the first registered.
TEST_F(Instances, InstancesStartedTogetherHaveOneFirst) {
    const int n = 16;
    std::vector<std::thread> starters;
    std::vector<uint16_t> started(n, 0);
    for (int i = 0; i < n; ++i)
        starters.emplace_back([&, i] {
            wire::Connection link;
            std::string error;
            wire::Hello h;
            h.kind = wire::ClientKind::Control;
            h.pid = static_cast<uint32_t>(getpid());
            if (!link.connect(dir_, &error) || !link.call(h, &error)) return;
            if (auto r = link.call(wire::Run{"probe basics P" + std::to_string(i), 1}, &error))
                started[i] = r->h;
        });
    for (auto &t : starters) t.join();
    for (int i = 0; i < n; ++i) EXPECT_GE(started[i], 32) << "P" << i;
    waitIdle();
    std::set<std::string> instances;
    for (int i = 0; i < n; ++i) instances.insert(value("P" + std::to_string(i), "hinstance"));
    EXPECT_EQ(instances.size(), size_t(n));
    EXPECT_FALSE(instances.count("")) << "an instance did not come up";
    int firsts = 0;
    for (int i = 0; i < n; ++i) {
        std::string prev = value("P" + std::to_string(i), "hprev");
        if (prev == "0x0000")
            ++firsts;
        else
            EXPECT_TRUE(instances.count(prev)) << "P" << i << "'s previous instance " << prev;
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(windowsOfClass("Probe").size(), size_t(n));
}

struct ModeCase {
    const char *mode;
    const char *flags;
};

class WinFlags : public ProbeTest, public ::testing::WithParamInterface<ModeCase> {
  protected:
    // The mode is fixed when a session starts, so this replaces the usual SetUp and starts one
    // session for each parameter.
    void SetUp() override {
        StartOptions o;
        o.mode = GetParam().mode;
        startSession(o);
    }
};

TEST_P(WinFlags, FollowTheMode) {
    probe("basics", "P");
    EXPECT_EQ(value("P", "winflags"), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Modes, WinFlags,
                         ::testing::Values(ModeCase{"/3", "0x0025"}, ModeCase{"/S", "0x0011"},
                                           ModeCase{"/R", "0x0000"}));

struct ExecCase {
    const char *cmdLine;
    uint16_t result;
};

class WinExecErrors : public ProbeTest, public ::testing::WithParamInterface<ExecCase> {
  protected:
    void writeProgram(const std::string &name, const std::string &text) {
        writeFile(name, text);
        std::filesystem::permissions(dir_ + "/" + name, std::filesystem::perms::owner_all);
    }
};

// Files that look like programs but whose exec fails give the exec's error, never an instance,
// and no process is left to end later.
TEST_P(WinExecErrors, GiveTheirNumberAndAreLogged) {
    writeFile("NOTPROG.TXT", "just text\r\n");
    writeProgram("NOINTERP", "#!/nonexistent/interp\necho never\n");
    writeProgram("DIRINTERP", "#!" + dir_ + "\n");
    writeProgram("PASTFILE", "#!" + dir_ + "/NOTPROG.TXT/sh\n");
    writeProgram("NOPHDRS", w16_test::elfWithoutProgramHeaders());
    ASSERT_TRUE(w16_test::CraftedElf{}.write(dir_ + "/NOEXEC.EXE"));  // a module, but no image
    auto c = GetParam();
    EXPECT_EQ(run(c.cmdLine), c.result);
    EXPECT_EQ(logged("winexec", "\"" + std::string(c.cmdLine) + "\" -> " + std::to_string(c.result))
                  .size(),
              1u);
    waitIdle();
    EXPECT_EQ(logged("process").size(), 0u) << "a process was started";
    EXPECT_TRUE(snapshot().tasks.empty());
}

INSTANTIATE_TEST_SUITE_P(Results, WinExecErrors,
                         ::testing::Values(ExecCase{"nosuchprogram arg", 2},
                                           ExecCase{"/nonexistent-dir/prog", 3},
                                           ExecCase{"NOTPROG.TXT", 11}, ExecCase{"notprog.txt", 11},
                                           ExecCase{"probe31 idle N", 10},
                                           // The interpreter a script names is missing: 2, as
                                           // for a missing file the program needs.
                                           ExecCase{"NOINTERP", 2},
                                           // It names a directory, or passes through a file.
                                           ExecCase{"DIRINTERP", 11}, ExecCase{"PASTFILE", 3},
                                           // An image the host will not load.
                                           ExecCase{"NOPHDRS", 11}, ExecCase{"NOEXEC.EXE", 11}));

using WinExec = ProbeTest;

// An x86 selector's low three bits hold the privilege level and the table bit; 6 means the local
// table at level 2. The lower bound keeps out WinExec's error numbers: 30 has the same low bits
// but is refused, and 38 is the smallest value accepted.
bool looksLikeSelector(uint16_t h) {
    return h >= 32 && (h & 7) == 6;
}

TEST_F(WinExec, AHostProgramGetsAnInstanceHandleOfItsOwn) {
    uint16_t h = run("true");
    EXPECT_TRUE(looksLikeSelector(h)) << hex(h);
    EXPECT_EQ(logged("winexec", "\"true\" -> " + std::to_string(h)).size(), 1u);
    EXPECT_EQ(logged("winexec", "non-Windows program").size(), 1u);
}

// A wait that asks for the started programs too ends once the session is idle and every host
// program it started has ended, not before: a benchmark times its next run only then.
TEST_F(WinExec, AWaitForTheProgramsEndsOnceTheHostProgramsStartedHaveEnded) {
    const std::string fifo = dir_ + "/hold";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_GT(run("cat " + fifo), 31);  // it holds on until a writer has come and gone
    waitIdle();
    // A connection of its own lets the wait stay unanswered while the fixture's ctl_ remains free
    // for other calls.
    wire::Connection c;
    std::string error;
    ASSERT_TRUE(c.connect(dir_, &error)) << error;
    wire::Hello h;
    h.kind = wire::ClientKind::Control;
    ASSERT_TRUE(c.call(h, &error)) << error;
    // Read here packet by packet: the seq of each reply, and whether it said yes.
    auto next = [&](uint8_t *ok) -> uint32_t {
        std::vector<uint8_t> buf(wire::kMaxPacket);
        ssize_t n = recv(c.fd(), buf.data(), buf.size(), 0);
        auto hdr = wire::header(std::span<const uint8_t>(buf.data(), n > 0 ? size_t(n) : 0));
        if (!hdr) return 0;
        auto r = wire::decode<wire::BoolReply>(std::span<const uint8_t>(buf.data(), size_t(n)));
        *ok = r ? r->ok : 0;
        return hdr->seq;
    };
    uint32_t wait = c.send(wire::Wait{"", 0, 1});
    ASSERT_NE(wait, 0u);
    // Two requests answered at once: the second is read after the session first looked at the
    // wait, so a wait that ended would have its answer before the second's.
    bool ended = false;
    for (int marker = 0; marker < 2; ++marker) {
        uint32_t seq = c.send(wire::GetClipboardViewer{});
        ASSERT_NE(seq, 0u);
        uint8_t ok = 0;
        // Reads up to this marker's reply, noting the wait's answer if it turns up on the way. The
        // check for 0 keeps a closed connection from looping for ever.
        for (uint32_t got; (got = next(&ok)) != seq;) {
            ASSERT_NE(got, 0u) << "the session is gone";
            if (got == wait) ended = true;
        }
    }
    ASSERT_FALSE(ended) << "the wait ended while the program still ran";
    // Opening for writing blocks until cat has the FIFO open, and closing gives cat its end of
    // file, so it exits without having read anything.
    int w = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(w, 0);
    close(w);
    uint8_t ok = 0;
    EXPECT_EQ(next(&ok), wait);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(logged("process", "ended").size(), 1u);
}

// The lines KEY=VALUE of a text, by key.
std::map<std::string, std::string> keyValues(std::istream &in) {
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

// The value of one line "Key:<blanks>value" of /proc/self/status.
std::string ownStatus(const std::string &key) {
    std::ifstream in("/proc/self/status");
    // The colon is part of the match, so the key Cpus_allowed would not pick up the
    // Cpus_allowed_list line. A missing key and an empty value both give an empty string.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + ":")) {
            auto v = line.find_first_not_of(" \t", key.size() + 1);
            return v == std::string::npos ? "" : line.substr(v);
        }
    return "";
}

// What a host program finds when it starts: the session named and no task, the session's
// current directory, a process group of its own, standard input from /dev/null and output into
// programs.out, SIGPIPE not ignored (the session ignores it), every processor that the
// session had before it kept one for itself, and the usual scheduling policy. It reports
// through a FIFO, so the test waits for it by reading.
TEST_F(WinExec, AHostProgramStartsWithTheSessionsSetUpAndNoneOfItsState) {
    writeFile("seen.sh",
              "#!/bin/sh\n"
              "echo to programs.out\n"
              "read -r pid comm state ppid pgrp rest < /proc/$$/stat\n"
              "{\n"
              "  echo \"session=$WIN_SESSION\"\n"
              "  echo \"task=${WIN_TASK-none}\"\n"
              "  echo \"cwd=$(pwd -P)\"\n"
              "  echo \"pgrp=$pgrp\"\n"
              "  echo \"pid=$$\"\n"
              "  echo \"stdin=$(readlink /proc/$$/fd/0)\"\n"
              "  awk '{print \"policy=\" $41}' /proc/$$/stat\n"
              "  sed -n 's/^SigIgn:[[:space:]]*/sigign=/p; "
              "s/^Cpus_allowed_list:[[:space:]]*/cpus=/p' /proc/$$/status\n"
              "} > \"$WIN_SESSION/seen.fifo\"\n");
    std::filesystem::permissions(dir_ + "/seen.sh", std::filesystem::perms::owner_all);
    ASSERT_EQ(mkfifo((dir_ + "/seen.fifo").c_str(), 0600), 0);

    uint16_t h = run(dir_ + "/seen.sh");
    ASSERT_TRUE(looksLikeSelector(h)) << hex(h);
    std::ifstream fifo(dir_ + "/seen.fifo");  // opens when the program opens it to write
    auto seen = keyValues(fifo);

    EXPECT_EQ(seen["session"], dir_);
    EXPECT_EQ(seen["task"], "none");
    EXPECT_EQ(seen["cwd"], std::filesystem::canonical(std::filesystem::current_path()).string());
    EXPECT_EQ(seen["pgrp"], seen["pid"]);
    EXPECT_EQ(seen["stdin"], "/dev/null");
    const unsigned long long sigpipeBit = 1ull << (SIGPIPE - 1);
    EXPECT_EQ(std::stoull(seen.at("sigign"), nullptr, 16) & sigpipeBit, 0u) << seen["sigign"];
    EXPECT_EQ(seen["cpus"], ownStatus("Cpus_allowed_list"));
    EXPECT_EQ(seen["policy"], "0") << "the session's scheduling policy is its own";
    waitIdle();  // the session has copied what the program wrote
    EXPECT_NE(readFile("programs.out").find("to programs.out\n"), std::string::npos);
}

// Output goes on to programs.out after the file was removed: it is made again.
TEST_F(WinExec, AHostProgramsOutputFindsProgramsOutEvenAfterItWasRemoved) {
    ASSERT_EQ(mkfifo((dir_ + "/done.fifo").c_str(), 0600), 0);
    auto says = [&](const std::string &word) {
        writeFile(word + ".sh",
                  "#!/bin/sh\necho " + word + "\necho done > \"$WIN_SESSION/done.fifo\"\n");
        std::filesystem::permissions(dir_ + "/" + word + ".sh", std::filesystem::perms::owner_all);
        ASSERT_TRUE(looksLikeSelector(run(dir_ + "/" + word + ".sh")));
        std::ifstream fifo(dir_ + "/done.fifo");  // opens when the program opens it to write
        std::string line;
        std::getline(fifo, line);
        EXPECT_EQ(line, "done");
        waitIdle();  // the session has copied what the program wrote
    };
    says("one");
    EXPECT_EQ(readFile("programs.out"), "one\n");
    std::filesystem::remove(dir_ + "/programs.out");
    says("two");
    EXPECT_EQ(readFile("programs.out"), "two\n");
}

// However much the programs write, programs.out is bounded as the log is: past its size it
// becomes programs.out.1 and a new one starts, and the newest output is in programs.out.
TEST_F(WinExec, ProgramsOutIsBoundedAndRotated) {
    constexpr uintmax_t kBound = 4u << 20;
    ASSERT_EQ(mkfifo((dir_ + "/done.fifo").c_str(), 0600), 0);
    writeFile("chatty.sh", "#!/bin/sh\n"
                           "head -c 10485760 /dev/zero\n"
                           "echo the end\n"
                           "echo done > \"$WIN_SESSION/done.fifo\"\n");
    std::filesystem::permissions(dir_ + "/chatty.sh", std::filesystem::perms::owner_all);
    ASSERT_TRUE(looksLikeSelector(run(dir_ + "/chatty.sh")));
    {
        std::ifstream fifo(dir_ + "/done.fifo");  // opens when the program opens it to write
        std::string line;
        std::getline(fifo, line);
        EXPECT_EQ(line, "done");
    }
    waitIdle();
    auto size = [&](const char *name) { return std::filesystem::file_size(dir_ + "/" + name); };
    EXPECT_LE(size("programs.out"), kBound);
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/programs.out.1"));
    EXPECT_LE(size("programs.out.1"), kBound);
    EXPECT_GE(size("programs.out") + size("programs.out.1"), kBound) << "less than a bound of the newest output was kept";
    EXPECT_TRUE(readFile("programs.out").ends_with(std::string(100, '\0') + "the end\n"));
}

TEST_F(WinExec, AWindowsProgramStartsAsATask) {
    uint16_t h = run("probe idle T");
    EXPECT_TRUE(looksLikeSelector(h)) << hex(h);
    waitIdle();
    auto idle = task(h);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->state, "waiting");
    // This probe calls WinExec itself: the failure 2 reaches the probe as its result, and the log
    // line names the calling module in brackets.
    uint16_t x = run("probe exec X nosuchprogram");
    waitIdle();
    auto t = task(x);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->module, "PROBE");
    // A task's own WinExec is logged with its caller.
    EXPECT_EQ(value("X", "exec"), "2");
    EXPECT_EQ(logged("winexec", "(PROBE): \"nosuchprogram\" -> 2").size(), 1u);
}

class FirstInstance : public ProbeTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.firstInstance = "0x8000";
        startSession(o);
    }
};

TEST_F(FirstInstance, HandlesStartWhereTheOptionSays) {
    // Host programs and Windows tasks both take handles from the range the option sets. 0x8000
    // itself does not have the right low bits; the lowest value that passes both checks is 0x8006.
    uint16_t host = run("true");
    EXPECT_GE(host, 0x8000);
    EXPECT_TRUE(looksLikeSelector(host)) << hex(host);
    probe("basics", "P");
    auto hinst = std::stoul(value("P", "hinstance"), nullptr, 16);
    EXPECT_GE(hinst, 0x8000u);
    EXPECT_TRUE(looksLikeSelector(static_cast<uint16_t>(hinst)));
}

using Atoms = ProbeTest;

// The number in a result's name is the operation's place in the command line. A and B each add the
// name once, making refs 2, and the spelling of the first add is kept. C's deletes take the count
// to 1 and then to 0; the next one fails and returns the atom, as GlobalDeleteAtom does.
TEST_F(Atoms, OneTableForEveryTaskWithNamesInAnyCaseCountedToTheLastDelete) {
    probe("atom", "A", "add RelayHub add #12");
    std::string a = value("A", "add1");
    EXPECT_GE(std::stoul(a, nullptr, 16), 0xC000u) << a;
    EXPECT_EQ(value("A", "add2"), "0x000C");  // an integer atom
    probe("atom", "B", "find RELAYHUB add relayhub name " + a);
    EXPECT_EQ(value("B", "find1"), a);
    EXPECT_EQ(value("B", "add2"), a);
    EXPECT_EQ(value("B", "name3"), "RelayHub");
    auto s = snapshot();
    ASSERT_EQ(s.atoms.size(), 1u);
    EXPECT_EQ(s.atoms[0].name, "RelayHub");
    EXPECT_EQ(s.atoms[0].refs, 2);

    expectCleanLog_ = false;  // the third delete is a fault
    probe("atom", "C", "delete " + a + " find relayhub delete " + a + " delete " + a);
    EXPECT_EQ(value("C", "delete1"), "0x0000");
    EXPECT_EQ(value("C", "find2"), a);  // one add is still counted
    EXPECT_EQ(value("C", "delete3"), "0x0000");
    EXPECT_EQ(value("C", "delete4"), a);
    EXPECT_EQ(logged("fault", "GlobalDeleteAtom of " + a + ", no such atom").size(), 1u);
    EXPECT_TRUE(snapshot().atoms.empty());
}

using Profiles = ProbeTest;

// A replaced key loses the blanks around its equals sign (Colour = Blue becomes Colour=Green),
// while the comments and the Colour of [Other] stay. A new key goes after the last line of its
// section, before the blank line, and a new section goes at the end of the file after a blank
// line.
TEST_F(Profiles, ReadCaseInsensitivelyAndWriteKeepingTheRest) {
    const std::string priv =
        "; settings of the probe\r\n[Settings]\r\nColour = Blue\r\n; keep me\r\nSize=3\r\n\r\n"
        "[Other]\r\nColour=Red\r\n";
    const std::string win = "[windows]\r\ndevice=Printer,LPT1:\r\n";
    writeFile("PRIVATE.INI", priv);
    writeFile("WIN.INI", win);
    probe("profile", "P");
    EXPECT_EQ(value("P", "colour"), "Blue");
    EXPECT_EQ(value("P", "absent"), "fallback");
    EXPECT_EQ(value("P", "nosection"), "nodef");
    EXPECT_EQ(value("P", "colour2"), "Green");
    EXPECT_EQ(value("P", "device"), "Printer,LPT1:");
    EXPECT_EQ(value("P", "winabsent"), "winini-default");
    EXPECT_EQ(readFile("PRIVATE.INI"),
              "; settings of the probe\r\n[Settings]\r\nColour=Green\r\n; keep me\r\nSize=3\r\n"
              "added=1\r\n\r\n[Other]\r\nColour=Red\r\n");
    EXPECT_EQ(readFile("WIN.INI"), win + "\r\n[Probe]\r\nwritten=yes\r\n");
}

}  // namespace
