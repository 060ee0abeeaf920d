#!/usr/bin/env bash
# Runs the fuzz targets for a long time, all at once, each on its own core:
#   fuzz/run-long.sh [SECONDS] [TARGET...]
# SECONDS is each target's time (3600 by default); the targets are music_loader,
# blaster_settings, module_reader and headless_script (all by default). The corpora grow in
# build-fuzz/fuzz/long/TARGET and are kept from one run to the next; an input that breaks a
# promise is written there as crash-*, leak-* or timeout-*, and the run's status is not 0.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(music_loader blaster_settings module_reader headless_script)

tools/setup.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZORV_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

fuzz=build-fuzz/fuzz
pids=()
for target in "${targets[@]}"; do
    long=$fuzz/long/$target
    mkdir -p "$long/corpus"
    echo "fuzzing $target for $seconds s; log in $long/log"
    "$fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=131072 -timeout=25 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$long/" \
        "$long/corpus" "$fuzz/seeds/$target" >"$long/log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$fuzz/long/${targets[$i]}/log" |
               grep -o '[0-9]*$' || echo "?")
        echo "${targets[$i]}: $runs inputs, no fault"
    else
        echo "${targets[$i]}: a fault; see $fuzz/long/${targets[$i]}/log" >&2
        status=1
    fi
done
exit $status
