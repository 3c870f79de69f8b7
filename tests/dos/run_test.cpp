// Runs a real DOS program (argdump) and checks what the DOS machine gave it and what came out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace {

// Sole owner of a file descriptor; -1 stands for none. It can be moved but not copied, so a
// descriptor is closed once. Move assignment swaps, which leaves the old descriptor to the other
// object's destructor.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // The swap hands the descriptor to the temporary, which closes it at the end of the statement.
    void reset() { *this = Fd(); }

  private:
    int fd_;
};

// Gives the read end first, then the write end. O_CLOEXEC keeps these descriptors out of the
// started program; the copies that dup2 makes as its stdout and stderr do not inherit the flag and
// stay open.
std::pair<Fd, Fd> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return {Fd(fds[0]), Fd(fds[1])};
}

struct Result {
    std::string out;
    std::string err;
    int code = -1;  // exit code; -1 when the program did not exit normally
};

// RELAY_BIN, when set, names the directory to take argdump from; otherwise the path compiled into
// the test is used.
std::string argdumpPath() {
    const char *bin = std::getenv("RELAY_BIN");
    return bin != nullptr ? std::string(bin) + "/argdump" : std::string(ARGDUMP_PATH);
}

// The environment every run gets: no session, so INT 2Fh finds plain DOS.
const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin", "MARK=42"};

// Runs a program to its end and returns its output and exit code. The args include argv[0], and
// the environment is passed exactly as given, with nothing from the test's own. Both pipes are
// read together: waiting for the end of one first could hang both processes once the program has
// filled the other. Throws if the program cannot be started.
Result spawn(const std::string &path, const std::vector<std::string> &args,
             const std::vector<std::string> &environment = kEnvironment) {
    auto [outRead, outWrite] = makePipe();
    auto [errRead, errWrite] = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    std::vector<char *> argv;
    // The pointers lead into the caller's strings, which outlive the call; posix_spawn wants char
    // * but does not change the text.
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : environment) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("posix_spawn " + path + ": " + strerror(spawned));
    // The parent must give up its write ends, or the reads below would never see the end of the
    // output and the loop would not finish.
    outWrite.reset();
    errWrite.reset();

    Result result;
    pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // A revents of any kind leads to a read, not just POLLIN: a closed pipe with nothing
            // left may report POLLHUP alone, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips a negative descriptor, so the finished stream no longer wakes the
                // loop while the other is still open. A read error other than EINTR ends the
                // stream in the same way.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal keeps the -1 set in Result, which no exit code can equal.
    if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
    return result;
}

// The first word is just a name for argv[0]; the DOS side replaces it with the full path, as
// dump() expects.
Result argdump(const std::vector<std::string> &words,
               const std::vector<std::string> &environment = kEnvironment) {
    std::vector<std::string> args = {"ARGDUMP"};
    args.insert(args.end(), words.begin(), words.end());
    return spawn(argdumpPath(), args, environment);
}

// A DOS prompt's way to start a program: DOS_CMDTAIL carries the program's own pid, which the
// shell knows as $$ and keeps through exec (env execs too, and sets exactly kEnvironment).
Result argdumpFromPrompt(const std::string &tail, const std::string &ignoredWord) {
    // After -c and the script, sh takes the next arguments as $0, $1 and $2: the path, the tail
    // and the ignored word. Passed like this, quotes and tabs in the tail are not parsed by the
    // shell. The ignored word becomes an ordinary argument, so a test can see that the tail wins
    // over it.
    return spawn("/bin/sh", {"sh", "-c",
                             "exec env -i DOS_CMDTAIL=\"$$:$1\" PATH=/usr/bin:/bin MARK=42 "
                             "\"$0\" \"$2\"",
                             argdumpPath(), tail, ignoredWord});
}

// Symbolic links are resolved, so a start through a link is expected to show the real file.
std::string fullPath() {
    return std::filesystem::canonical(argdumpPath()).string();
}

// The lines argdump prints before its actions, in DOS text mode.
std::string dump(const std::vector<std::string> &words, const std::string &tail) {
    // One more than the words, for argv[0].
    std::string s = "argc=" + std::to_string(words.size() + 1) + "\r\n";
    s += "argv[0]=<" + fullPath() + ">\r\n";
    for (std::size_t i = 0; i < words.size(); ++i) {
        s += "argv[" + std::to_string(i + 1) + "]=<" + words[i] + ">\r\n";
    }
    // The size is that of the tail as written, blanks and quotes included; 0D is the carriage
    // return that ends it.
    s += "tail[" + std::to_string(tail.size()) + "]=<" + tail + "> end=0D\r\n";
    // The two strings are PATH and MARK. The word after the block's closing empty string is 1,
    // printed high byte first, and the path follows it.
    s += "envstrings=2 word=0001 path=" + fullPath() + "\r\n";
    return s;
}

