/*
 * Sends one program launch through the DOS client, in a session started afresh for each test with
 * the hub already up.
 */
#include "fixture.h"

namespace {

using testing_session::SessionTest;

const char kBanner[] = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";

class Relay : public SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"relayhub"};
        startSession(o);
        ASSERT_TRUE(window("RelayHub"));
    }
};

TEST_F(Relay, StartsAProgramAndPrintsNothing) {
    auto r = dos("relaycmd", {"notepad", "README.md"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.code, 0);
    // The title shows the file name in capitals.
    waitIdle("Notepad - README.MD");
    EXPECT_TRUE(snapshot().clipboard.empty());
}

}  // namespace
