#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the real-time run under ThreadSanitizer,
# then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
jobs=$(nproc)
for variant in release asan; do
    dir=build-test-$variant
    options=(-DCMAKE_BUILD_TYPE=Release)
    [ "$variant" = asan ] && options=(-DCMAKE_BUILD_TYPE=Release -DZORV_SANITIZE=ON -DZORV_BENCH=OFF)
    echo "=== $variant build"
    cmake -S . -B "$dir" "${options[@]}" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "=== $variant tests"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
done
# The real-time runs (program thread, timer thread, audio and presentation; then the window
# with SDL's threads) under ThreadSanitizer, which stops them at the first data race.
echo "=== tsan build and the real-time runs"
cmake -S . -B build-test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TSAN=ON >/dev/null
cmake --build build-test-tsan -j"$jobs" --target test_tsan test_faults_window
ctest --test-dir build-test-tsan --output-on-failure -R '^(RealTimeRunTest[.]|faults[.]window_ends$)' \
    --timeout 600
echo "=== fuzz build (clang, libFuzzer)"
cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZORV_FUZZ=ON >/dev/null
cmake --build build-test-fuzz -j"$jobs" --target fuzzers
echo "=== fuzz runs"
ctest --test-dir build-test-fuzz -L fuzz --output-on-failure -j"$jobs" --timeout 600
