/* The program's one segment: code, data, zeroed data and the stacks below 64 KB (SP is
   16 bits wide in real mode), then the read-only data, which unreal mode reaches past it.
   The image holds the zeroed data too, so nothing has to clear it at start-up. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS
{
    . = 0;
    .text : { *(.text.start) *(.text .text.*) }
    .data : { *(.data .data.*) }
    .bss : { *(.bss .bss.*) *(COMMON) }
    .stacks (NOLOAD) : ALIGN(16) {
        __interrupt_stack_bottom = .;
        . += 4096;
        __interrupt_stack_top = .;
        __main_stack_bottom = .;
        . += 12288;
        __main_stack_top = .;
    }
    ASSERT(__main_stack_top <= 0x10000, "the stacks must end below 64 KB")
    .rodata : ALIGN(16) { *(.rodata .rodata.*) }
    __image_end = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}
