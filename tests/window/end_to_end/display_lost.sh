#!/usr/bin/env bash
# display_lost.sh ZORV [RECORDING]: the X server stopped under a running window. zorv ends
# with one line on standard error and status 1, not with Xlib's own message and an abort.
# With RECORDING (a file name), the window records: the file is finished first, playing up to
# the cut, and a second line says how far it goes, as for the other cuts.
set -euo pipefail
zorv=$1 recording=${2:-}
source "$(dirname "$0")/private_x_server.sh"
start_x_server -- -screen 0 1024x768x24
scratch=$(mktemp -d)
trap 'stop_x_server; rm -rf "$scratch"' EXIT
cd "$scratch"
options=()
[ -z "$recording" ] || options=(--record "$recording" --video-scale 1)
DISPLAY=":$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 20 "$zorv" "${options[@]}" 2>"$scratch/errors" &
program=$!
sleep 2
kill "$server"
wait "$server" 2>/dev/null || true
status=0
wait "$program" || status=$?
errors=$(cat "$scratch/errors")
lost="zorv: the display went away; ending"
fail() {
    echo "$1; status $status, standard error:"
    echo "$errors"
    exit 1
}
[ "$status" -eq 1 ] || fail "status 1 expected"
if [ -z "$recording" ]; then
    [ "$errors" = "$lost" ] || fail "one line expected"
    echo "ok: status 1 and one line"
    exit 0
fi
[ "$(head -n 1 <<<"$errors")" = "$lost" ] && [ "$(wc -l <<<"$errors")" -eq 2 ] \
    || fail "two lines expected"
said=$(sed -n "2s/^zorv: the display went away; $recording holds the run up to \([0-9]*\.[0-9][0-9]\) s$/\1/p" \
    <<<"$errors")
[ -n "$said" ] || fail "the second line does not say how far $recording goes"
decoded=$(ffmpeg -v error -i "$recording" -map 0:v -f framemd5 - 2>"$scratch/decoding") \
    || fail "$recording does not decode: $(cat "$scratch/decoding")"
[ ! -s "$scratch/decoding" ] || fail "$recording decodes with errors: $(cat "$scratch/decoding")"
frames=$(grep -vc '^#' <<<"$decoded")
sound=$(ffmpeg -v error -i "$recording" -map 0:a -f s16le -ac 2 -ar 22050 - | wc -c)
sound=$(awk -v bytes="$sound" 'BEGIN { print bytes / 4 / 22050 }')
# A frame for each refresh begun by the time said (to a hundredth of a second), and the sound
# as long as the picture.
awk -v said="$said" -v frames="$frames" -v sound="$sound" 'BEGIN {
    picture = frames * 1796 / 125875
    exit !(said > 1 && picture - said < 0.006 && said - picture < 0.006 &&
           sound - picture < 0.05 && picture - sound < 0.05)
}' || fail "$recording holds $frames frames and $sound s of sound; the line says $said s"
echo "ok: status 1, $recording finished at $said s ($frames frames), and the line says so"
