#!/usr/bin/env bash
# The window frontend's cost: zorv's title screen with its music in a window on Xvfb, with
# SDL's dummy audio driver (which pulls the sound at the device's pace), measured over 20 s
# after 3 s of start-up, as the share of one core that the whole process used: from the
# kernel's tick-sampled accounting, and beside it from the scheduler's exact count of each
# thread's time on a processor; and its wakes a second, the context switches of all its
# threads (/proc/PID/task/*/status); then each thread's time and wakes over the 20 s.
# With --dosbox, the same for what a user would run instead: Debian's dosbox in its own
# settings, showing a still mode 19 screen (a program of 30 bytes written here) with its
# Sound Blaster mixing silence.
# Usage: tools/window_cpu.sh [build directory, default build] [zorv's options...]
#        tools/window_cpu.sh --dosbox
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ "${1:-}" = "--dosbox" ]; then
    # mov ax,13h; int 10h             mode 19
    # mov ax,0A000h; mov es,ax        display memory
    # xor di,di; mov cx,64000
    # fill: mov ax,di; stosb; loop fill   a pattern in every pixel
    # mov ah,0; int 16h               wait for a key
    # mov ax,3; int 10h; ret          text mode, back to DOS
    printf '\xb8\x13\x00\xcd\x10\xb8\x00\xa0\x8e\xc0\x31\xff\xb9\x00\xfa\x89\xf8\xaa\xe2\xfb'`
          `'\xb4\x00\xcd\x16\xb8\x03\x00\xcd\x10\xc3' > "$scratch/STILL.COM"
    # dosbox writes its settings into the home folder on its first start: a scratch one.
    command=(env HOME="$scratch" dosbox "$scratch/STILL.COM")
    name=dosbox
else
    command=("$(realpath "${1:-build}/zorv")" "${@:2}")
    name=zorv
    cd assets
fi
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy TMPDIR="$scratch" bash -c '
    name=$1
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    # The nanoseconds each thread spent on a processor, as the scheduler counts them exactly.
    runtime() { cat /proc/$pid/task/*/schedstat | awk "{ sum += \$1 } END { printf \"%d\", sum }"; }
    # Every time one of its threads left a processor, for a wait or taken off: its wakes.
    switches() { cat /proc/$pid/task/*/status | awk "/ctxt_switches/ { sum += \$2 } END { printf \"%d\", sum }"; }
    # Each thread: its number, name, time on a processor (ns) and context switches.
    threads() {
        for task in /proc/$pid/task/*; do
            echo "${task##*/} $(tr " " _ <"$task/comm") $(cut -d" " -f1 "$task/schedstat")" \
                "$(awk "/ctxt_switches/ { sum += \$2 } END { print sum }" "$task/status")"
        done | sort
    }
    sleep 3
    before=$(ticks)
    ran_before=$(runtime)
    switched_before=$(switches)
    threads >"$TMPDIR/threads_before"
    sleep 20
    after=$(ticks)
    ran_after=$(runtime)
    switched_after=$(switches)
    threads >"$TMPDIR/threads_after"
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v name="$name" -v used=$((after - before)) -v hz="$(getconf CLK_TCK)" \
        -v ran=$((ran_after - ran_before)) -v switched=$((switched_after - switched_before)) \
        "BEGIN { printf \"%s used %.1f %% of one core over 20 s (%.2f %% by the scheduler'"'"'s exact count), %.0f wakes a second\\n\", name, 100 * used / hz / 20, 100 * ran / 20e9, switched / 20 }"
    join "$TMPDIR/threads_before" "$TMPDIR/threads_after" |
        awk "{ printf \"  thread %s %s: %.1f ms, %.1f wakes a second\\n\", \$1, \$2, (\$6 - \$3) / 1e6, (\$7 - \$4) / 20 }"
' _ "$name" "${command[@]}"