// Here the words arrive as separate arguments and the tail has to be built from them. The program
// must show both that tail and the same words split from it again.
TEST(DosRun, ShellWordsReachTheProgramThroughTheTail) {
    struct Case {
        std::vector<std::string> words;
        std::string tail;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a", "b"}, " a b"},
        {{"two words", "", "tab\there"}, " \"two words\" \"\" \"tab\there\""},
        {{"x\"y", "back\\slash", "end\\", "\\\\srv\\a b\\"},
         " x\\\"y back\\slash end\\ \"\\\\srv\\a b\\\\\""},
    };
    for (const Case &c : cases) {
        const Result r = argdump(c.words);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, dump(c.words, c.tail));
        EXPECT_EQ(r.err, "");
    }
}

// Neither the link's name nor the argv[0] passed in may show up.
TEST(DosRun, Argv0IsTheExecutablesFullPathHoweverItWasStarted) {
    const testing_support::TempDir dir("dos_run_test");
    const std::string link = dir / "LINKED.EXE";
    std::filesystem::create_symlink(argdumpPath(), link);
    const Result r = spawn(link, {"whatever"});
    EXPECT_EQ(r.out, dump({}, ""));
}

// BIG alone is over the limit. AFTER would fit, but it comes later and is left out too, which is
// the \"1 more\" of the message.
TEST(DosRun, EnvironmentBeyondDosLimitIsLeftOutOfTheBlockButThePathStays) {
    std::vector<std::string> environment = kEnvironment;
    environment.push_back("BIG=" + std::string(40000, 'b'));
    environment.push_back("AFTER=1");
    const Result r = argdump({}, environment);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, dump({}, ""));  // PATH and MARK, then the path
    EXPECT_EQ(r.err,
              "environment larger than DOS's 32768 bytes: BIG and 1 more left out of the "
              "environment block\n");
}

