#!/usr/bin/env bash
# Sets up and builds the web page into build-web/, then serves its folder, build-web/site/, on
# localhost: on PORT, or without it on 8000 or the next free port after it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
if [ -n "${PORT:-}" ]; then
    exec /usr/bin/python3 tools/serve_folder.py build-web/site "$PORT"
fi
exec /usr/bin/python3 tools/serve_folder.py build-web/site 8000 --or-next
