#!/usr/bin/env bash
# Sets up, builds ZORV.EXE, the DOS program, and runs it in DOSBox with platform/dos/dosbox.conf
# on a folder holding ZORV.EXE and zorv.dat (build-dos/drive-c).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake >/dev/null
cmake --build build-dos -j"$(nproc)" --target ZORV.elf
drive=build-dos/drive-c
mkdir -p "$drive"
cp build-dos/ZORV.EXE assets/zorv.dat "$drive/"
exec dosbox -conf platform/dos/dosbox.conf -c "mount c \"$PWD/$drive\"" -c "c:" -c "ZORV.EXE" "$@"
