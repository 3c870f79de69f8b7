// A session with RELAYHUB in it, and what every fault test checks at its end: RELAYCMD is still
// served, and the session holds the same blocks and atoms as before the fault.
#pragma once

#include <string>
#include <vector>

#include "relay_fixture.h"

namespace robust_test {

class RobustTest : public relay_test::RelayTest {
  protected:
    void SetUp() override;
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

}  // namespace robust_test
