#!/usr/bin/env bash
# A whole headless visit of zorv under valgrind's memcheck: the title screen with its music,
# the questionnaire, the title screen again and the way out, with no memory error and no
# block left allocated at the end.
#   valgrind_session.sh ZORV MUSIC_FILE SCRIPT WORK_FOLDER
# The paths may be relative to the directory it is started in; the session runs in WORK_FOLDER.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: valgrind_session.sh ZORV MUSIC_FILE SCRIPT WORK_FOLDER" >&2; exit 2; }
zorv=$(realpath "$1") music=$(realpath "$2") script=$(realpath "$3") work=$4

rm -rf "$work"
mkdir -p "$work"
cp "$music" "$work/zorv.dat"
cd "$work"
status=0
valgrind --quiet --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --error-exitcode=99 "$zorv" --headless --script "$script" --wav run.wav \
    >console.txt 2>valgrind.txt || status=$?
if [ "$status" -ne 0 ] || [ -s valgrind.txt ]; then
    echo "valgrind_session: status $status" >&2
    cat valgrind.txt >&2
    exit 1
fi

fail() {
    echo "valgrind_session: $*" >&2
    exit 1
}
grep -q "^Anon Address: : answer 21$" VALGRIND.APP || fail "the application file is not complete"
grep -q "Application complete" console.txt || fail "the form did not finish"
grep -q -- "-=zORV-1995=-" console.txt || fail "the credits were not printed"
# The music played: the capture holds more than silence after its 44-byte header.
[ "$(tail -c +45 run.wav | tr -d '\0' | head -c 1 | wc -c)" -eq 1 ] || fail "no music was heard"
echo "valgrind_session: no error, no leak"
