// One INT 2Fh clipboard call from a DOS program, as RELAYCMD makes them: INT2FBENCH runs in a
// DOS box of a session in 386 enhanced mode (real clock) and times, with the host's clock, a
// loop of size calls (AX=1704h) or of whole open, empty, set and close cycles. One benchmark
// iteration is one call (or one cycle); one batch is one run of INT2FBENCH.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "bench_session.h"

namespace {

std::unique_ptr<bench::Session> session;

void RunBatches(benchmark::State &state, const char *what) {
    const benchmark::IterationCount batch = state.max_iterations;
    const std::string program = bench::bin("int2fbench");
    while (state.KeepRunningBatch(batch)) {
        bench::Spawned r;
        try {
            r = bench::spawnAndWait(program, {what, std::to_string(batch)}, {session->envEntry()},
                                    true);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        long count = 0;
        long long ns = 0;
        std::istringstream in(r.out);
        if (r.code != 0 || !(in >> count >> ns) || count != batch) {
            std::string why = "int2fbench " + std::string(what) + " exited with " +
                              std::to_string(r.code) + ": " + r.out;
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}

// AX=1704h, the size of CF_TEXT, with the clipboard open.
void BM_Int2fSize(benchmark::State &state) {
    RunBatches(state, "SIZE");
}
// AX=1701h, 1702h, 1703h (64 bytes of CF_TEXT), 1708h: what a request costs the DOS side.
void BM_Int2fCycle(benchmark::State &state) {
    RunBatches(state, "CYCLE");
}

BENCHMARK(BM_Int2fSize)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Int2fCycle)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        session = std::make_unique<bench::Session>();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_int2f: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session.reset();
    return 0;
}
