/* A flat .COM image: loaded at offset 100h of its segment, start-up code
   first, BSS after the last byte of the file, the stack at the top of the
   64 KiB segment. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

STACK_MIN = 0x1000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  __stack_floor = ALIGN(16) + STACK_MIN;
  ASSERT(__stack_floor <= 0xFFF0, "image, BSS and stack do not fit into 64 KiB")

  /DISCARD/ : {
    *(.eh_frame*) *(.comment) *(.note*) *(.gnu.hash) *(.dynsym) *(.dynstr)
    *(.fini_array*) *(.dtors*)
  }
}
