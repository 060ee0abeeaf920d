#!/usr/bin/env bash
# window_destroyed.sh ZORV: another X client destroys the window while the questionnaire is
# half answered. zorv ends as a closed window does, its unfinished application removed, with
# one line on standard error and status 1, not with Xlib's own message and an abort.
set -euo pipefail
zorv=$1
source "$(dirname "$0")/private_x_server.sh"
start_x_server -- -screen 0 1024x768x24
scratch=$(mktemp -d)
folder="$scratch/run"
mkdir "$folder"
trap 'stop_x_server; rm -rf "$scratch"' EXIT
export DISPLAY=":$display"
cd "$folder"
SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 30 "$zorv" \
    >"$scratch/output" 2>"$scratch/errors" &
program=$!
window=$(timeout 10 xdotool search --sync --name zORV | head -n 1)
xdotool windowfocus --sync "$window"
# The music's fade-in and the reveal, then the form; its file is made after the nickname.
sleep 3.5
xdotool key Return
sleep 0.5
xdotool type --delay 20 TESTER
xdotool key Return
for _ in $(seq 100); do
    [ -n "$(ls -A "$folder")" ] && break
    sleep 0.05
done
if [ -z "$(ls -A "$folder")" ]; then
    echo "the questionnaire made no file; standard output:"
    cat "$scratch/output"
    exit 1
fi
xdotool windowclose "$window"
status=0
wait "$program" || status=$?
errors=$(cat "$scratch/errors")
left=$(ls -A "$folder")
if [ "$status" -ne 1 ] || [ "$errors" != "zorv: the window was destroyed from outside; ending" ] ||
    [ -n "$left" ]; then
    echo "status $status (1 expected), files left: ${left:-none}; standard error:"
    echo "$errors"
    exit 1
fi
echo "ok: status 1, one line and no file left"
