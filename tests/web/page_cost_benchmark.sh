#!/usr/bin/env bash
# The page-cost benchmark: builds the page as run-web.sh does (build-web/), installs
# puppeteer-core and js-dos from the lock file and measures the page's processor time over the
# title screen beside an empty page's and a DOS emulator's (page_cost_benchmark.mjs).
# With --profile, DevTools' CPU profile of the page over the title screen instead, of a build
# that keeps the program's function names (build-web-profile/).
#   tests/web/page_cost_benchmark.sh [--seconds N] [--profile]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=30
build=build-web
configure=()
profile=()
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --profile)
        build=build-web-profile
        configure=(-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs)
        profile=(--profile)
        shift ;;
    *) echo "usage: tests/web/page_cost_benchmark.sh [--seconds N] [--profile]" >&2; exit 2 ;;
    esac
done
# Debian's Emscripten finds Debian's acorn, which its optimiser needs, only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
cd tests/web
# The emulator it is held to is an optional package, which the browser tests leave out.
if [ ! -d node_modules/js-dos ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
node page_cost_benchmark.mjs "../../$build/site" "$seconds" "${profile[@]}"
