#!/usr/bin/env bash
# display_lost.sh ZORV: the X server stopped under a running window. zorv ends at once with
# one line on standard error and status 1, not with Xlib's own message and an abort.
set -euo pipefail
zorv=$1
source "$(dirname "$0")/private_x_server.sh"
start_x_server -- -screen 0 1024x768x24
scratch=$(mktemp -d)
trap 'stop_x_server; rm -rf "$scratch"' EXIT
cd "$scratch"
DISPLAY=":$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 20 "$zorv" 2>"$scratch/errors" &
program=$!
sleep 2
kill "$server"
wait "$server" 2>/dev/null || true
status=0
wait "$program" || status=$?
errors=$(cat "$scratch/errors")
if [ "$status" -ne 1 ] || [ "$errors" != "zorv: the display went away; ending" ]; then
    echo "status $status (1 expected), standard error:"
    echo "$errors"
    exit 1
fi
echo "ok: status 1 and one line"
