#!/usr/bin/env bash
# The mixer as the DOS build compiles it, for a 386 in 16-bit code: KitMixerMix, with all it
# inlines, must hold no 64-bit arithmetic (no widening multiply, no double shift, no carry
# chain, no call to a helper), which a 386 or 486 pays for dearly in the timer interrupt.
# Prints the instructions of each innermost loop, one pass each: a voice's runs and the
# frames' saturation. The frames of a run go to KitMixRunFrames, which the DOS build has in
# assembly (bench/mix_loop_instructions.sh counts it).
#   mixer_code16.sh CLANGXX SOURCE_DIR WORK_FOLDER
set -euo pipefail
clangxx=$1 source=$2 work=$3

# The mixer needs only memset from the C library.
mkdir -p "$work/include"
printf '%s\n' '#pragma once' '#include <stddef.h>' \
    'extern "C" void* memset(void* to, int value, size_t count);' >"$work/include/string.h"
"$clangxx" --target=i386-unknown-none-code16 -march=i386 -Os -std=c++17 -Wall -Wextra -Werror \
    -ffreestanding -fno-exceptions -fno-rtti -nostdinc -nostdinc++ \
    -isystem "$("$clangxx" -print-resource-dir)/include" -isystem "$work/include" \
    -I"$source" -S -o "$work/kit_mixer.s" "$source/sound/kit_mixer.cpp"

sed -n '/^_Z11KitMixerMixP8KitMixerPsj:/,/^\.Lfunc_end/p' "$work/kit_mixer.s" >"$work/mix.s"
[ -s "$work/mix.s" ] || { echo "mixer_code16: KitMixerMix not found" >&2; exit 1; }

# One-operand imul and mul give 64-bit products; shld, shrd, adc and sbb carry one word
# into the next; any call other than memset and the platform's mix loop is a helper.
wide=$(grep -nE $'^\t(mull|imull\t%[a-z]+$|shld|shrd|adc|sbb)|^\tcalll\t' "$work/mix.s" |
    grep -vE $'\tcalll\t(memset|KitMixRunFrames)$' || true)
if [ -n "$wide" ]; then
    echo "mixer_code16: 64-bit arithmetic in KitMixerMix:" >&2
    echo "$wide" >&2
    exit 1
fi

awk '
    /^\.LBB[0-9_]+:/ { label = substr($1, 1, length($1) - 1); start[label] = count; last = label; next }
    /^[ \t]*#/ { if ($0 ~ /Inner Loop Header/) inner[last] = 1; next }
    /^\t[a-z]/ {
        ++count
        if ($1 ~ /^j/ && ($2 in inner))
            printf "mixer_code16: inner loop %s: %d instructions a pass\n", $2, count - start[$2]
    }
' "$work/mix.s"
