#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, the build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzzer. Every stage runs even when one
# before it failed (the tests of a build that failed are skipped). The output ends with a
# summary (each stage, its result and time; then each test that did not run, and why) and a line
# "N passed, N failed" that counts the tests of both builds, each fuzzer as one, and each failed
# build as one failure, followed by ", N skipped" when some tests were skipped (GTEST_SKIP) or
# disabled: those count neither as passed nor as failed. The exit code is non-zero when anything
# failed.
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
skips=()
passed=0
failed=0
not_run=0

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

# Why ctest's test NAME did not run, from the log of its last run in DIR: the message of
# GTEST_SKIP (the lines between "FILE:LINE: Skipped" and "[  SKIPPED ]"), else KIND.
skip_reason() {
    local dir=$1 name=$2 kind=$3 why
    why=$(awk -v name="$name" '
        $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); mine = ($0 == name); next }
        !mine { next }
        /^\[  SKIPPED \] / { exit }
        on { printf "%s%s", sep, $0; sep = " " ; next }
        /: Skipped$/ { on = 1 }
    ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null)
    echo "${why:-${kind,,}}"
}

# tests NAME DIR TIMEOUT
tests() {
    local name=$1 dir=$2 timeout=$3 start=$SECONDS log="$logs/$1.log" result=ok
    echo "== $name =="
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout "$timeout" 2>&1 |
        ctest_lines | tee "$log" || result=FAILED
    local counts total=0 bad=0 counted=0 none=0 line test kind
    counts=$(sed -n -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log")
    if [ -n "$counts" ]; then
        read -r bad total <<<"$counts"
    elif [ "$result" = FAILED ]; then
        bad=1  # ctest itself failed before it counted
    fi
    # "The following tests did not run:" lists them as "  N - NAME (Skipped)" or "(Disabled)".
    # ctest counts a skipped test among those that passed, and a disabled one not at all.
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]*[0-9]+\ -\ (.*)\ \((Skipped|Disabled)\)$ ]] || continue
        test=${BASH_REMATCH[1]} kind=${BASH_REMATCH[2]}
        [ "$kind" = Skipped ] && counted=$((counted + 1))
        none=$((none + 1))
        skips+=("$(printf '%-16s %s: %s' "$name" "$test" "$(skip_reason "$dir" "$test" "$kind")")")
    done < <(sed -n '/^The following tests did not run:/,/^$/p' "$log")
    passed=$((passed + total - bad - counted))
    failed=$((failed + bad))
    not_run=$((not_run + none))
    local detail="$((total - bad - counted)) passed, $bad failed"
    ((none)) && detail+=", $none skipped"
    record "$name" "$result" $((SECONDS - start)) "$detail"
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
        # The inputs kept in fuzz/seeds/NAME (faults found before) are run first, every time.
        seeds=()
        [ -d "fuzz/seeds/$f" ] && seeds=("fuzz/seeds/$f")
        # Any sanitizer report ends the run as a crash (the build does not recover from one
        # either). libFuzzer's last lines say how it ended; each line names its fuzzer.
        if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
            "build-fuzz/fuzz/$f" -max_total_time=20 -print_final_stats=0 \
            "build-fuzz/corpus/$f" "${seeds[@]}" >"$logs/$f.log" 2>&1; then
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
if ((${#skips[@]})); then
    echo "not run:"
    printf '  %s\n' "${skips[@]}"
fi
if ((not_run)); then
    echo "$passed passed, $failed failed, $not_run skipped"
else
    echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
