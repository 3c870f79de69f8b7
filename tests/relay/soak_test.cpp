// A thousand exchanges in a row: every one answered, and the heap and the atom table back where
// they started.
#include "relay_fixture.h"

namespace relay_test {
namespace {

class Soak : public RelayTest {};

TEST_F(Soak, AThousandExchanges) {
    startWithHub();
    auto before = snapshot();
    ASSERT_TRUE(before.blocks.empty());
    for (int i = 0; i < 1000; ++i) {
        // Alternately a start that fails with a reply to print, and one that succeeds.
        bool report = i % 2 == 0;
        fail("winexec", "", report ? 2 : static_cast<uint16_t>(0x4000 + 8 * i));
        auto r = relaycmd({"prog" + std::to_string(i)});
        ASSERT_EQ(r.out, kBanner + (report ? kReport + "File not found\r\n" : "")) << "run " << i;
        ASSERT_EQ(r.code, 0) << "run " << i;
    }
    waitIdle();
    auto after = snapshot();
    EXPECT_TRUE(after.blocks.empty());
    EXPECT_EQ(after.heapUsed, 0u);
    EXPECT_TRUE(after.clipboard.empty());
    ASSERT_EQ(after.atoms.size(), before.atoms.size());
    for (size_t i = 0; i < after.atoms.size(); ++i) {
        EXPECT_EQ(after.atoms[i].atom, before.atoms[i].atom);
        EXPECT_EQ(after.atoms[i].refs, before.atoms[i].refs);
    }
    EXPECT_EQ(hubStarts().size(), 1000u);
    EXPECT_TRUE(logged("fault").empty());
    EXPECT_TRUE(hubRunning());
}

}  // namespace
}  // namespace relay_test
