#!/usr/bin/env bash
# The web page in headless Chromium: builds the page with its sound tapped (in WEB_BUILD,
# build-test-web unless given), installs puppeteer-core from the lock file, and runs the sound
# worklet's own tests, then the page's (browser_test.mjs against the zorv, zorv-render and
# mod2dsmf of a host build, default build-test-release), one file at a time, as the visit keeps
# time with the host; and the recordings zorv makes, in a <video>.
#   tests/web/run_browser_tests.sh [HOST_BUILD [WEB_BUILD]]
set -euo pipefail
cd "$(dirname "$0")/../.."
host_build=$(realpath "${1:-build-test-release}")
web_build=$(realpath -m "${2:-build-test-web}")
emcmake cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DZORV_WEB_AUDIO_TAP=ON >/dev/null
cmake --build "$web_build" -j"$(nproc)"
cd tests/web
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --omit=optional --no-audit --no-fund --loglevel=error
fi
ZORV_SITE="$web_build/site" ZORV="$host_build/zorv" ZORV_RENDER="$host_build/zorv-render" \
    ZORV_MOD2DSMF="$host_build/mod2dsmf" ZORV_MUSIC=../../assets/zorv.dat \
    node --test --test-concurrency=1 sound_worklet_test.mjs browser_test.mjs picture_test.mjs \
    visit_ends_test.mjs touch_test.mjs video_test.mjs