// The program itself writes a carriage return before its first line feed. Text mode does not look
// for one and adds another, so \"a\\r\\n\" comes out as a, two carriage returns and a line feed.
TEST(DosRun, TextModeTurnsEveryLineFeedIntoCrLf) {
    const Result r = argdump({"crlf"});
    EXPECT_NE(r.out.find("\r\na\r\r\nb\r\n"), std::string::npos) << r.out;
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        if (r.out[i] == '\n') {
            ASSERT_TRUE(i > 0 && r.out[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

// \"bye\" has no new line, so it shows only if exit() flushes the buffered output.
TEST(DosRun, ExitCodeIsTheProcesssAndExitFlushesOutput) {
    EXPECT_EQ(argdump({"return=5"}).code, 5);
    const Result r = argdump({"exit=7"});
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.out, dump({"exit=7"}, " exit=7") + "bye");
}

TEST(DosRun, TooLongCommandLineIsRefusedBeforeTheProgramRuns) {
    const std::string word125(125, 'w');
    const Result fits = argdump({word125});
    EXPECT_EQ(fits.code, 0);
    EXPECT_EQ(fits.out, dump({word125}, " " + word125));

    // \" return=3\" takes 9 characters and the second word 118 with its blank, 127 in all. Had
    // main run, the code would be 3 and the dump would be in the output.
    const Result refused = argdump({"return=3", std::string(117, 'w')});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "command line too long: 127 characters, DOS allows 126\n");
}

// The blanks at both ends and the tab must survive in the tail. The word env makes the program
// look for DOS_CMDTAIL, which has to be gone from its environment by then.
TEST(DosRun, PromptTailWithOurPidIsTakenVerbatim) {
    const std::string tail = "   \"quoted  arg\"\tx\\\"y env ";
    const Result r = argdumpFromPrompt(tail, "ignored");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string expected = dump({"quoted  arg", "x\"y", "env"}, tail);
    EXPECT_EQ(r.out, expected + "DOS_CMDTAIL unset, MARK=42\r\n");
}

// Pid 1 is not the started program's, so the tail is built from the arguments instead. The
// variable is still taken out: dump() counts two environment strings. A value without a pid is
// handled alike.
TEST(DosRun, PromptTailForAnotherProcessIsIgnoredAndRemoved) {
    std::vector<std::string> environment = kEnvironment;
    environment.push_back("DOS_CMDTAIL=1: not for you");
    const Result r = argdump({"env"}, environment);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, dump({"env"}, " env") + "DOS_CMDTAIL unset, MARK=42\r\n");

    environment.back() = "DOS_CMDTAIL=garbage";
    EXPECT_EQ(argdump({"env"}, environment).out,
              dump({"env"}, " env") + "DOS_CMDTAIL unset, MARK=42\r\n");
}

TEST(DosRun, PromptTailTooLongIsRefused) {
    const Result r = argdumpFromPrompt(" " + std::string(126, 't'), "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "command line too long: 127 characters, DOS allows 126\n");
}

// Checks the dump at the start of the output and returns what follows it. The words are joined
// with plain blanks, so it suits only words that need no quoting.
std::string afterDump(const Result &r, const std::vector<std::string> &words) {
    std::string tail;
    for (const std::string &w : words) tail += " " + w;
    const std::string head = dump(words, tail);
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // substr throws when its start lies past the end, so output shorter than the dump gives an
    // empty string here and a failed check above.
    return r.out.substr(std::min(head.size(), r.out.size()));
}

TEST(DosRun, InterruptsWithoutServicesLeaveTheRegisters) {
    const Result r = argdump({"int2f"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(afterDump(r, {"int2f"}),
              "int2f ax=1700 bx=1234 cx=5678\r\n"
              "int21 returns=3000 ax=3000\r\n"
              "int2f open ax=1701 ds=1800\r\n");
}

// The segment depends on where the heap lies, so the line is parsed and the rest compared relative
// to it. Going 40 bytes on is 2 paragraphs and 8 bytes: seg + 2, offset 8. The alias has a segment
// one lower and an offset 16 higher, the same address.
TEST(DosRun, FarPointersRoundTrip) {
    const Result r = argdump({"fp"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string out = afterDump(r, {"fp"});
    unsigned seg = 0, off = 0, seg40 = 0, off40 = 0, top = 0;
    int same = 0, alias = 0, inside = 0;
    ASSERT_EQ(std::sscanf(out.c_str(),
                          "fp seg=%x off=%x same=%d alias=%d inside=%d plus40=%x:%x\r\nfp top=%u",
                          &seg, &off, &same, &alias, &inside, &seg40, &off40, &top),
              8)
        << out;
    EXPECT_EQ(off, 0u);  // normalized: a heap block starts on a paragraph
    EXPECT_EQ(same, 1);
    EXPECT_EQ(alias, 1);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(seg40, seg + 2);
    EXPECT_EQ(off40, 8u);
    EXPECT_EQ(top, 1u);
}

// Counts are compared with each other, not with fixed numbers. The second round can reach the
// first one's count only if the freed blocks are whole again.
TEST(DosRun, FarHeapRunsOutAndRefusesImpossibleSizes) {
    const Result r = argdump({"heap"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string out = afterDump(r, {"heap"});
    int zero = 0, too = 0, big = 0, small = 0, again = 0;
    ASSERT_EQ(std::sscanf(out.c_str(),
                          "heap zero=%d 64k=%d\r\nheap big=%d small_after=%d\r\nheap again=%d",
                          &zero, &too, &big, &small, &again),
              5)
        << out;
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(too, 1);
    EXPECT_GT(big, 0);
    EXPECT_LT(big, 64);  // exhausted: NULL came back
    EXPECT_EQ(small, 1);
    EXPECT_EQ(again, big);  // all freed and merged again
}

TEST(DosRun, ProgrammingErrorsStopTheProgramWithAMessage) {
    struct Case {
        const char *action;
        const char *message;
    };
    const Case cases[] = {
        {"wild", "far pointer outside conventional memory: 0x"},
        {"mkfpwild", "far pointer outside conventional memory: FFFF:0010\n"},
        {"badfree", "_ffree: "},
    };
    for (const Case &c : cases) {
        const Result r = argdump({c.action});
        EXPECT_EQ(r.code, 255) << c.action;
        // What the program wrote before is kept.
        EXPECT_EQ(afterDump(r, {c.action}), "before\r\n") << c.action;
        // Only the start is compared, since the wild pointer's address differs between runs.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.action << ": " << r.err;
    }
    EXPECT_NE(argdump({"badfree"}).err.find("is not a live block of the far heap\n"),
              std::string::npos);
}

}  // namespace
