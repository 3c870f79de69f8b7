// scripts/start.sh as users run it, each at a terminal of their own: two runs at once each have
// a session of their own and a prompt that relays to it, the end of one leaves the other's
// session running, and what a killed run left is cleaned up by the next. The programs are the
// build's (START_BIN_DIR): the script builds nothing here.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "command_fixture.h"
#include "temp_dir.h"

namespace command_test {
namespace {

const std::string kPrompt = "C:\\>";
// RELAYCMD's banner alone, which says that the program started, and the blank line the prompt
// puts before itself; as the terminal shows it, carriage returns left out.
const std::string kStarted = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\n \n\n";

std::string binDir() {
    const char *b = std::getenv("RELAY_BIN");
    return b ? b : RELAY_BIN_DIR;
}

class StartScript : public ::testing::Test {
  protected:
    std::unique_ptr<Pty> script() {
        return std::make_unique<Pty>(std::string(RELAY_SOURCE_DIR) + "/scripts/start.sh",
                                     std::vector<std::string>{}, runtime_.str(),
                                     std::vector<std::string>{
                                         "PATH=/usr/bin:/bin",
                                         "TZ=UTC",
                                         "XDG_RUNTIME_DIR=" + runtime_.str(),
                                         "START_BIN_DIR=" + binDir(),
                                     });
    }
    // A run of the script at a terminal, once it is at its prompt; *dir is its session's.
    std::unique_ptr<Pty> run(std::string *dir) {
        auto p = script();
        p->waitFor("A Windows session is running in ");
        std::string said = p->waitFor(", with RelayHub as an icon.");
        *dir = said.substr(0, said.size() - std::string(", with RelayHub as an icon.").size());
        p->waitFor(kPrompt);
        return p;
    }

    // Types a line at the prompt and gives what it printed up to the next prompt, without
    // carriage returns. Keys that come before the prompt reads the terminal are echoed twice
    // (by the terminal, then by the prompt): what follows the last echo is the output.
    static std::string type(Pty &p, const std::string &line) {
        p.send(line + "\r");
        std::string out = p.waitFor("\n" + kPrompt);
        out.resize(out.size() - kPrompt.size());
        std::erase(out, '\r');
        size_t echo = out.rfind(line + "\n");
        return echo == std::string::npos ? out : out.substr(echo + line.size() + 1);
    }

    // `win ARGS` against the session in dir, as the user would type it in another shell.
    Result win(const std::string &dir, std::vector<std::string> args) {
        args.insert(args.begin(), {"--dir", dir});
        return runArgs("win", args, runtime_.str(), {"PATH=/usr/bin:/bin"});
    }

    // RELAYCMD at the prompt starts Notepad on file in the prompt's own session.
    void relays(Pty &p, const std::string &dir, const std::string &file) {
        EXPECT_EQ(type(p, "RELAYCMD notepad " + file), kStarted);
        Result r = win(dir, {"wait", "--for", "Notepad - " + file, "--timeout", "20000"});
        EXPECT_EQ(r.code, 0) << r.out;
    }

    std::string base() const {
        return runtime_.str() + "/relayhub-start-" + std::to_string(::getuid());
    }

    const testing_support::TempDir runtime_{"relay-start"};
};

TEST_F(StartScript, TwoRunsAtOnceEachKeepTheirSessionAndALeftoverIsCleanedUp) {
    std::string dirA, dirB;
    auto a = run(&dirA);
    auto b = run(&dirB);
    ASSERT_NE(dirA, dirB);
    const std::string base = this->base();
    EXPECT_EQ(std::filesystem::path(dirA).parent_path(), base);

    relays(*a, dirA, "A.TXT");
    relays(*b, dirB, "B.TXT");
    // Each session has its own run's Notepad only.
    EXPECT_NE(win(dirB, {"wait", "--for", "Notepad - A.TXT", "--timeout", "1"}).code, 0);

    // The first run ends: its session and its directory go, the second's session goes on.
    a->send("EXIT\r");
    EXPECT_EQ(a->finish(), 0);
    EXPECT_FALSE(std::filesystem::exists(dirA));
    relays(*b, dirB, "C.TXT");

    // The second run is killed: the next run stops what it left, if anything still runs, and
    // removes its directory, and gets a session of its own.
    ASSERT_EQ(::kill(b->pid(), SIGKILL), 0);
    EXPECT_EQ(b->finish(), -1);
    ASSERT_TRUE(std::filesystem::exists(dirB));
    std::string dirC;
    auto c = run(&dirC);
    EXPECT_FALSE(std::filesystem::exists(dirB));
    relays(*c, dirC, "D.TXT");
    c->send("EXIT\r");
    EXPECT_EQ(c->finish(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(base));
}

// The directory of the runs' directories may be in /tmp, where another user can put a link or a
// directory of theirs in its place: the script neither follows nor uses what it did not make,
// and says why it stops.
TEST_F(StartScript, ADirectoryInItsPlaceThatIsNotTheUsersOwnIsRefused) {
    const std::string victim = runtime_.str() + "/victim";
    std::filesystem::create_directory(victim);
    std::filesystem::permissions(victim, std::filesystem::perms(0755));
    struct Case {
        const char *name;
        std::function<void(const std::string &)> plant;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"a link", [&](const std::string &p) { std::filesystem::create_directory_symlink(victim, p); },
         "is a symbolic link, not a directory"},
        {"an open directory",
         [](const std::string &p) {
             std::filesystem::create_directory(p);
             std::filesystem::permissions(p, std::filesystem::perms(0755));
         },
         "has mode 0755, not 0700"},
        {"a file", [](const std::string &p) { std::ofstream(p) << "x"; }, "is not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.plant(base());
        auto p = script();
        p->waitFor("start.sh: " + base() + " " + c.refusal +
                   "; it must be a real directory of yours with mode 0700");
        EXPECT_EQ(p->finish(), 1);
        std::filesystem::remove(base());
    }
    EXPECT_TRUE(std::filesystem::is_empty(victim));
    EXPECT_EQ(std::filesystem::status(victim).permissions(), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace command_test
