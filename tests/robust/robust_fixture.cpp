/*
 * Measures what the session holds before and after a fault. SetUp runs one exchange, waits for
 * idle and records blocks, atoms and heap use; expectServingAndAccounted repeats those steps and
 * compares the result with that baseline. HeapClient says hello over the wire and maps the heap
 * from the descriptor that comes with the reply. The mount helpers put a tmpfs of limited size
 * over a directory, and need enterOwnMountNamespace to have succeeded first, or the mount lands in
 * the namespace the process shares with others.
 */
#include "robust_fixture.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace robust_test {

void RobustTest::SetUp() {
    startWithHub(options());
    // One exchange first, so that what a first exchange sets up for good is in the baseline.
    auto r = relaycmd({"true"});
    ASSERT_EQ(r.out, relay_test::kBanner);
    waitIdle();
    baseline_ = holdings();
}

RobustTest::Holdings RobustTest::holdings() {
    auto s = snapshot();
    Holdings h;
    char b[64];
    for (auto &blk : s.blocks) {
        // The handle is left out: size, owning task and place in the list are what has to match
        // the baseline.
        std::snprintf(b, sizeof b, "%u bytes of task %u", blk.size, blk.ownerTask);
        h.blocks.push_back(b);
    }
    for (auto &a : s.atoms) h.atoms.push_back(a.name + " x" + std::to_string(a.refs));
    h.heapUsed = s.heapUsed;
    return h;
}

void RobustTest::expectServingAndAccounted() {
    auto r = relaycmd({"true"});
    EXPECT_EQ(r.out, relay_test::kBanner);
    EXPECT_EQ(r.code, 0);
    waitIdle();
    Holdings now = holdings();
    EXPECT_EQ(now.blocks, baseline_.blocks);
    EXPECT_EQ(now.atoms, baseline_.atoms);
    EXPECT_EQ(now.heapUsed, baseline_.heapUsed);
}

wire::Hello dosHello(const std::string &module) {
    wire::Hello h;
    h.kind = wire::ClientKind::Dos;
    h.pid = static_cast<uint32_t>(getpid());
    h.module = module;
    return h;
}

HeapClient::HeapClient(const std::string &dir) {
    std::string error;
    EXPECT_TRUE(conn.connect(dir, &error)) << error;
    auto welcome = conn.call(dosHello("HEAPCLI"), &error);
    EXPECT_TRUE(welcome) << error;
    if (welcome) hello = *welcome;
    fd = conn.takeReceivedFd();
    EXPECT_GE(fd, 0) << "the reply to hello carried no heap";
    struct stat st {};
    // ASSERT_* cannot be used in a constructor, so a failure is recorded and base stays null;
    // header() and bytes() must not be called then.
    if (fd < 0 || fstat(fd, &st) < 0) return;
    size = static_cast<size_t>(st.st_size);
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    EXPECT_NE(p, MAP_FAILED) << std::strerror(errno);
    if (p != MAP_FAILED) base = static_cast<uint8_t *>(p);
}

HeapClient::~HeapClient() {
    if (base) munmap(base, size);
    if (fd >= 0) close(fd);
}

bool enterOwnMountNamespace(std::string *why) {
    static bool entered = false;
    // The new namespace starts as a copy whose mounts may still propagate to the old one;
    // MS_PRIVATE on the whole tree cuts that.
    if (!entered && (unshare(CLONE_NEWNS) != 0 ||
                     mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
        *why = std::string("no mount namespace of its own: ") + std::strerror(errno);
        return false;
    }
    entered = true;
    return true;
}

bool mountSmallFileSystem(const std::string &dir, size_t bytes, std::string *why) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        *why = "mount tmpfs " + options + " on " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void unmountSmallFileSystem(const std::string &dir) {
    // MNT_DETACH works even while files there are open. The rmdir has to follow it, since a mount
    // point cannot be removed.
    umount2(dir.c_str(), MNT_DETACH);
    rmdir(dir.c_str());
}

}  // namespace robust_test
