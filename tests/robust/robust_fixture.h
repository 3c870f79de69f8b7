// A session with RELAYHUB in it, and what every fault test checks at its end: RELAYCMD is still
// served, and the session holds the same blocks and atoms as before the fault.
#pragma once

#include <string>
#include <vector>

#include "heap_layout.h"
#include "relay_fixture.h"

namespace robust_test {

class RobustTest : public relay_test::RelayTest {
  protected:
    void SetUp() override;
    // How the session starts (RELAYHUB is added).
    virtual StartOptions options() { return {}; }
    // What the session holds now: the heap's blocks and the atom table.
    struct Holdings {
        std::vector<std::string> blocks, atoms;
        uint32_t heapUsed = 0;
        bool operator==(const Holdings &) const = default;
    };
    Holdings holdings();
    // A RELAYCMD exchange works, and afterwards the session holds what it held after SetUp.
    void expectServingAndAccounted();

    Holdings baseline_;
};

// The hello a DOS machine of this process says, as the module named.
wire::Hello dosHello(const std::string &module);

// A client of the session as a DOS machine joins it, speaking the wire directly, with the global
// heap mapped as every task maps it.
class HeapClient {
  public:
    explicit HeapClient(const std::string &dir);
    ~HeapClient();
    HeapClient(const HeapClient &) = delete;
    HeapClient &operator=(const HeapClient &) = delete;

    wire::Connection conn;
    wire::Hello::Reply hello;  // the session's answer: the task id, the machine's window
    int fd = -1;  // the heap's memory, as the session handed it over
    uint8_t *base = nullptr;
    size_t size = 0;
    heap::Header &header() { return *reinterpret_cast<heap::Header *>(base); }
    // The bytes of a block, by the tasks' copy of the block table.
    uint8_t *bytes(uint16_t h) {
        return base + heap::dataOffset() + header().blocks[heap::indexOf(h)].offset;
    }
};

// Gives this test process a mount namespace of its own, so that what it mounts nobody else sees
// and goes with the process. False, with the reason, where that is not allowed.
bool enterOwnMountNamespace(std::string *why);
// Mounts a tmpfs of `bytes` on dir (in that namespace).
bool mountSmallFileSystem(const std::string &dir, size_t bytes, std::string *why);
// Undoes it before the directory is removed.
void unmountSmallFileSystem(const std::string &dir);

}  // namespace robust_test
