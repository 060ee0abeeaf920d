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
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)" >/dev/null
cd tests/web
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
node page_load_benchmark.mjs ../../build-web/site "$loads"
