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
# One clang-format over every file names each place that differs; a failure of its own ends
# the check.
existing=()
for file in "${sources[@]}"; do
    if [ -f "$file" ]; then existing+=("$file"); fi
done
report=$(clang-format --style=file --dry-run "${existing[@]}" 2>&1) || {
    printf '%s\n' "$report"
    exit 1
}
violation='^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*'
mapfile -t differing < <(sed -n "s/$violation/\\1/p" <<<"$report" | sort -u)
if [ ${#differing[@]} -gt 0 ]; then
    printf '%s\n' "${differing[@]}"
    echo "=== ${#differing[@]} C++ files differ from .clang-format (tools/check_format.sh --fix rewrites them)"
    exit 1
fi
