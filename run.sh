#!/usr/bin/env bash
# Sets up, builds and runs zORV in a window (pass --headless and friends through).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zorv
# The music file lives in assets/, and the program reads it from the current directory.
cd assets
exec ../build/zorv "$@"
