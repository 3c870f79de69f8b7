// A session directory belongs to one session at a time, the session touches only its own files
// there, and a session whose directory goes ends.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "connection.h"
#include "fixture.h"
#include "log_file.h"
#include "temp_dir.h"
#include "unique_fd.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using testing_session::bin;

struct Ran {
    std::string out;  // standard output and standard error
    int code = -1;
};

// `win ARGS` started, not waited for: its pid and the read end of its output.
struct Running {
    pid_t pid = -1;
    common::UniqueFd out;
};

Running spawnWin(const std::vector<std::string> &args) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[1], 1);
    posix_spawn_file_actions_adddup2(&actions, p[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string path = bin("win");
    std::vector<std::string> words{"win"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Running r;
    if (posix_spawn(&r.pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) r.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[1]);
    r.out.reset(p[0]);
    return r;
}

Ran finish(Running &r) {
    Ran out;
    char buf[4096];
    for (ssize_t n; (n = ::read(r.out.get(), buf, sizeof buf)) > 0;) out.out.append(buf, size_t(n));
    int status = 0;
    if (r.pid > 0 && ::waitpid(r.pid, &status, 0) == r.pid && WIFEXITED(status))
        out.code = WEXITSTATUS(status);
    return out;
}

Ran win(const std::vector<std::string> &args) {
    Running r = spawnWin(args);
    return finish(r);
}

std::string readText(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

bool contains(const std::string &text, const std::string &piece) {
    return text.find(piece) != std::string::npos;
}

class Ownership : public ::testing::Test {
  protected:
    void TearDown() override {
        // Whatever a test left running ends with it (every session here exits with the test
        // too).
        for (const std::string &d : started_) win({"--dir", d, "stop"});
    }

    std::vector<std::string> startArgs(const std::string &dir) {
        started_.push_back(dir);
        return {"start", "--dir", dir, "--clock", "manual", "--exit-with",
                std::to_string(::getpid())};
    }
    Ran start(const std::string &dir) { return win(startArgs(dir)); }

    // A control connection to the session in dir, which sees the session's end as its close.
    static wire::Connection control(const std::string &dir) {
        wire::Connection c;
        std::string error;
        EXPECT_TRUE(c.connect(dir, &error)) << error;
        wire::Hello h;
        h.kind = wire::ClientKind::Control;
        h.pid = static_cast<uint32_t>(::getpid());
        EXPECT_TRUE(c.call(h, &error)) << error;
        return c;
    }

    // Whether the session at the other end of c ends (closes its end) within 20 s.
    static bool ends(wire::Connection &c) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char buf[wire::kMaxPacket];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{c.fd(), POLLIN, 0};
            if (::poll(&pfd, 1, 1000) <= 0) continue;
            ssize_t n = ::recv(c.fd(), buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
        }
        return false;
    }

    // Whether the lock of dir is free: no session holds it.
    static bool lockFree(const std::string &dir) {
        common::UniqueFd fd(::open((dir + "/session.lock").c_str(), O_RDWR | O_CLOEXEC));
        return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    }

    static void put(const std::string &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    const testing_support::TempDir tmp_{"relay-own"};
    const std::string dir_ = tmp_.str();
    std::vector<std::string> started_;
};

// A lock held by another says at once that the directory is taken, before anything is touched.
TEST_F(Ownership, AStartInADirectoryWhoseLockIsHeldFailsAndSaysSo) {
    common::UniqueFd lock(::open((dir_ + "/session.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
    Ran r = start(dir_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "another session owns " + dir_)) << r.out;
    EXPECT_FALSE(fs::exists(dir_ + "/socket"));
    EXPECT_FALSE(fs::exists(dir_ + "/log"));
}

// Of several starts at the same moment one session runs, reachable, and each other start fails
// with the reason; once it is stopped no other session is left holding the directory.
TEST_F(Ownership, OfStartsAtTheSameMomentOneRunsAndTheOthersSaySo) {
    constexpr int kStarts = 4;
    std::vector<Running> runs;
    for (int i = 0; i < kStarts; ++i) runs.push_back(spawnWin(startArgs(dir_)));
    int ran = 0;
    for (Running &r : runs) {
        Ran got = finish(r);
        if (got.code == 0) {
            ++ran;
            EXPECT_EQ(got.out, "WIN_SESSION=" + dir_ + "\n");
            continue;
        }
        EXPECT_EQ(got.code, 1) << got.out;
        EXPECT_TRUE(contains(got.out, "another session owns " + dir_) ||
                    contains(got.out, "a session is already running in " + dir_))
            << got.out;
    }
    EXPECT_EQ(ran, 1);
    Ran status = win({"--dir", dir_, "status"});
    EXPECT_EQ(status.code, 0) << status.out;
    EXPECT_EQ(win({"--dir", dir_, "stop"}).code, 0);
    EXPECT_TRUE(lockFree(dir_));
}

// A session that can no longer be reached by its directory, or no longer owns it, ends; its
// log says why.
TEST_F(Ownership, ASessionWhoseDirectoryGoesEnds) {
    struct Case {
        const char *name;
        std::function<std::string(const std::string &dir)> take;  // gives where the log is now
        const char *logged;                                       // nullptr: the log went too
    };
    const std::vector<Case> cases = {
        {"its directory removed",
         [](const std::string &d) {
             // As `rm -rf` would: the session may remove its own socket meanwhile.
             std::error_code ec;
             while (fs::exists(d)) fs::remove_all(d, ec);
             return std::string();
         },
         nullptr},
        {"its directory moved",
         [](const std::string &d) {
             fs::rename(d, d + ".moved");
             return d + ".moved";
         },
         "was moved away; the session ends"},
        {"its socket removed",
         [](const std::string &d) {
             fs::remove(d + "/socket");
             return d;
         },
         "/socket was removed or replaced; the session ends"},
        {"its lock file removed",
         [](const std::string &d) {
             fs::remove(d + "/session.lock");
             return d;
         },
         "/session.lock was removed or replaced; the session ends"},
        {"its socket replaced by a rename",
         [](const std::string &d) {
             std::ofstream(d + "/other") << "x";
             fs::rename(d + "/other", d + "/socket");
             return d;
         },
         "/socket was removed or replaced; the session ends"},
        {"its lock file replaced by a rename",
         [](const std::string &d) {
             std::ofstream(d + "/other") << "x";
             fs::rename(d + "/other", d + "/session.lock");
             return d;
         },
         "/session.lock was removed or replaced; the session ends"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = dir_ + "/s" + std::to_string(n++);
        ASSERT_TRUE(fs::create_directory(dir));
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        Ran r = start(dir);
        ASSERT_EQ(r.code, 0) << r.out;
        wire::Connection ctl = control(dir);
        std::string logAt = c.take(dir);
        EXPECT_TRUE(ends(ctl));
        if (!c.logged) continue;
        std::vector<wire::LogEntry> entries;
        std::string error;
        ASSERT_TRUE(wire::readLog(logAt, &entries, &error)) << error;
        bool said = false;
        for (auto &e : entries) said = said || (e.kind == "session" && contains(e.text, c.logged));
        EXPECT_TRUE(said) << c.logged;
    }
}

// Files of the user's in the directory, whatever their names look like, are there as they were
// after the session's start and its stop.
TEST_F(Ownership, TheUsersFilesOutliveASession) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {".notes.backup", "notes"},     {".WIN.INI.a8Xk2Q", "old-style"},
        {"mode", "dark\n"},             {"mode.tmp", "a user's"},
        {"socket.txt", "not a socket"}, {"win-new.WIN.INI.ABCDEF", "a user's"},
    };
    for (auto &[name, text] : files) put(dir_ + "/" + name, text);
    Ran r = start(dir_);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(win({"--dir", dir_, "status"}).code, 0);
    EXPECT_EQ(win({"--dir", dir_, "stop"}).code, 0);
    for (auto &[name, text] : files) EXPECT_EQ(readText(dir_ + "/" + name), text) << name;
    EXPECT_FALSE(fs::exists(dir_ + "/socket"));
}

// A FIFO in WIN.INI's place, with nobody writing to it, would hold a session that opened it
// for reading for ever (the session reads WIN.INI as it starts): it is refused as no regular
// file, and the session answers.
TEST_F(Ownership, AFifoAsWinIniBlocksNothing) {
    ASSERT_EQ(::mkfifo((dir_ + "/WIN.INI").c_str(), 0600), 0);
    Ran r = start(dir_);
    ASSERT_EQ(r.code, 0) << r.out;
    Ran status = win({"--dir", dir_, "status"});
    EXPECT_EQ(status.code, 0) << status.out;
    EXPECT_EQ(win({"--dir", dir_, "stop"}).code, 0);
    EXPECT_TRUE(fs::is_fifo(dir_ + "/WIN.INI"));
}

// A stale socket that an ended session left is removed; anything else in the socket's place is
// the user's or another program's, left as it is, and the start fails saying what is there.
TEST_F(Ownership, ASocketsPlaceIsTakenOnlyFromAStaleSocket) {
    auto bindAt = [](const std::string &path, bool listening) {
        common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        if (listening) {
            EXPECT_EQ(::listen(fd.get(), 4), 0);
        }
        return fd;
    };
    struct Case {
        const char *name;
        std::function<common::UniqueFd(const std::string &path)> plant;
        const char *refusal;  // nullptr: the session starts; "@" stands for the session's dir
    };
    const std::vector<Case> cases = {
        {"a stale socket", [&](const std::string &p) { bindAt(p, false); return common::UniqueFd(); },
         nullptr},
        {"a file",
         [](const std::string &p) {
             put(p, "a user's");
             return common::UniqueFd();
         },
         "@/socket is a regular file, not a session's socket"},
        {"a directory",
         [](const std::string &p) {
             fs::create_directory(p);
             return common::UniqueFd();
         },
         "@/socket is a directory, not a session's socket"},
        // `win start` finds it answering, and takes it for a session.
        {"a socket someone listens on", [&](const std::string &p) { return bindAt(p, true); },
         "a session is already running in @ "},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = dir_ + "/s" + std::to_string(n++);
        ASSERT_TRUE(fs::create_directory(dir));
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        const std::string path = dir + "/socket";
        common::UniqueFd held = c.plant(path);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        Ran r = start(dir);
        if (!c.refusal) {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_EQ(win({"--dir", dir, "status"}).code, 0);
            EXPECT_EQ(win({"--dir", dir, "stop"}).code, 0);
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.out;
        std::string refusal = c.refusal;
        refusal.replace(refusal.find('@'), 1, dir);
        EXPECT_TRUE(contains(r.out, refusal)) << r.out;
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(readText(path), "a user's");
        }
    }
}

}  // namespace
