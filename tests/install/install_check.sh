#!/usr/bin/env bash
# install_check.sh BUILD WORK: installs BUILD into WORK/prefix and runs the installed zorv
# from another directory; then builds the Debian package, holds it to lintian, unpacks it and
# runs its zorv the same way. Each must play what BUILD/zorv plays, and record a video through
# the module installed beside it.
set -euo pipefail
build=$(cd "$1" && pwd -P)
work=$2
fail() { echo "install check: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere"
work=$(cd "$work" && pwd -P)
cd "$work/elsewhere"
unset ZORV_DATA_DIR BLASTER

# Three seconds of the title music, by the given zorv, into the given file; nothing on
# standard error.
record() {
    "$1" --headless --seconds 3 --wav "$2" > /dev/null 2> errors.txt \
        || fail "$1 ended with status $?: $(cat errors.txt)"
    [ ! -s errors.txt ] || fail "$1 said: $(cat errors.txt)"
}
# A second of the title screen, by the given zorv, recorded through its module into the given
# file: 71 frames.
video() {
    "$1" --headless --seconds 1 --video "$2" > /dev/null 2> errors.txt \
        || fail "$1 ended with status $?: $(cat errors.txt)"
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
        -of default=noprint_wrappers=1:nokey=1 "$2")
    [ "$frames" = 71 ] || fail "$1 recorded $frames frames in $2, not 71"
}
record "$build/zorv" built.wav
[ "$(tail -c +45 built.wav | tr -d '\000' | head -c 1 | wc -c)" -eq 1 ] \
    || fail "the build tree's zorv played no music"

cmake --install "$build" --prefix "$work/prefix" > /dev/null
for file in bin/zorv bin/zorv-render bin/mod2dsmf bin/song_compiler share/zorv/zorv.dat \
            share/man/man1/zorv.1.gz share/man/man1/zorv-render.1.gz share/man/man1/mod2dsmf.1.gz \
            share/man/man1/song_compiler.1.gz share/doc/zorv/copyright lib/zorv/zorv-video.so; do
    [ -f "$work/prefix/$file" ] || fail "the install has no $file"
done
# The manual page names the data directory of the prefix it is in.
page_names() { zcat "$1" | grep -c -F -e "$2" || true; }
[ "$(page_names "$work/prefix/share/man/man1/zorv.1.gz" "$work/prefix/share/zorv")" -eq 2 ] \
    || fail "the installed zorv.1 does not name $work/prefix/share/zorv"
! zcat "$work/prefix/share/man/man1/zorv.1.gz" | grep -q -e @ZORV -e /usr/share/zorv \
    || fail "the installed zorv.1 names another data directory"
record "$work/prefix/bin/zorv" installed.wav
cmp -s built.wav installed.wav || fail "the installed zorv did not play the music"
video "$work/prefix/bin/zorv" installed.mkv

# Without its data the installed zorv says where it looked.
mv "$work/prefix/share/zorv/zorv.dat" "$work/zorv.dat.aside"
"$work/prefix/bin/zorv" --headless --seconds 1 > /dev/null 2> errors.txt
grep -qF "no music file zorv.dat in $work/elsewhere or in $work/prefix/share/zorv;" errors.txt \
    || fail "a missing music file gave: $(cat errors.txt)"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > /dev/null
packages=("$work"/package/zorv_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single zorv package"
lintian --fail-on error "${packages[0]}" 2> /dev/null || fail "lintian found errors"
dpkg-deb -x "${packages[0]}" "$work/root"
[ "$(page_names "$work/root/usr/share/man/man1/zorv.1.gz" " /usr/share/zorv")" -eq 2 ] \
    || fail "the package's zorv.1 does not name /usr/share/zorv"
record "$work/root/usr/bin/zorv" packaged.wav
cmp -s built.wav packaged.wav || fail "the packaged zorv did not play the music"
video "$work/root/usr/bin/zorv" packaged.mkv
echo "install check: prefix and package play the music and record"
