// Files that WinExec reads: whatever sizes an executable declares, a start gives an answer and
// the session goes on.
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

}  // namespace
}  // namespace robust_test
