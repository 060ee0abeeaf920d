#!/usr/bin/env bash
# shared_memory_refused.sh TEST_BINARY: the picture outputs' tests on an X server that cannot
# reach the process's shared memory, as one on another machine cannot: an Xvfb run as
# nobody, to whom a segment made by root with mode 0600 is closed, so that XShmAttach fails
# with an error and the shared image gives way to the private one. Only root can start it:
# skipped (77) otherwise. The server must not reset when one test's window leaves, or the next
# may find it closed.
set -euo pipefail
binary=$1
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run the X server as nobody"; exit 77; }
source "$(dirname "$0")/private_x_server.sh"
start_x_server setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    -noreset -screen 0 1280x1024x24
DISPLAY=":$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    ZORV_TEST_SHARED_MEMORY_REFUSED=1 "$binary" --gtest_filter='Outputs/PictureOutputTest.*'
