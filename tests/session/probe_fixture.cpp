/*
 * Starts probe programs, waits for the session to go idle and looks up their results in PROBE.INI,
 * which is read afresh on every lookup.
 */
#include "probe_fixture.h"

#include <cstdio>

#include "profile.h"

namespace testing_session {

uint16_t ProbeTest::probe(const std::string &mode, const std::string &name,
                          const std::string &args) {
    uint16_t h = run("probe " + mode + " " + name + (args.empty() ? "" : " " + args));
    EXPECT_GE(h, 32) << "WinExec of probe " << mode << " " << name;
    waitIdle();
    auto w = window(name);
    return w ? w->hwnd : 0;
}

std::string ProbeTest::value(const std::string &name, const std::string &key) {
    // An empty name looks up the bare key, as trace() does; "A" and "sent" become "A.sent".
    auto v = profile::File::parse(readFile("PROBE.INI"))
                 .get("probe", name.empty() ? key : name + "." + key);
    return v ? *v : "";
}

std::optional<wire::TaskSnap> ProbeTest::task(uint16_t hInstance) {
    for (auto &t : snapshot().tasks)
        if (t.hInstance == hInstance) return t;
    return std::nullopt;
}

std::string ProbeTest::hex(uint16_t v) {
    char b[8];
    // Six characters and the terminator fit the buffer: 26 gives "0x001A".
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

}  // namespace testing_session
