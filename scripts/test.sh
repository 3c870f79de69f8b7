#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, the build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzzer. Every stage runs even when one
# before it failed (the tests of a build that failed are skipped). The output ends with a
# summary (each stage, its result and time) and a line "N passed, N failed" that counts the
# tests of both builds, each fuzzer as one, and each failed build as one failure; the exit code
# is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || { echo "test.sh: installing the packages failed" >&2; exit 1; }
jobs=$(nproc)
# Every fuzzer of fuzz/: NAME_fuzz.cpp builds NAME_fuzz.
fuzzers=()
for f in fuzz/*_fuzz.cpp; do fuzzers+=("$(basename "$f" .cpp)"); done

logs=$(mktemp -d "${TMPDIR:-/tmp}/relayhub-test.XXXXXX") || exit 1
trap 'rm -rf "$logs"' EXIT

summary=()
passed=0
failed=0

duration() {
    local s=$1
    if ((s >= 60)); then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}
# record STAGE RESULT SECONDS [DETAIL]
record() {
    local line
    line=$(printf '%-24s %-8s %7s  %s' "$1" "$2" "$(duration "$3")" "${4:-}")
    summary+=("${line%"${line##*[! ]}"}")
}

# Only the build's warnings and errors, without a line per step.
ninja_quiet=()
case "$(ninja --help 2>&1)" in *--quiet*) ninja_quiet=(--quiet) ;; esac

# build NAME DIR CMAKE-OPTIONS... [-- TARGETS...]: true when the build succeeded.
build() {
    local name=$1 dir=$2 start=$SECONDS
    shift 2
    local options=() targets=()
    while (($#)) && [ "$1" != -- ]; do options+=("$1"); shift; done
    (($#)) && shift && targets=("$@")
    echo "== $name =="
    if cmake -S . -B "$dir" -G Ninja "${options[@]}" >"$logs/cmake.log" 2>&1 &&
        ninja -C "$dir" "${ninja_quiet[@]}" "${targets[@]}"; then
        record "$name" ok $((SECONDS - start))
        return 0
    fi
    [ -s "$logs/cmake.log" ] && grep -q 'CMake Error' "$logs/cmake.log" && cat "$logs/cmake.log"
    record "$name" FAILED $((SECONDS - start))
    failed=$((failed + 1))
    return 1
}

# ctest's lines without their padding of dots and without the lines that announce a start.
ctest_lines() { sed -u -E -e '/^ +Start +[0-9]+: /d' -e 's/ \.{3,} +/  /'; }

# tests NAME DIR TIMEOUT
tests() {
    local name=$1 dir=$2 timeout=$3 start=$SECONDS log="$logs/$1.log" result=ok
    echo "== $name =="
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout "$timeout" 2>&1 |
        ctest_lines | tee "$log" || result=FAILED
    local counts total=0 bad=0
    counts=$(sed -n -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log")
    if [ -n "$counts" ]; then
        read -r bad total <<<"$counts"
    elif [ "$result" = FAILED ]; then
        bad=1  # ctest itself failed before it counted
    fi
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    record "$name" "$result" $((SECONDS - start)) "$((total - bad)) passed, $bad failed"
}

skipped() { record "$1" skipped 0 "(the build failed)"; }

if build "build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
    tests "tests" build 300
else
    skipped "tests"
fi

if build "sanitizer build" build-asan -DCMAKE_BUILD_TYPE=Debug -DRELAY_SANITIZE=ON; then
    tests "sanitizer tests" build-asan 600
else
    skipped "sanitizer tests"
fi

if build "fuzzer build" build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELAY_FUZZ=ON \
    -DRELAY_TESTS=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -- "${fuzzers[@]}"; then
    echo "== fuzzers =="
    for f in "${fuzzers[@]}"; do
        start=$SECONDS
        mkdir -p "build-fuzz/corpus/$f"
        # libFuzzer's last lines say how it ended; each line names its fuzzer.
        if "build-fuzz/fuzz/$f" -max_total_time=20 -print_final_stats=0 "build-fuzz/corpus/$f" \
            >"$logs/$f.log" 2>&1; then
            result=ok
            passed=$((passed + 1))
        else
            result=FAILED
            failed=$((failed + 1))
        fi
        if [ "$result" = ok ]; then
            grep -E '^Done [0-9]+ runs' "$logs/$f.log" | sed "s/^/[$f] /"
        else
            tail -n 40 "$logs/$f.log" | sed "s/^/[$f] /"
        fi
        record "fuzzer $f" "$result" $((SECONDS - start))
    done
else
    for f in "${fuzzers[@]}"; do skipped "fuzzer $f"; done
fi

echo "== summary =="
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
