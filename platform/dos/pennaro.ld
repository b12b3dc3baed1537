/* Links a DOS program into an MZ executable: a 32-byte header, the code
 * segment and the data segment, without relocations. Small model: code and
 * data each start at offset 0 of their own segment; the start-up code puts
 * the data segment right behind the code (DS = SS = CS + code paragraphs).
 * The data segment is always a full 64 KB: initialised data, BSS, the heap
 * and the stack at its top. Linked as ELF, so that --gc-sections drops what
 * the entry does not reach, then laid out as a flat file by objcopy. */
OUTPUT_FORMAT("elf32-i386")   /* objcopy -O binary makes the file */
OUTPUT_ARCH(i386)
ENTRY(_start)

HEADER_BYTES = 32;      /* two paragraphs: the fixed part of the header */
STACK_BYTES = 8192;     /* stack at the top of the data segment */
MIN_HEAP_BYTES = 36864; /* a 32 KB copy buffer, two file buffers and the objects */
SEGMENT_BYTES = 65536;  /* one real-mode segment */

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__image_bytes % 512)             /* bytes used in the last 512-byte page */
    SHORT((__image_bytes + 511) / 512)     /* 512-byte pages in the file, the last one partial */
    SHORT(0)                               /* relocation entries: none */
    SHORT(HEADER_BYTES / 16)               /* header size in paragraphs */
    SHORT(__min_alloc_paras)               /* paragraphs needed behind the load image */
    SHORT(0xFFFF)                          /* at most: all; the start-up shrinks the block */
    SHORT(__data_para)                     /* SS, relative to the load segment */
    SHORT(__stack_top)                     /* SP */
    SHORT(0)                               /* checksum: not used */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, relative to the load segment */
    SHORT(0x1C)                            /* relocation table offset: right after these fields */
    SHORT(0)                               /* overlay number: the main program */
    . = HEADER_BYTES;
  }

  .text 0 : AT(HEADER_BYTES)
  {
    KEEP(*(.text.start))                   /* the entry, at CS:0 */
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_bytes = SIZEOF(.text);
  __data_para = __code_bytes / 16;

  .data 0 : AT(HEADER_BYTES + __code_bytes)
  {
    LONG(0) LONG(0) LONG(0) LONG(0)        /* no object at offset 0: a null pointer points at no data */
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_file_bytes = SIZEOF(.data);

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  __heap_start = __bss_end;
  __heap_end = SEGMENT_BYTES - STACK_BYTES;
  __stack_top = SEGMENT_BYTES - 16;        /* ESP stays below 64 KB: no wrap */

  __image_bytes = HEADER_BYTES + __code_bytes + __data_file_bytes;
  __load_bytes = __code_bytes + __data_file_bytes;
  __min_alloc_paras = (SEGMENT_BYTES - __data_file_bytes) / 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*) }
}

ASSERT(__code_bytes <= SEGMENT_BYTES, "code does not fit its 64 KB segment")
ASSERT(__heap_start + MIN_HEAP_BYTES <= __heap_end, "data leaves too little of its 64 KB segment for the heap")
ASSERT(__data_file_bytes > 0, "empty data segment")
