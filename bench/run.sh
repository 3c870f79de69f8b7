#!/bin/sh
# Builds the benchmarks (if needed) and runs them: the median of five repetitions of each case.
#   bench/run.sh [BUILD-DIR] [extra Google Benchmark options...]
# BUILD-DIR defaults to build/ beside this script's directory. Each benchmark boots a private
# session of its own (in /tmp) and stops it at the end.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$here" -B "$build" -G Ninja
fi
cmake --build "$build" --target bench_sendmessage bench_int2f bench_exchange

echo "cores: $(nproc)"
for b in bench_sendmessage bench_int2f bench_exchange; do
    echo
    echo "== $b"
    "$build/bin/$b" --benchmark_min_time=1 --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true "$@"
done
