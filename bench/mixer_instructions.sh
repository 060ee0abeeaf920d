#!/usr/bin/env bash
# Counts the mixer's instructions per voice and output frame over a one-minute render of
# an eight-channel song, under callgrind: bench/mixer_instructions.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
    "$build/bench/bench_mixer" --benchmark_filter=BM_MixerOneMinute >/dev/null 2>&1
instructions=$(callgrind_annotate --inclusive=yes "$out" | awk '/KitMixerMix/ { gsub(",", "", $1); print $1; exit }')
voiceFrames=$((8 * 60 * 22050))
echo "KitMixerMix: $instructions instructions for $voiceFrames voice frames"
awk -v i="$instructions" -v v="$voiceFrames" 'BEGIN { printf "%.2f instructions per voice and output frame\n", i / v }'
