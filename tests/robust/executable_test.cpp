// Files that WinExec reads: whatever sizes an executable declares, a start gives an answer and
// the session goes on.
#include <sys/stat.h>

#include "crafted_elf.h"
#include "robust_fixture.h"

namespace robust_test {
namespace {

using Executables = RobustTest;

TEST_F(Executables, ASectionOfSixtyFourGigabytesIsAnInvalidExeFile) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    std::string path = dir_ + "/HUGE.EXE";
    ASSERT_TRUE(
        (w16_test::CraftedElf{.sectionSize = 64 * kGiB, .fileSize = 65 * kGiB}.write(path)));
    auto r = relaycmd({path});
    EXPECT_EQ(r.out, relay_test::kBanner +
                         relay_test::dosText(relay_test::kReport +
                                             "Invalid .EXE file (non-Windows .EXE or error in "
                                             ".EXE image)\n"));
    EXPECT_EQ(r.code, 0);
    auto starts = hubStarts();
    ASSERT_FALSE(starts.empty());
    EXPECT_NE(starts.back().find("-> 11, "), std::string::npos) << starts.back();
    expectServingAndAccounted();
}

// A file that looks like a program but whose exec fails: RELAYHUB reports WinExec's error for
// it, and RELAYCMD prints it, where "OK" was said for a start that then ended with 127.
TEST_F(Executables, AnExecThatFailsIsReportedWithItsError) {
    struct Case {
        const char *name;
        std::string bytes;
        const char *row;
    };
    const Case cases[] = {
        {"NOINTERP", "#!/nonexistent/interp\n", "File not found"},
        {"NOPHDRS.EXE", w16_test::elfWithoutProgramHeaders(),
         "Invalid .EXE file (non-Windows .EXE or error in .EXE image)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        ASSERT_EQ(::chmod((dir_ + "/" + c.name).c_str(), 0700), 0);
        auto r = relaycmd({c.name, "arg"});
        EXPECT_EQ(r.out, relay_test::kBanner +
                             relay_test::dosText(relay_test::kReport + c.row + "\n"));
        EXPECT_EQ(r.code, 0);
    }
    waitIdle();
    EXPECT_TRUE(logged("process", "ended with exit code 127").empty());
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
