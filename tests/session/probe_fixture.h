// Session tests driven through the test program `probe`: it opens a window titled with its
// name and writes what it sees to PROBE.INI as NAME.KEY=VALUE, which these helpers read back.
#pragma once

#include <string>

#include "fixture.h"

namespace testing_session {

class ProbeTest : public SessionTest {
  protected:
    void SetUp() override { startSession(); }

    // Starts `probe MODE NAME ARGS`, waits until the session is idle, and returns the handle
    // of its window (0 when it has none by then).
    uint16_t probe(const std::string &mode, const std::string &name, const std::string &args = "");
    // What probe NAME wrote for KEY; "" when it wrote nothing.
    std::string value(const std::string &name, const std::string &key);
    // The events that the probes of the test traced, in order, blank-separated.
    std::string trace() { return value("", "trace"); }
    // The task of a running program, by its instance handle.
    std::optional<wire::TaskSnap> task(uint16_t hInstance);

    static std::string hex(uint16_t v);
};

}  // namespace testing_session
