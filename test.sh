#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
jobs=$(nproc)
for variant in release asan; do
    dir=build-test-$variant
    options=(-DCMAKE_BUILD_TYPE=Release)
    [ "$variant" = asan ] && options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON)
    echo "=== $variant build"
    cmake -S . -B "$dir" "${options[@]}" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "=== $variant tests"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
done
