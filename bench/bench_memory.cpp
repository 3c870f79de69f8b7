// The session's memory over a long run: RELAYCMD exchanges, one after the other, against a
// session with RELAYHUB, and the session's resident set (VmRSS) and its peak (VmHWM) from
// /proc before and after, with the size of its log files; RELAYHUB's the same (hub_...). The session should stay flat: its
// log goes to a file, its heap's freed pages go back to the system.
//
//   bench_memory --benchmark_filter=BM_SessionMemory/100000    (about four minutes)
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench_session.h"

namespace {

const char kBanner[] = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";

// A /proc/PID/status field in KiB.
double statusKiB(pid_t pid, const std::string &field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    return -1;
}

double fileKiB(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024 : 0;
}

void BM_SessionMemory(benchmark::State &state) {
    const auto exchanges = static_cast<size_t>(state.range(0));
    bench::Session session({"relayhub"});
    session.waitIdle("RelayHub");
    wire::Connection ctl;
    std::string error;
    if (!ctl.connect(session.dir(), &error) || !ctl.call(wire::Hello{}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    getsockopt(ctl.fd(), SOL_SOCKET, SO_PEERCRED, &cred, &len);
    const std::string relaycmd = bench::bin("relaycmd");
    auto exchange = [&] {
        auto r = bench::spawnAndWait(relaycmd, {"true"}, {session.envEntry()}, true);
        if (r.code != 0 || r.out != kBanner) throw std::runtime_error("an exchange failed: " + r.out);
    };
    // The first exchanges set up what stays (RELAYHUB's conversation with the viewer chain).
    for (int i = 0; i < 10; ++i) exchange();
    pid_t hub = 0;
    for (auto &t : session.snapshot().tasks)
        if (t.module == "RELAYHUB") hub = static_cast<pid_t>(t.pid);
    double before = statusKiB(cred.pid, "VmRSS"), hubBefore = statusKiB(hub, "VmRSS");
    double peakBefore = statusKiB(cred.pid, "VmHWM");
    for (auto _ : state) {
        try {
            for (size_t i = 0; i < exchanges; ++i) exchange();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    session.waitIdle();
    state.counters["rss_before_kib"] = before;
    state.counters["rss_after_kib"] = statusKiB(cred.pid, "VmRSS");
    state.counters["rss_peak_kib"] = statusKiB(cred.pid, "VmHWM");
    state.counters["rss_peak_before_kib"] = peakBefore;
    state.counters["hub_rss_before_kib"] = hubBefore;
    state.counters["hub_rss_after_kib"] = statusKiB(hub, "VmRSS");
    state.counters["hub_rss_peak_kib"] = statusKiB(hub, "VmHWM");
    state.counters["log_kib"] = fileKiB(session.dir() + "/log") + fileKiB(session.dir() + "/log.1");
    state.counters["exchanges"] = static_cast<double>(exchanges);
}

BENCHMARK(BM_SessionMemory)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
