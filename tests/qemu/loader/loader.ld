/* Links the boot sector and the loader into one flat image for the start of
 * the boot disk: the boot sector (run at 0000h:7C00h) in sector 0, the
 * loader (run at 1000h:0000h, tiny model: code, data, BSS and stacks in one
 * 64 KB segment) from sector 1, padded to whole sectors. */
OUTPUT_FORMAT("binary")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTOR_BYTES = 512;
MAIN_STACK_BYTES = 4096;  /* the loader's own stack, at the top of its segment */
SEGMENT_BYTES = 65536;
MAX_LOADER_SECTORS = 127; /* the drive starts at sector 128; one extended read */

SECTIONS
{
  .boot 0x7C00 : AT(0)
  {
    KEEP(*(.boot))
    . = 510;
    SHORT(0xAA55)                          /* boot signature */
  }

  .text 0 : AT(SECTOR_BYTES)
  {
    KEEP(*(.text.start))                   /* the entry, at 1000h:0000h */
    *(.text .text.*)
    *(.rodata .rodata.*)
    __init_array_start = .;
    KEEP(*(.init_array .init_array.*))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(SECTOR_BYTES);
  }
  __loader_sectors = SIZEOF(.text) / SECTOR_BYTES;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_top = SEGMENT_BYTES - 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*) }
}

ASSERT(__loader_sectors <= MAX_LOADER_SECTORS, "the loader does not fit sectors 1 to 127")
ASSERT(__bss_end + MAIN_STACK_BYTES <= __stack_top, "the loader leaves too little of its segment for its stack")
ASSERT(__init_array_end == __init_array_start, "the loader has no global constructors to run")
ASSERT(SIZEOF(.boot) == SECTOR_BYTES, "the boot sector is not one sector")
