// The DOS machine in a session: WinOldAp's clipboard services on INT 2Fh.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "log_file.h"
#include "probe_fixture.h"
#include "unique_fd.h"
#include "write_file.h"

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

// Releasing the time slice and the machine's id: services of 386 enhanced mode only; elsewhere
// the registers come back as they went in.
TEST_P(DosIdentify, TimeSliceAndMachineIdOnlyIn386EnhancedMode) {
    auto r = dos("dosprobe", {"vm"});
    EXPECT_EQ(r.code, 0);
    if (std::string(GetParam().mode) != "/3") {
        EXPECT_EQ(r.out, "al=80 bx=BEEF\r\n");
        return;
    }
    ASSERT_EQ(r.out.rfind("al=00 bx=", 0), 0u) << r.out;
    unsigned id = std::stoul(r.out.substr(9, 4), nullptr, 16);
    EXPECT_GE(id, 2u);  // 1 is the system virtual machine's, where Windows runs
    EXPECT_NE(id, 0xBEEFu);
    // Another machine has another id.
    auto other = dos("dosprobe", {"vm"});
    EXPECT_NE(other.out, r.out);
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

// Small and large: a small set goes into the block the open kept for it, a large one is a
// block of its own. Either is exactly the bytes declared, at once and on the clipboard, and
// nothing else is left in the heap.
TEST_F(Dos, ASetIsExactlyTheDeclaredBytes) {
    struct Case {
        const char *mode;
        uint16_t format;
        std::string bytes;
    };
    std::string pattern;
    for (int i = 0; i < 3000; ++i) pattern += static_cast<char>(i % 251);
    for (const Case &c : {Case{"exact", 0x0203, "hello"}, Case{"large", 0x0205, pattern}}) {
        SCOPED_TRACE(c.mode);
        auto r = dos("dosprobe", {c.mode});
        EXPECT_EQ(r.out, "set=1 size=" + std::to_string(c.bytes.size()) + " close=1\r\n");
        auto f = clipboardFormat(c.format);
        ASSERT_TRUE(f);
        EXPECT_EQ(std::string(f->bytes.begin(), f->bytes.end()), c.bytes);
        auto blocks = snapshot().blocks;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].h, f->hmem);
        EXPECT_EQ(blocks[0].size, c.bytes.size());
        EXPECT_TRUE(blocks[0].clipboard);
    }
}

// A heap with room for a large set, but not for it beside the block an open keeps: the set
// has the room all the same.
class DosSmallHeap : public ProbeTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.heap = "3200";
        startSession(o);
    }
};

TEST_F(DosSmallHeap, ALargeSetHasTheRoomOfTheBlockItsOpenKept) {
    auto r = dos("dosprobe", {"large"});
    EXPECT_EQ(r.out, "set=1 size=3000 close=1\r\n");
}

TEST_F(Dos, AGetNeverWritesOutsideConventionalMemory) {
    auto r = dos("dosprobe", {"edge"});
    EXPECT_EQ(r.out, "top=0 intact=Y heap=1 same=Y\r\n");
}

}  // namespace
