// The round trip of a cross-task SendMessage: the task SENDBENCH sends WM_USER to the window of
// the task SENDTGT and waits for the answer, in a loop. Both run in a session of their own
// (real clock). The loop runs inside SENDBENCH, which times it with the host's clock and
// writes the figure to a file of the session directory; one benchmark iteration is one round
// trip, and one batch is one run of SENDBENCH.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench_session.h"

namespace {

std::unique_ptr<bench::Session> session;
uint16_t target = 0;

const char kTargetTitle[] = "SendMessage Target";

void BM_SendMessageRoundTrip(benchmark::State &state) {
    const std::string file = session->dir() + "/sendmessage.result";
    const benchmark::IterationCount batch = state.max_iterations;
    while (state.KeepRunningBatch(batch)) {
        std::filesystem::remove(file);
        try {
            session->run("sendbench " + std::to_string(target) + " " + std::to_string(batch) + " " +
                         file);
            session->waitIdle();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        long count = 0;
        long long ns = 0;
        std::ifstream in(file);
        if (!(in >> count >> ns) || count != batch) {
            std::string why = "sendbench left no result in " + file +
                              " (its messages are in programs.out of the session directory)";
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}
BENCHMARK(BM_SendMessageRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        session = std::make_unique<bench::Session>(std::vector<std::string>{"sendtgt"});
        session->waitIdle(kTargetTitle);
        target = session->windowHandle(kTargetTitle);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_sendmessage: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session.reset();
    return 0;
}
