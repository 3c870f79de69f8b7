// The session's memory over a long run: RELAYCMD exchanges, one after the other, against a
// session with RELAYHUB, and the session's resident set (VmRSS) and its peak (VmHWM) from
// /proc before and after, with the size of its log files; RELAYHUB's the same (hub_...). The
// session should stay flat: its log goes to a file, its heap's freed pages go back to the system.
//
// VmHWM is the kernel's high-water mark, which it takes from its per-processor counts of a
// process's pages without adding in what each processor has not passed on yet (up to 31 pages
// each, more on machines with over 16 processors). A program the session starts shares the
// session's memory until its exec, and the exec counts the new program's argument pages against
// the session on one processor and takes them back on the one the exec moved it to; over many
// starts VmHWM so comes to stand up to those pages a processor above any resident size the
// session had. VmRSS is added up exactly on current kernels: rss_peak_sampled_kib (and
// hub_rss_peak_sampled_kib) is the largest VmRSS read every millisecond during the exchanges.
//
//   bench_memory --benchmark_filter=BM_SessionMemory/100000    (about four minutes)
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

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

// The largest VmRSS of each process, read every millisecond from its start to stop().
class RssSampler {
  public:
    explicit RssSampler(std::vector<pid_t> pids) : pids_(std::move(pids)), peak_(pids_.size()) {
        thread_ = std::thread([this] {
            while (!stop_) {
                for (size_t i = 0; i < pids_.size(); ++i)
                    peak_[i] = std::max(peak_[i], statusKiB(pids_[i], "VmRSS"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~RssSampler() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    double peak(size_t i) const { return peak_[i]; }  // after stop()

  private:
    std::vector<pid_t> pids_;
    std::vector<double> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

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
    RssSampler sampled({cred.pid, hub});
    for (auto _ : state) {
        try {
            for (size_t i = 0; i < exchanges; ++i) exchange();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    session.waitIdle();
    sampled.stop();
    state.counters["rss_before_kib"] = before;
    state.counters["rss_after_kib"] = statusKiB(cred.pid, "VmRSS");
    state.counters["rss_peak_kib"] = statusKiB(cred.pid, "VmHWM");
    state.counters["rss_peak_before_kib"] = peakBefore;
    state.counters["rss_peak_sampled_kib"] = sampled.peak(0);
    state.counters["hub_rss_before_kib"] = hubBefore;
    state.counters["hub_rss_after_kib"] = statusKiB(hub, "VmRSS");
    state.counters["hub_rss_peak_kib"] = statusKiB(hub, "VmHWM");
    state.counters["hub_rss_peak_sampled_kib"] = sampled.peak(1);
    state.counters["log_kib"] = fileKiB(session.dir() + "/log") + fileKiB(session.dir() + "/log.1");
    state.counters["exchanges"] = static_cast<double>(exchanges);
}

BENCHMARK(BM_SessionMemory)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
