#!/usr/bin/env bash
# The page-load benchmark: builds the page as run-web.sh does (build-web/), installs
# puppeteer-core from the lock file and measures the page's load (page_load_benchmark.mjs).
#   tests/web/page_load_benchmark.sh [--loads N]
set -euo pipefail
cd "$(dirname "$0")/../.."
loads=5
if [ "${1:-}" = --loads ]; then
    loads=$2
fi
# Debian's Emscripten finds Debian's acorn, which its optimiser needs, only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
    -DZORV_WEB_SITE="$PWD/build-web" >/dev/null
cmake --build build-emscripten -j"$(nproc)" >/dev/null
cd tests/web
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
node page_load_benchmark.mjs ../../build-web "$loads"
