#!/usr/bin/env bash
# The DOS build's mix loop as it stands in ZORV.EXE (KitMixRunFrames, platform/dos/kit_mix_run.S):
# each of its loops' instructions a voice and frame, from the 16-bit disassembly.
#   bench/mix_loop_instructions.sh BUILD_DOS
# A pass of eight frames counts its bookkeeping (the sums' pointer, the count, the jump) in
# its share a frame; the frames before a multiple of eight go one at a time.
set -euo pipefail
elf=${1:?usage: mix_loop_instructions.sh BUILD_DOS}/platform/dos/ZORV.elf
objdump -d --no-show-raw-insn -M i8086 "$elf" |
    awk '/<KitMixRunFrames>:/ { inside = 1; next } /^$/ { inside = 0 } inside' |
    awk -F'\t' '
        {
            address = $1
            sub(/^ */, "", address)
            sub(/:$/, "", address)
            split($2, words, " ")
            line[address] = NR
            op[NR] = words[1]
            operands[NR] = words[2]
        }
        END {
            for (end = 1; end <= NR; ++end) {
                start = line[operands[end]]
                if (op[end] != "jne" || start == "" || start > end)
                    continue
                frames = 0; gains = "both sides one gain"; sums = "writes"
                for (i = start; i <= end; ++i) {
                    frames += op[i] == "movsbl" && operands[i] == "(%esi),%eax"
                    if (op[i] == "mov" && operands[i] == "%eax,%edx")
                        gains = "each side its own gain"
                    if (op[i] == "add" && operands[i] ~ /\(%edi\)$/)
                        sums = "adds"
                }
                printf "mix loop: %5.2f instructions a voice and frame, %s, %s, %s\n",
                    (end - start + 1) / frames,
                    frames == 8 ? "eight at a pass" : "one at a time", gains, sums
            }
        }'
