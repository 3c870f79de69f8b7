/*
 * Checks how a session directory is prepared and which one is the default, against the real file
 * system and environment. The fixture gives each test its own temporary directory and puts back
 * the working directory, and the last test puts back the variable it changes.
 */
#include "session_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "temp_dir.h"

namespace {

class SessionDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time tmp_ goes away.
    void TearDown() override { (void)::chdir(cwd_.c_str()); }

    static unsigned modeOf(const std::string &p) {
        struct stat st;
        // 0 stands for a path that cannot be read, so a missing directory fails the comparison
        // with 0700.
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    // Must stay above root_, which is initialised from it in the order of declaration.
    const testing_support::TempDir tmp_{"win_dir_test"};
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
    // mkdir's mode is reduced by the umask; with 077 the directory would be 0700 already and the
    // test would prove nothing.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    std::string abs, error;
    ASSERT_TRUE(wincmd::prepareSessionDir("./open/", &abs, &error)) << error;
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(abs, dir);
}

TEST_F(SessionDirTest, RefusesAFileOrAMissingParent) {
    std::string file = root_ + "/file";
    std::ofstream(file) << "x";
    std::string abs, error;
    EXPECT_FALSE(wincmd::prepareSessionDir(file, &abs, &error));
    EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
    // Only the last part of a path may be created: here the parent "no" is missing too.
    EXPECT_FALSE(wincmd::prepareSessionDir(root_ + "/no/such", &abs, &error));
    EXPECT_NE(error.find(root_ + "/no/such"), std::string::npos) << error;
}

TEST(DefaultSessionDir, FollowsXdgRuntimeDir) {
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    // A copy, because the text getenv points to may change or vanish with the setenv below; old
    // itself serves later only to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(wincmd::defaultSessionDir(), "/run/user/77/win-session");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(wincmd::defaultSessionDir(), "/tmp/win-session-" + std::to_string(::getuid()));
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
