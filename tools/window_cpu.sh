#!/usr/bin/env bash
# The window frontend's cost: zorv's title screen with its music in a window on Xvfb, with
# SDL's dummy audio driver (which pulls the sound at the device's pace), measured over 20 s
# after 3 s of start-up, as the share of one core that the whole process used.
# Usage: tools/window_cpu.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build}/zorv")
cd assets
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy bash -c '
    "$0" >/dev/null &
    pid=$!
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    sleep 3
    before=$(ticks)
    sleep 20
    after=$(ticks)
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v used=$((after - before)) -v hz="$(getconf CLK_TCK)" \
        "BEGIN { printf \"zorv used %.1f %% of one core over 20 s\\n\", 100 * used / hz / 20 }"
' "$binary"
