#!/usr/bin/env bash
# Sets up and builds the web page into build-web/, then serves it on localhost: on PORT, or
# without it on 8000 or the next free port after it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
# Debian's Emscripten finds Debian's acorn, which its optimiser needs, only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
    -DZORV_WEB_SITE="$PWD/build-web" >/dev/null
cmake --build build-emscripten -j"$(nproc)"
if [ -n "${PORT:-}" ]; then
    exec python3 tools/serve_folder.py build-web "$PORT"
fi
exec python3 tools/serve_folder.py build-web 8000 --or-next
