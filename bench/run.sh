#!/bin/sh
# Builds the benchmarks (if needed) and runs them: the median of five repetitions of each case,
# then the chaos soak.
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
cmake --build "$build" --target bench_sendmessage bench_int2f bench_exchange bench_render soak_chaos

# bench_exchange's own summary table is printed again at the very end.
exchange=$(mktemp)
trap 'rm -f "$exchange" "$exchange.rc"' EXIT

echo "cores: $(nproc)"
for b in bench_sendmessage bench_int2f bench_exchange bench_render; do
    echo
    echo "== $b"
    out=/dev/null
    [ "$b" = bench_exchange ] && out=$exchange
    # sh has no pipefail: the benchmark's own exit status comes through a file.
    { "$build/bin/$b" --benchmark_min_time=1 --benchmark_repetitions=5 \
          --benchmark_report_aggregates_only=true "$@"; echo $? > "$exchange.rc"; } | tee "$out"
    [ "$(cat "$exchange.rc")" = 0 ] || exit 1
done

# The chaos soak prints its own figures (exchanges served, lost, falsely reported; what the heap
# and the atom table hold); it fails when anything was falsely reported or left behind.
echo
echo "== soak_chaos"
"$build/bin/soak_chaos"

echo
echo "== exchange, on $(nproc) cores"
sed -n '/^exchange summary/,$p' "$exchange"
