#!/usr/bin/env bash
# The page-cost benchmark: builds the page as run-web.sh does (build-web/), installs
# puppeteer-core and js-dos from the lock file and measures the page's processor time over the
# title screen beside an empty page's and a DOS emulator's (page_cost_benchmark.mjs).
#   tests/web/page_cost_benchmark.sh [--seconds N]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=30
if [ "${1:-}" = --seconds ]; then
    seconds=$2
fi
# Debian's Emscripten finds Debian's acorn, which its optimiser needs, only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)" >/dev/null
cd tests/web
# The emulator it is held to is an optional package, which the browser tests leave out.
if [ ! -d node_modules/js-dos ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
node page_cost_benchmark.mjs ../../build-web/site "$seconds"
