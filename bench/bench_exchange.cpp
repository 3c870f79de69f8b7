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
#include <set>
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

// The exchange. Each iteration also times, right after it and not in the iteration's time, one
// run of each thing it is compared with, so that the counters compare them under the same
// conditions (other work on the machine moves them all alike):
//   sh_us     sh -c 'true &'
//   alone_us  RELAYCMD on its own, true   the start of `true`
//   ratio     RELAYCMD true / sh -c 'true &'
//   share_us  RELAYCMD true minus RELAYCMD alone minus true: what the relay itself adds
void BM_RelaycmdTrue(benchmark::State &state) {
    double relay = 0, shell = 0, alone = 0, prog = 0;
    for (auto _ : state) {
        double s = 0, t = 0, a = 0, p = 0;
        if (!timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &s)) break;
        state.SetIterationTime(s);
        if (!timed(state, sh, {"-c", "true &"}, {}, 0, &t) ||
            !timed(state, relaycmd, {"true"}, {"WIN_SESSION"}, 1, &a) ||
            !timed(state, truePath, {}, {}, 0, &p))
            break;
        relay += s;
        shell += t;
        alone += a;
        prog += p;
    }
    if (shell > 0) {
        using benchmark::Counter;
        state.counters["sh_us"] = Counter(shell * 1e6, Counter::kAvgIterations);
        state.counters["alone_us"] = Counter(alone * 1e6, Counter::kAvgIterations);
        state.counters["true_us"] = Counter(prog * 1e6, Counter::kAvgIterations);
        state.counters["share_us"] = Counter((relay - alone - prog) * 1e6, Counter::kAvgIterations);
        state.counters["ratio"] = relay / shell;
    }
}

BENCHMARK(BM_ShTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_True)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdNoWindows)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The console report, keeping each case's time per iteration (in µs) and counters for the
// summary: the median of the repetitions when there are several, else the single run's.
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
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            times_[name] = r.GetAdjustedRealTime() *
                           benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                           benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (auto &[k, c] : r.counters) counters_[name + "." + k] = c.value;
        }
    }

    void PrintSummary() const {
        auto get = [](const std::map<std::string, double> &m, const std::string &n) {
            auto it = m.find(n);
            return it == m.end() ? -1.0 : it->second;
        };
        double relay = get(times_, "BM_RelaycmdTrue");
        if (relay < 0) return;
        auto side = [&](const char *k) {
            return get(counters_, std::string("BM_RelaycmdTrue.") + k);
        };
        std::printf("\n%-26s %9s %15s\n", "", "alone", "side by side");
        std::printf("%-26s %9s %12.1f us\n", "relaycmd true", "", relay);
        auto row = [&](const char *what, const char *bench, const char *counter) {
            std::printf("%-26s %9.1f %12.1f us\n", what, get(times_, bench), side(counter));
        };
        row("sh -c 'true &'", "BM_ShTrue", "sh_us");
        row("relaycmd, no Windows", "BM_RelaycmdNoWindows", "alone_us");
        row("true", "BM_True", "true_us");
        std::printf("ratio relaycmd true / sh -c 'true &': %.2f\n", side("ratio"));
        std::printf("relay's own share (relaycmd true - relaycmd alone - true): %.1f us\n",
                    side("share_us"));
    }

  private:
    std::map<std::string, double> times_, counters_;
    std::set<std::string> medians_;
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
