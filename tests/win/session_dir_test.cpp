/*
 * Checks how prepareSessionDir creates, accepts or refuses a session directory, and which path
 * defaultSessionDir picks. The directory tests work on real files under a temporary root and look
 * at modes and contents afterwards, since a refusal must also leave things as they were. The
 * outcome depends on the place: under the private root an existing directory is tightened to 0700,
 * while in one that others can write to it has to be private already.
 */
#include "session_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "temp_dir.h"

namespace {

// Remembers the working directory and goes back to it after each test, because one test changes
// into the temporary root and the process is shared with the tests that follow.
class SessionDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
    }
    void TearDown() override { (void)::chdir(cwd_.c_str()); }

    // The mask keeps the sticky bit, which 01777 needs. A path that cannot be read gives 0, and a
    // link gives the mode of its target.
    static unsigned modeOf(const std::string &p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    const testing_support::TempDir tmp_{"win_dir_test"};
    // Initialised from tmp_, so it has to be declared after it.
    const std::string root_ = tmp_.str();
    std::string cwd_;
};

TEST_F(SessionDirTest, CreatesAMissingDirectoryPrivate) {
    std::string abs, error;
    ASSERT_TRUE(wincmd::prepareSessionDir(root_ + "/s", &abs, &error)) << error;
    EXPECT_EQ(modeOf(root_ + "/s"), 0700u);
    EXPECT_EQ(abs, root_ + "/s");
}

TEST_F(SessionDirTest, MakesAnExistingDirectoryPrivateAndGivesItsAbsolutePath) {
    std::string dir = root_ + "/open";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask; chmod sets it exactly.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    std::string abs, error;
    // A relative path with a dot and a trailing slash has to come back absolute and without
    // either.
    ASSERT_TRUE(wincmd::prepareSessionDir("./open/", &abs, &error)) << error;
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(abs, dir);
}

// A directory that others write to, such as /tmp itself, is not taken from them.
TEST_F(SessionDirTest, RefusesADirectoryOthersWriteToRatherThanMakeItPrivate) {
    // 0703 opens the directory to others but not to the group, so the check cannot rest on the
    // group bits.
    for (unsigned m : {01777u, 0777u, 0703u}) {
        std::string dir = root_ + "/shared";
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.c_str(), m), 0);
        std::string abs, error;
        EXPECT_FALSE(wincmd::prepareSessionDir(dir, &abs, &error));
        EXPECT_NE(error.find(dir + " is a directory others can write to"), std::string::npos)
            << error;
        EXPECT_EQ(modeOf(dir), m);
        // Frees the name for the next mode, whose mkdir would fail otherwise.
        ASSERT_EQ(::rmdir(dir.c_str()), 0);
    }
}

TEST_F(SessionDirTest, RefusesAFileOrAMissingParent) {
    std::string file = root_ + "/file";
    std::ofstream(file) << "x";
    std::string abs, error;
    EXPECT_FALSE(wincmd::prepareSessionDir(file, &abs, &error));
    EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
    // The parent is missing too, and it is not created on the way.
    EXPECT_FALSE(wincmd::prepareSessionDir(root_ + "/no/such", &abs, &error));
    EXPECT_NE(error.find(root_ + "/no/such"), std::string::npos) << error;
}

// A place that others can write to, as /tmp is: what another user planted there is never
// followed, changed or taken over.
TEST_F(SessionDirTest, InAPlaceOthersCanWriteToOnlyARealPrivateDirectoryOfTheUsersIsTaken) {
    const std::string shared = root_ + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = root_ + "/victim";
    ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
    // The mode differs from 0700 so that a link followed by mistake would show up as a changed
    // mode.
    ASSERT_EQ(::chmod(victim.c_str(), 0755), 0);
    std::ofstream(victim + "/notes.txt") << "mine";

    struct Case {
        const char *name;
        std::function<void(const std::string &)> plant;  // what is there before
        const char *refusal;                              // nullptr: taken
    };
    const std::vector<Case> cases = {
        {"nothing", [](const std::string &) {}, nullptr},
        {"the user's own private directory",
         [](const std::string &p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, nullptr},
        {"a link to another directory",
         [&](const std::string &p) { ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0); },
         "is a symbolic link"},
        {"a dangling link",
         [&](const std::string &p) {
             ASSERT_EQ(::symlink((root_ + "/nowhere").c_str(), p.c_str()), 0);
         },
         "is a symbolic link"},
        {"an open directory",
         [](const std::string &p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             // An open directory that is the user's own is still refused here, not tightened as it
             // is under the private root.
             ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
         },
         "has mode 0755, not 0700"},
        {"a file", [](const std::string &p) { std::ofstream(p) << "x"; }, "is not a directory"},
        {"another user's directory",
         [](const std::string &p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             // Only root can give a directory away. For another user it stays their own, so the
             // case then expects it to be taken.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
             }
         },
         ::geteuid() == 0 ? "belongs to uid 65534" : nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case, so nothing planted earlier is in the way.
        const std::string dir = shared + "/s" + std::to_string(n++);
        c.plant(dir);
        std::string abs, error;
        bool taken = wincmd::prepareSessionDir(dir, &abs, &error);
        if (!c.refusal) {
            EXPECT_TRUE(taken) << error;
            EXPECT_EQ(abs, dir);
            EXPECT_EQ(modeOf(dir), 0700u);
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_NE(error.find(dir + " " + c.refusal), std::string::npos) << error;
        EXPECT_NE(error.find("real directory of yours with mode 0700"), std::string::npos) << error;
    }
    // After all the cases the links' targets are as before: the mode and the note are unchanged,
    // and the dangling link's target was not created.
    EXPECT_EQ(modeOf(victim), 0755u);
    std::ifstream notes(victim + "/notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "mine");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/nowhere"));
}

TEST(DefaultSessionDir, FollowsXdgRuntimeDir) {
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(wincmd::defaultSessionDir(), "/run/user/77/win-session");
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without the variable the path falls back to /tmp, which users share, so the uid is part of
    // the name.
    EXPECT_EQ(wincmd::defaultSessionDir(), "/tmp/win-session-" + std::to_string(::getuid()));
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
