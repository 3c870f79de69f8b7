// One whole exchange as a user waits for it: the wall time of a RELAYCMD run that has RELAYHUB
// start a trivial host program (RELAYCMD true), from the start of the process to its reap. The
// same run measures, side by side, what the exchange is compared with: the shell starting the
// same program in the background (sh -c 'true &'), and the two process starts that are its
// floor: RELAYCMD on its own (no Windows: it ends after its first call), `true` itself and a
// static no-op program. Then the exchange under load: 16 clients at once, and with four
// clipboard viewers in the chain (two before RELAYHUB, two after it), and with the Clipboard
// Viewer before RELAYHUB, each in a session of its own.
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
#include <thread>

#include "bench_session.h"

namespace {

std::unique_ptr<bench::Session> session, chain, viewed;
std::string relaycmd, sh, truePath, noop;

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

// Waits until what the last run set going in the session is over: the program it started has
// ended and the session is idle again, so that the next run is timed on a quiet machine (an
// exchange's program may still be starting when its RELAYCMD ends, as the shell's may). False,
// with the benchmark stopped, when that does not happen.
bool settled(benchmark::State &state, bench::Session &s) {
    try {
        s.waitQuiet();
        return true;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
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

// A static program that does nothing: one process start and end.
void BM_Noop(benchmark::State &state) {
    for (auto _ : state) {
        double s = 0;
        if (!timed(state, noop, {}, {}, 0, &s)) break;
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
//   alone_us  RELAYCMD on its own, true_us  the start of `true`, noop_us  the static no-op
//   ratio     RELAYCMD true / sh -c 'true &'
//   share_us  RELAYCMD true minus RELAYCMD alone minus true: what the relay itself adds
void BM_RelaycmdTrue(benchmark::State &state) {
    double relay = 0, shell = 0, alone = 0, prog = 0, nothing = 0;
    for (auto _ : state) {
        double s = 0, t = 0, a = 0, p = 0, n = 0;
        if (!timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &s)) break;
        state.SetIterationTime(s);
        if (!settled(state, *session) || !timed(state, sh, {"-c", "true &"}, {}, 0, &t) ||
            !timed(state, relaycmd, {"true"}, {"WIN_SESSION"}, 1, &a) ||
            !timed(state, truePath, {}, {}, 0, &p) || !timed(state, noop, {}, {}, 0, &n))
            break;
        relay += s;
        shell += t;
        alone += a;
        prog += p;
        nothing += n;
    }
    if (shell > 0) {
        using benchmark::Counter;
        state.counters["sh_us"] = Counter(shell * 1e6, Counter::kAvgIterations);
        state.counters["alone_us"] = Counter(alone * 1e6, Counter::kAvgIterations);
        state.counters["true_us"] = Counter(prog * 1e6, Counter::kAvgIterations);
        state.counters["noop_us"] = Counter(nothing * 1e6, Counter::kAvgIterations);
        state.counters["share_us"] = Counter((relay - alone - prog) * 1e6, Counter::kAvgIterations);
        state.counters["ratio"] = relay / shell;
    }
}

// 16 RELAYCMD true at once against one RELAYHUB. The iteration's time is the whole batch's;
//   per_exchange_us  the batch / 16 (what the session serves)
//   latency_us       the mean wall time of one client's exchange in the batch
//   single_us        one exchange alone, timed right after the batch
//   vs_single        latency_us / single_us
// Every exchange must succeed: one that fails stops the benchmark with the count.
void BM_Relaycmd16AtOnce(benchmark::State &state) {
    constexpr int kClients = 16;
    double batch = 0, latency = 0, single = 0;
    for (auto _ : state) {
        if (!settled(state, *session)) break;
        std::vector<bench::Spawned> runs(kClients);
        std::vector<std::string> errors(kClients);
        std::vector<std::thread> clients;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                try {
                    runs[i] = bench::spawnAndWait(relaycmd, {"true"}, {session->envEntry()});
                } catch (const std::exception &e) {
                    errors[i] = e.what();
                }
            });
        for (auto &c : clients) c.join();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        int failed = 0;
        std::string first;
        for (int i = 0; i < kClients; ++i) {
            if (errors[i].empty() && runs[i].code == 0) {
                latency += std::chrono::duration<double>(runs[i].wall).count();
                continue;
            }
            if (failed++ == 0)
                first = errors[i].empty() ? "exit code " + std::to_string(runs[i].code) : errors[i];
        }
        if (failed) {
            std::string why = std::to_string(failed) + " of " + std::to_string(kClients) +
                              " exchanges failed, the first with " + first;
            state.SkipWithError(why.c_str());
            break;
        }
        double s = 0;
        if (!settled(state, *session) ||
            !timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &s))
            break;
        batch += wall;
        single += s;
    }
    if (single > 0) {
        using benchmark::Counter;
        state.counters["per_exchange_us"] =
            Counter(batch * 1e6 / kClients, Counter::kAvgIterations);
        state.counters["latency_us"] = Counter(latency * 1e6 / kClients, Counter::kAvgIterations);
        state.counters["single_us"] = Counter(single * 1e6, Counter::kAvgIterations);
        state.counters["vs_single"] = latency / kClients / single;
    }
}

// The exchange with four viewers in the chain (their own session), and beside it, untimed, one
// in the session without viewers:
//   plain_us       the exchange without viewers
//   per_viewer_us  (with viewers - without) / 4
//   ratio          with viewers / sh -c 'true &'
void BM_RelaycmdTrueFourViewers(benchmark::State &state) {
    double viewed = 0, plain = 0, shell = 0;
    for (auto _ : state) {
        double v = 0, p = 0, t = 0;
        if (!timed(state, relaycmd, {"true"}, {chain->envEntry()}, 0, &v)) break;
        state.SetIterationTime(v);
        if (!settled(state, *chain) ||
            !timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &p) ||
            !settled(state, *session) || !timed(state, sh, {"-c", "true &"}, {}, 0, &t))
            break;
        viewed += v;
        plain += p;
        shell += t;
    }
    if (shell > 0) {
        using benchmark::Counter;
        state.counters["plain_us"] = Counter(plain * 1e6, Counter::kAvgIterations);
        state.counters["per_viewer_us"] = Counter((viewed - plain) * 1e6 / 4, Counter::kAvgIterations);
        state.counters["ratio"] = viewed / shell;
    }
}

