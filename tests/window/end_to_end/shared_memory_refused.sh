#!/usr/bin/env bash
# shared_memory_refused.sh TEST_BINARY: the picture outputs' tests on an X server that cannot
# reach the process's shared memory, as one on another machine cannot: an Xvfb run as
# nobody, to whom a segment made by root with mode 0600 is closed, so that XShmAttach fails
# with an error and the shared image gives way to the private one. Only root can start it:
# skipped (77) otherwise.
set -euo pipefail
binary=$1
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run the X server as nobody"; exit 77; }
display=
for number in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || { display=$number; break; }
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
done
DISPLAY=":$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    ZORV_TEST_SHARED_MEMORY_REFUSED=1 "$binary" --gtest_filter='Outputs/PictureOutputTest.*'
