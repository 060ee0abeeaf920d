#!/bin/sh
# make_exe.sh ELF OUT.EXE MAKE_MZ: the linked program as a DOS MZ executable. objcopy cuts the
# flat image (the zeroed data and stacks come out as zero bytes, since read-only data follows
# them); make_mz puts the header on, with the entry and the main stack's top from the symbols.
set -eu
elf=$1 out=$2 make_mz=$3
objcopy -O binary "$elf" "$out.image"
symbol() { nm "$elf" | awk -v name="$1" '$3 == name { print "0x" $1 }'; }
"$make_mz" "$out.image" "$out" "$(symbol _start)" "$(symbol __main_stack_top)"
rm -f "$out.image"
