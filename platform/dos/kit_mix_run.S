// KitMixRunFrames (sound/kit_mix_run.h) for a 386: the loop of kit_mix_run_loop.inc,
// called from C++ with its arguments on the stack.
    .code16
#include "kit_mix_run_loop.inc"

    .text
    .globl KitMixRunFrames
KitMixRunFrames:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    subl $MIX_SCRATCH, %esp
    // Past the scratch, the four saved registers and the return address.
    movl MIX_SCRATCH+20(%esp), %eax
    movl MIX_SCRATCH+24(%esp), %edi
    movl MIX_SCRATCH+28(%esp), %ecx
    movb MIX_SCRATCH+32(%esp), %dl
    MIX_RUN %esp
    addl $MIX_SCRATCH, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    .section .note.GNU-stack, "", @progbits
