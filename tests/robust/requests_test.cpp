// Requests at the edges of what a client may send, and what a session that died half way left
// behind for the next one.
#include <filesystem>
#include <fstream>

#include "robust_fixture.h"

namespace robust_test {
namespace {

using Requests = RobustTest;

TEST_F(Requests, AnEmptyRequestIsAnsweredAsNoProgram) {
    auto r = relaycmd({""});
    EXPECT_EQ(r.out, relay_test::kBanner +
                         relay_test::dosText(relay_test::kReport + "File not found\n"));
    EXPECT_EQ(r.code, 0);
    expectServingAndAccounted();
}

// A profile write that died between making its new file and renaming it left the new file.
class Leftovers : public RobustTest {
  protected:
    StartOptions options() override {
        StartOptions o;
        o.prepare = [](const std::string &dir) {
            std::ofstream(dir + "/.WIN.INI.a8Xk2Q") << std::string(1 << 20, 'x');
            std::ofstream(dir + "/.HIDDEN") << "kept";
        };
        return o;
    }
};

TEST_F(Leftovers, TheNextStartRemovesTheTemporaryFileOfAWriteThatDiedHalfWay) {
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/.WIN.INI.a8Xk2Q"));
    EXPECT_EQ(readFile(".HIDDEN"), "kept");
    EXPECT_EQ(logged("profile", "removed .WIN.INI.a8Xk2Q").size(), 1u);
    expectServingAndAccounted();
}

}  // namespace
}  // namespace robust_test
