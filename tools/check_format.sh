#!/usr/bin/env bash
# Holds every C++ source to the committed .clang-format, except the data that tools write
# (the built-in font and logo, the console font). Lists the files that differ and fails;
# `tools/check_format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
generated='^(assets/builtin_font\.cpp|assets/builtin_picture\.cpp|platform/host/chips/console_font_data\.cpp)$'
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | grep -Ev "$generated")
if [ "${1:-}" = --fix ]; then
    clang-format -i --style=file "${sources[@]}"
    exit 0
fi
differing=()
for file in "${sources[@]}"; do
    [ -f "$file" ] || continue
    clang-format --style=file "$file" | cmp -s - "$file" || differing+=("$file")
done
if [ ${#differing[@]} -gt 0 ]; then
    printf '%s\n' "${differing[@]}"
    echo "=== ${#differing[@]} C++ files differ from .clang-format (tools/check_format.sh --fix rewrites them)"
    exit 1
fi