// The exchange with the Clipboard Viewer first in the chain, before RELAYHUB (its own session),
// and beside it, untimed, the same in the session without viewers:
//   plain_us       the exchange without viewers
//   viewer_us      what the Clipboard Viewer adds
void BM_RelaycmdTrueClipboardViewer(benchmark::State &state) {
    double with = 0, plain = 0;
    for (auto _ : state) {
        double v = 0, p = 0;
        if (!timed(state, relaycmd, {"true"}, {viewed->envEntry()}, 0, &v)) break;
        state.SetIterationTime(v);
        if (!settled(state, *viewed) ||
            !timed(state, relaycmd, {"true"}, {session->envEntry()}, 0, &p) ||
            !settled(state, *session))
            break;
        with += v;
        plain += p;
    }
    if (plain > 0) {
        using benchmark::Counter;
        state.counters["plain_us"] = Counter(plain * 1e6, Counter::kAvgIterations);
        state.counters["viewer_us"] = Counter((with - plain) * 1e6, Counter::kAvgIterations);
    }
}

BENCHMARK(BM_ShTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_True)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdNoWindows)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Noop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdTrue)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Relaycmd16AtOnce)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdTrueFourViewers)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaycmdTrueClipboardViewer)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

    // The table at the end: every figure side by side in one run (the median's counters).
    void PrintSummary() const {
        auto get = [](const std::map<std::string, double> &m, const std::string &n) {
            auto it = m.find(n);
            return it == m.end() ? -1.0 : it->second;
        };
        double relay = get(times_, "BM_RelaycmdTrue");
        if (relay < 0) return;
        auto of = [&](const char *bench, const char *k) {
            return get(counters_, std::string(bench) + "." + k);
        };
        auto side = [&](const char *k) { return of("BM_RelaycmdTrue", k); };
        std::printf("\nexchange summary (us; side by side: timed in the same iterations)\n");
        std::printf("%-34s %9s %13s\n", "", "alone", "side by side");
        std::printf("%-34s %9s %13.1f\n", "relaycmd true", "", relay);
        auto row = [&](const char *what, const char *bench, const char *counter) {
            std::printf("%-34s %9.1f %13.1f\n", what, get(times_, bench), side(counter));
        };
        row("sh -c 'true &'", "BM_ShTrue", "sh_us");
        row("static no-op", "BM_Noop", "noop_us");
        row("true", "BM_True", "true_us");
        row("relaycmd, no Windows", "BM_RelaycmdNoWindows", "alone_us");
        std::printf("%-34s %23.2f\n", "ratio relaycmd true / sh", side("ratio"));
        std::printf("%-34s %23.1f\n", "relay's own share", side("share_us"));
        if (get(times_, "BM_Relaycmd16AtOnce") >= 0) {
            const char *b = "BM_Relaycmd16AtOnce";
            std::printf("%-34s %23.1f\n", "16 at once: batch / 16", of(b, "per_exchange_us"));
            std::printf("%-34s %23.1f\n", "16 at once: one client's exchange", of(b, "latency_us"));
            std::printf("%-34s %23.2f\n", "16 at once: that / one alone", of(b, "vs_single"));
        }
        if (get(times_, "BM_RelaycmdTrueFourViewers") >= 0) {
            const char *b = "BM_RelaycmdTrueFourViewers";
            std::printf("%-34s %23.1f\n", "4 viewers: relaycmd true",
                        get(times_, "BM_RelaycmdTrueFourViewers"));
            std::printf("%-34s %23.1f\n", "4 viewers: each viewer adds", of(b, "per_viewer_us"));
            std::printf("%-34s %23.2f\n", "4 viewers: ratio to sh", of(b, "ratio"));
        }
        if (get(times_, "BM_RelaycmdTrueClipboardViewer") >= 0) {
            const char *b = "BM_RelaycmdTrueClipboardViewer";
            std::printf("%-34s %23.1f\n", "Clipboard Viewer: relaycmd true",
                        get(times_, "BM_RelaycmdTrueClipboardViewer"));
            std::printf("%-34s %23.1f\n", "Clipboard Viewer: it adds", of(b, "viewer_us"));
        }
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
        noop = bench::bin("noop");
        session = std::make_unique<bench::Session>(std::vector<std::string>{"relayhub"});
        session->waitIdle("RelayHub");
        // One exchange, read back: RELAYHUB answered OK (RELAYCMD printed nothing of its own).
        auto r = bench::spawnAndWait(relaycmd, {"true"}, {session->envEntry()}, true);
        session->waitIdle();
        if (r.code != 0 || r.out != kBanner)
            throw std::runtime_error("relaycmd true in " + session->dir() + " exited with " +
                                     std::to_string(r.code) + " and printed: " + r.out);
        // The chain: two viewers, RELAYHUB, two more (the last to join is the first notified).
        chain = std::make_unique<bench::Session>();
        for (const char *v : {"V1", "V2", "relayhub", "V3", "V4"}) {
            bool hub = std::string(v) == "relayhub";
            chain->run(hub ? std::string(v) : std::string("cbtest ") + v + " view");
            chain->waitIdle(hub ? "RelayHub" : "");
        }
        if (chain->snapshot().tasks.size() != 5)
            throw std::runtime_error("the chain's session in " + chain->dir() +
                                     " does not run four viewers and RELAYHUB");
        // RELAYHUB, then the Clipboard Viewer, which is then the first notified.
        viewed = std::make_unique<bench::Session>(std::vector<std::string>{"relayhub"});
        viewed->waitIdle("RelayHub");
        viewed->run("clipbrd");
        viewed->waitIdle("Clipboard");
        if (viewed->snapshot().tasks.size() != 2)
            throw std::runtime_error("the session in " + viewed->dir() +
                                     " does not run RELAYHUB and the Clipboard Viewer");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_exchange: %s\n", e.what());
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    viewed.reset();
    chain.reset();
    session.reset();
    return 0;
}
