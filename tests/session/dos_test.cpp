// The DOS machine in a session: WinOldAp's clipboard services on INT 2Fh.
#include "probe_fixture.h"

namespace {

using testing_session::ProbeTest;
using testing_session::runProgram;

TEST(DosWithoutSession, IdentifyComesBackUnchanged) {
    auto r = runProgram("dosprobe", {"identify"}, {"WIN_SESSION="});
    EXPECT_EQ(r.out, "ax=1700\r\n");
    EXPECT_EQ(r.code, 0);
}

struct ModeCase {
    const char *mode;
    const char *identify;
};

class DosIdentify : public ProbeTest, public ::testing::WithParamInterface<ModeCase> {
  protected:
    void SetUp() override {
        StartOptions o;
        o.mode = GetParam().mode;
        startSession(o);
    }
};

TEST_P(DosIdentify, ServicesOnlyIn386EnhancedMode) {
    auto r = dos("dosprobe", {"identify"});
    EXPECT_EQ(r.out, std::string("ax=") + GetParam().identify + "\r\n");
    EXPECT_EQ(r.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DosIdentify,
                         ::testing::Values(ModeCase{"/3", "0002"}, ModeCase{"/S", "1700"},
                                           ModeCase{"/R", "1700"}));

using Dos = ProbeTest;

TEST_F(Dos, AViewerSeesTheSetInsideTheClose) {
    probe("dosviewer", "V");
    auto r = dos("dosprobe", {"roundtrip"});
    // The viewer copied what it saw into another format before the DOS close returned.
    EXPECT_EQ(r.out, "set=1 close=1 size=10 data=<seen:ping>\r\n");
    EXPECT_EQ(value("V", "saw"), "ping");
}

TEST_F(Dos, ASetIsExactlyTheDeclaredBytes) {
    auto r = dos("dosprobe", {"exact"});
    EXPECT_EQ(r.out, "set=1 close=1\r\n");
    auto f = clipboardFormat(0x0203);
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->bytes.begin(), f->bytes.end()), "hello");
    for (auto &b : snapshot().blocks) {
        if (b.h == f->hmem) {
            EXPECT_EQ(b.size, 5u);
        }
    }
}

TEST_F(Dos, AGetNeverWritesOutsideConventionalMemory) {
    auto r = dos("dosprobe", {"edge"});
    EXPECT_EQ(r.out, "top=0 intact=Y heap=1 same=Y\r\n");
}

}  // namespace
