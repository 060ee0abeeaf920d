#!/usr/bin/env bash
# display_lost.sh ZORV: the X server stopped under a running window. zorv ends at once with
# one line on standard error and status 1, not with Xlib's own message and an abort.
set -euo pipefail
zorv=$1
scratch=$(mktemp -d)
number_file="$scratch/display"
# The server takes a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    sleep 0.05
done
display=$(tr -dc 0-9 < "$number_file")
[ -n "$display" ] || { echo "the X server did not start"; exit 1; }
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
