// The prompt attached to a session whose session ends under it: it says so at once, on a line
// of its own, whatever ended the session, and goes on as a prompt on plain DOS until EXIT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "command_fixture.h"

namespace command_test {
namespace {

const std::string kPrompt = "C:\\>";
const std::string kNotice = "The session has ended; EXIT leaves the prompt.";

class SessionEnd : public ::testing::Test {
  public:
    // A session in the Windows directory, till the test ends.
    void startSession() {
        ::chmod(t_.win().c_str(), 0700);
        auto r = runArgs("win",
                         {"start", "--dir", t_.win(), "--clock", "manual", "--exit-with",
                          std::to_string(::getpid())},
                         t_.c(), baseEnvironment(t_.win()));
        ASSERT_EQ(r.code, 0) << r.out;
    }
    void TearDown() override {
        runArgs("win", {"--dir", t_.win(), "stop"}, t_.c(), baseEnvironment(t_.win()));
    }
    // The session's process: the peer of a connection to its socket.
    pid_t sessionPid() {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = t_.win() + "/socket";
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ucred cred{};
        socklen_t len = sizeof cred;
        bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                  ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
        ::close(fd);
        EXPECT_TRUE(ok) << "no session at " << path;
        return ok ? cred.pid : -1;
    }
    std::unique_ptr<Pty> attachedPrompt() {
        auto p = std::make_unique<Pty>("win", std::vector<std::string>{"--dir", t_.win(), "dos"},
                                       t_.c(), baseEnvironment(t_.win()));
        p->waitFor(kPrompt);
        return p;
    }
    Scratch t_;
};

TEST_F(SessionEnd, ThePromptSaysAtOnceThatItsSessionEnded) {
    struct Case {
        const char *what;
        std::function<void(SessionEnd &, Pty &)> end;
        std::string typedBefore;  // on the line when the session ends; it is kept
    };
    const std::vector<Case> cases = {
        {"win stop typed at the prompt",
         [](SessionEnd &, Pty &p) { p.send("win stop\r"); }, ""},
        {"the session killed while a line is typed",
         [](SessionEnd &s, Pty &p) {
             p.send("echo al");
             p.waitFor("echo al");
             pid_t pid = s.sessionPid();
             ASSERT_GT(pid, 0);
             ASSERT_EQ(::kill(pid, SIGKILL), 0);
         },
         "echo al"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        startSession();
        auto p = attachedPrompt();
        c.end(*this, *p);
        std::string told = p->waitFor(kNotice + "\r");
        // On a line of its own, then the prompt again with what was typed.
        EXPECT_NE(told.find("\n" + kNotice), std::string::npos) << told;
        p->waitFor("\n" + kPrompt + c.typedBefore);
        p->send(c.typedBefore.empty() ? "echo alive\r" : "ive\r");
        std::string after = p->waitFor("\n" + kPrompt);
        EXPECT_NE(after.find("\nalive\r"), std::string::npos) << after;
        EXPECT_EQ(after.find(kNotice), std::string::npos) << "said twice: " << after;
        p->send("exit\r");
        EXPECT_EQ(p->finish(), 0);
    }
}

TEST_F(SessionEnd, APromptReadingAPipeSaysSoBeforeItsNextLine) {
    startSession();
    auto r = runDos("command", "", t_.c(), baseEnvironment(t_.win()),
                    "echo before\nwin stop\necho after\n");
    EXPECT_EQ(r.out, "before\r\n" + kNotice + "\r\nafter\r\n");
    EXPECT_EQ(r.code, 0);
}

TEST_F(SessionEnd, APromptWithNoSessionSaysNothingOfOne) {
    auto r = runDos("command", "", t_.c(), baseEnvironment(t_.win()), "echo plain DOS\n");
    EXPECT_EQ(r.out, "plain DOS\r\n");
}

}  // namespace
}  // namespace command_test
