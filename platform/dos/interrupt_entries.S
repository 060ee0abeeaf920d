// The assembly side of interrupt routines.
//
// A hooked vector points at one of the hook entries, each of which calls the C++ routine in
// its slot of gHookRoutines: every register is saved, DS, ES and GS become the program's,
// FS base 0, and the first level of interrupt moves onto the interrupt stack (the interrupted
// code's stack may be anyone's). gInterruptDepth counts the levels, so that the interrupt
// flag calls know they are inside one.
//
// A routine that was on a vector before is reached through a chain entry, which calls the
// far address in its slot of gChainVectors as the hardware would: flags pushed, far call.
//
// The break entries take Ctrl+C (int 23h) and Ctrl+Break (int 1Bh) and only raise
// gBreakRequested; the critical error entry (int 24h) answers "fail", so that the DOS call
// that met the error comes back with an error code.
    .code16

.macro HOOK_ENTRY slot
    .globl HookEntry\slot
HookEntry\slot:
    pushw $\slot
    jmp HookCommon
.endm

.macro CHAIN_ENTRY slot
    .globl ChainEntry\slot
ChainEntry\slot:
    pushl $\slot
    jmp ChainCommon
.endm

    .text
    HOOK_ENTRY 0
    HOOK_ENTRY 1
    HOOK_ENTRY 2
    HOOK_ENTRY 3
    CHAIN_ENTRY 0
    CHAIN_ENTRY 1
    CHAIN_ENTRY 2
    CHAIN_ENTRY 3

HookCommon:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %gs
    xor %bx, %bx
    mov %bx, %fs
    mov %sp, %bp
    movzwl 40(%bp), %esi            // the slot, below the 32 + 8 bytes saved
    mov %ss, %dx
    movl %esp, %ecx
    cmpw $0, gInterruptDepth
    jne 1f
    mov %ax, %ss
    movl $__interrupt_stack_top, %esp
1:  andl $0xFFFF, %esp
    incw gInterruptDepth
    pushl %edx
    pushl %ecx
    cld
    calll *gHookRoutines(,%esi,4)
    decw gInterruptDepth
    popl %ecx
    popl %edx
    mov %dx, %ss
    movl %ecx, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    add $2, %sp
    iret

// Called from C++ as void (): the slot's number lies above the return address.
ChainCommon:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 40(%esp), %esi
    pushfw
    lcallw *gChainVectors(,%esi,4)
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    addl $4, %esp
    retl

    .globl BreakEntry
BreakEntry:
    movb $1, %cs:gBreakRequested
    iret

    .globl CriticalErrorEntry
CriticalErrorEntry:
    mov $3, %al
    iret

    .section .note.GNU-stack, "", @progbits
