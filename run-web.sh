#!/usr/bin/env bash
# Sets up and builds the web page into build-web/, then serves it on localhost (PORT, 8000).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
# Debian's Emscripten finds Debian's acorn, which its optimiser needs, only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
    -DZORV_WEB_SITE="$PWD/build-web" >/dev/null
cmake --build build-emscripten -j"$(nproc)"
port=${PORT:-8000}
echo "zORV: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
