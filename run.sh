#!/usr/bin/env bash
# Sets up, builds and runs zORV in a window (pass --headless and friends through). The
# program runs in the caller's directory: applications are written there, and a zorv.dat
# there plays in place of the one in assets/.
set -euo pipefail
project=$(cd "$(dirname "$0")" && pwd)
"$project/tools/setup.sh"
cmake -S "$project" -B "$project/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$project/build" -j"$(nproc)" --target zorv
exec "$project/build/zorv" "$@"
