// The program's first instructions: DOS enters here with CS = SS = the load segment and
// DS = ES = the PSP. Until the display is known to be a VGA and the processor a 386 in real
// mode only 8086 instructions run.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    mov %ds, %bx                    // the PSP
    mov %cs, %ax
    mov %ax, %ds

    // A VGA before anything else: the BIOS's display combination (function 1Ah) answers
    // AL = 1Ah on a VGA BIOS, with BL = 7 or 8 for a VGA display.
    push %bx
    mov $0x1A00, %ax
    int $0x10
    mov %bl, %cl
    pop %bx
    mov $vga_refusal, %dx
    cmp $0x1A, %al
    jne say_and_leave
    cmp $7, %cl
    je 1f
    cmp $8, %cl
    jne say_and_leave
1:
    // An 8086 keeps flags bits 12 to 15 set, a 286 in real mode keeps them clear.
    pushf
    pop %cx
    mov %cx, %ax
    and $0x0FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xF000, %ax
    cmp $0xF000, %ax
    je refuse
    mov %cx, %ax
    or $0xF000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    test $0xF000, %ax
    jz refuse
    // A 386: the machine status word tells V86 mode, where unreal mode cannot be had.
    smsw %ax
    test $1, %al
    jnz refuse

    mov %cs, %ax
    mov %ax, %es
    cli
    mov %ax, %ss
    movl $__main_stack_top, %esp
    sti
    movw %ax, gProgramSegment
    movw %bx, gPspSegment
    xorl %ebp, %ebp

    // The descriptor table's linear address, for every entry to unreal mode.
    movzwl %ax, %eax
    shll $4, %eax
    addl $gdt, %eax
    movl %eax, gdt_pointer + 2
    calll EnterUnrealMode
    cld
    calll DosStart                  // does not return

refuse:
    mov $refusal, %dx
say_and_leave:
    mov $0x09, %ah
    int $0x21
    mov $0x4C01, %ax
    int $0x21

refusal:
    .ascii "ZORV needs a 386 in real mode; EMM386 or a Windows DOS box runs it in V86 mode\r\n$"
vga_refusal:
    .ascii "ZORV needs a VGA; this machine has none\r\n$"

// Unreal mode: a moment in protected mode loads descriptors of 4 GB limit into DS, ES, FS and
// GS; back in real mode the segments take their real-mode bases again and keep the limits. FS
// stays at base 0, for linear addresses. A BIOS or XMS routine that switches modes itself (a
// block move for HIMEM or a disk cache) may leave 64 KB limits behind, so every call to the
// BIOS or DOS enters unreal mode again on its way back. Keeps the interrupt flag; uses EAX
// and EBX.
    .text
    .globl EnterUnrealMode
EnterUnrealMode:
    pushfw
    cli
    lgdtl gdt_pointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:  mov $8, %bx
    mov %bx, %ds
    mov %bx, %es
    mov %bx, %fs
    mov %bx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %gs
    xor %bx, %bx
    mov %bx, %fs
    popfw
    retl

    .data
    .p2align 3
gdt:
    .quad 0
    .quad 0x008F92000000FFFF        // data, base 0, limit 4 GB (page granular), writable
gdt_end:
gdt_pointer:
    .word gdt_end - gdt - 1
    .long 0

// int 10h and int 21h with a register record: void (RealModeRegisters*).
.macro SOFTWARE_INTERRUPT name, vector
    .text
    .globl \name
\name:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %ebx             // the record (after 32 + 4 bytes saved and the return)
    pushl %ebx
    movw 26(%ebx), %es
    pushw 24(%ebx)
    movl 0(%ebx), %eax
    movl 8(%ebx), %ecx
    movl 12(%ebx), %edx
    movl 16(%ebx), %esi
    movl 20(%ebx), %edi
    movl 4(%ebx), %ebx
    popw %ds
    int $\vector
    pushfw
    pushl %ebx
    pushw %ds
    movw %ss, %bx
    movw %bx, %ds
    movzwl %sp, %ebx
    movl 8(%ebx), %ebx              // the record again
    popw 24(%ebx)
    popl 4(%ebx)
    popw 28(%ebx)
    addl $4, %esp
    movl %eax, 0(%ebx)
    movl %ecx, 8(%ebx)
    movl %edx, 12(%ebx)
    movl %esi, 16(%ebx)
    movl %edi, 20(%ebx)
    movw %es, 26(%ebx)
    calll EnterUnrealMode
    popw %es
    popw %ds
    popal
    retl
.endm

SOFTWARE_INTERRUPT BiosVideoInterrupt, 0x10
SOFTWARE_INTERRUPT DosInterrupt, 0x21

    .section .note.GNU-stack, "", @progbits
