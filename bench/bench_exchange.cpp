// One whole exchange as a user waits for it: the wall time of a RELAYCMD run that has RELAYHUB
// start a trivial host program (RELAYCMD true), from the start of the process to its reap. The
// same run measures, side by side, what the exchange is compared with: the shell starting the
// same program in the background (sh -c 'true &'), and the two process starts that are its
// floor: RELAYCMD on its own (no Windows: it ends after its first call) and `true` itself.
//
// For people: `hyperfine "WIN_SESSION=DIR relaycmd true" "sh -c 'true &'"` gives the same
// comparison from a shell, once a session with RELAYHUB runs in DIR.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

#include "bench_session.h"

namespace {

std::unique_ptr<bench::Session> session;
std::string relaycmd, sh, truePath;

const char kBanner[] = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";

// The first directory of PATH that holds an executable of this name.
std::string findInPath(const std::string &name) {
    const char *p = std::getenv("PATH");
    std::string rest = p ? p : "/usr/bin:/bin";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        std::string path = (dir.empty() ? "." : dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    throw std::runtime_error("no " + name + " in PATH");
}

// Runs the program to its end; false (with the benchmark stopped) when it failed.
bool timed(benchmark::State &state, const std::string &path, const std::vector<std::string> &args,
           const std::vector<std::string> &env, int wantCode, double *seconds) {
    bench::Spawned r;
    try {
        r = bench::spawnAndWait(path, args, env);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
    if (r.code != wantCode) {
        std::string why =
            path + " exited with " + std::to_string(r.code) + ", not " + std::to_string(wantCode);
        state.SkipWithError(why.c_str());
        return false;
    }
    *seconds = std::chrono::duration<double>(r.wall).count();
    return true;
}

void BM_ShTrue(benchmark::State &state) {
    for (auto _ : state) {
        double s = 0;
        if (!timed(state, sh, {"-c", "true &"}, {}, 0, &s)) break;
        state.SetIterationTime(s);
    }
}

// The program the exchange starts, started and reaped directly.
void BM_True(benchmark::State &state) {
    for (auto _ : state) {
        double s = 0;
        if (!timed(state, truePath, {}, {}, 0, &s)) break;
        state.SetIterationTime(s);
    }
}

// RELAYCMD's own start and end: with no session it ends after its first INT 2Fh call.
void BM_RelaycmdNoWindows(benchmark::State &state) {
    for (auto _ : state) {
        double s = 0;
        if (!timed(state, relaycmd, {"true"}, {"WIN_SESSION"}, 1, &s)) break;
        state.SetIterationTime(s);
    }
}

// The exchange. Each iteration also times one sh -c 'true &' right after it (not counted in
// the iteration's time), so that the ratio compares the two under the same conditions.
void BM_RelaycmdTrue(benchmark::State &state) {
    double shSeconds = 0, relaySeconds = 0;
    for (auto _ : state) {
        double s = 0, t = 0;
        if (!timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &s)) break;
        state.SetIterationTime(s);
        relaySeconds += s;
        state.PauseTiming();
        bool ok = timed(state, sh, {"-c", "true &"}, {}, 0, &t);
        state.ResumeTiming();
        if (!ok) break;
        shSeconds += t;
    }
    if (shSeconds > 0) {
        state.counters["sh_us"] =
            benchmark::Counter(shSeconds * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = relaySeconds / shSeconds;
    }
}

BENCHMARK(BM_ShTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_True)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdNoWindows)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The console report, keeping each case's time per iteration (in µs) for the summary: the
// median of the repetitions when there are several, else the single run's.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto &r : runs) {
            if (r.error_occurred) continue;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string &name = r.run_name.function_name;
            if (median || !medians_.count(name)) {
                double us = r.GetAdjustedRealTime() *
                            benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                            benchmark::GetTimeUnitMultiplier(r.time_unit);
                times_[name] = us;
                if (median) {
                    medians_[name] = true;
                    if (auto c = r.counters.find("ratio"); c != r.counters.end())
                        ratio_ = c->second;
                } else if (auto c = r.counters.find("ratio"); c != r.counters.end()) {
                    ratio_ = c->second;
                }
            }
        }
    }

    void PrintSummary() const {
        auto get = [&](const char *n) {
            auto it = times_.find(n);
            return it == times_.end() ? -1.0 : it->second;
        };
        double relay = get("BM_RelaycmdTrue"), shell = get("BM_ShTrue"),
               alone = get("BM_RelaycmdNoWindows"), prog = get("BM_True");
        if (relay < 0) return;
        std::printf("\nrelaycmd true:            %8.1f us\n", relay);
        if (shell > 0)
            std::printf(
                "sh -c 'true &':           %8.1f us   (ratio relaycmd / sh: %.2f; "
                "measured side by side: %.2f)\n",
                shell, relay / shell, ratio_);
        if (alone > 0 && prog > 0)
            std::printf(
                "relay's own share:        %8.1f us   (relaycmd true - relaycmd alone "
                "%.1f us - true %.1f us)\n",
                relay - alone - prog, alone, prog);
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
    double ratio_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        relaycmd = bench::bin("relaycmd");
        sh = findInPath("sh");
        truePath = findInPath("true");
        session = std::make_unique<bench::Session>(std::vector<std::string>{"relayhub"});
        session->waitIdle("RelayHub");
        // One exchange, read back: RELAYHUB answered OK (RELAYCMD printed nothing of its own).
        auto r = bench::spawnAndWait(relaycmd, {"true"}, {session->envEntry()}, true);
        session->waitIdle();
        if (r.code != 0 || r.out != kBanner)
            throw std::runtime_error("relaycmd true in " + session->dir() + " exited with " +
                                     std::to_string(r.code) + " and printed: " + r.out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_exchange: %s\n", e.what());
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    session.reset();
    return 0;
}
