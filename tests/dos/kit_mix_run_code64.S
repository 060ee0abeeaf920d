// The DOS build's mix loop in 64-bit code, for the host to run beside its own: everything it
// addresses must lie below 4 GB, as its 32-bit registers hold the addresses.
//   uint32_t KitMixRunFramesCode64(const MixRun32* run, int32_t* sums, uint32_t frameCount,
//                               bool write)
#include "platform/dos/kit_mix_run_loop.inc"

    .text
    .globl KitMixRunFramesCode64
KitMixRunFramesCode64:
    pushq %rbp
    pushq %rbx
    subq $MIX_SCRATCH, %rsp
    movl %edi, %eax
    movl %esi, %edi
    xchgl %edx, %ecx
    MIX_RUN %rsp
    addq $MIX_SCRATCH, %rsp
    popq %rbx
    popq %rbp
    ret

    .section .note.GNU-stack, "", @progbits
