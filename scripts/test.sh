#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, the build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRELAY_SANITIZE=ON >/dev/null
ninja -C build-asan
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

echo "== fuzzers =="
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELAY_FUZZ=ON \
    -DRELAY_TESTS=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
ninja -C build-fuzz profile_fuzz cmdtail_fuzz request_fuzz elf_fuzz
for f in profile_fuzz cmdtail_fuzz request_fuzz elf_fuzz; do
    mkdir -p "build-fuzz/corpus/$f"
    "build-fuzz/fuzz/$f" -max_total_time=20 -print_final_stats=0 "build-fuzz/corpus/$f" 2>&1 |
        tail -n 2
done
echo "all tests passed"
