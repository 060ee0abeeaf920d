/* The program's one segment. The code and the stacks lie below 64 KB, since IP and SP are 16
   bits wide in real mode; the data, zeroed data and read-only data follow, which unreal mode
   reaches past 64 KB. The image holds the zeroed data too (the read-only data follow it), so
   nothing has to clear it at start-up. The assembly reaches its variables with 16-bit
   addresses: should they leave the first 64 KB, the link fails on the relocation. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS
{
    . = 0;
    .text : { *(.text.start) *(.text .text.*) }
    /* The deepest main flow measured (the form) takes 3.7 KB; an interrupt, the timer's with
       the routine it chains to or the sound card's, under 300 bytes. */
    .stacks (NOLOAD) : ALIGN(16) {
        __interrupt_stack_bottom = .;
        . += 2048;
        __interrupt_stack_top = .;
        __main_stack_bottom = .;
        . += 8192;
        __main_stack_top = .;
    }
    ASSERT(__main_stack_top <= 0x10000, "the code and the stacks must end below 64 KB")
    .data : ALIGN(16) { *(.data .data.*) }
    .bss : { *(.bss .bss.*) *(COMMON) }
    .rodata : ALIGN(16) { *(.rodata .rodata.*) }
    __image_end = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}
