/* A small-model-free MZ file for the test programs: a 32-byte header, then
   one segment holding code and data from offset 0; the stack is the top of
   the same 64 KB segment. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
  .mzhdr 0 : AT(0)
  {
    SHORT(0x5A4D);                                 /* "MZ" */
    SHORT((SIZEOF(.text) + 32) % 512);             /* bytes in the last page */
    SHORT((SIZEOF(.text) + 32 + 511) / 512);       /* pages */
    SHORT(0);                                      /* relocations */
    SHORT(2);                                      /* header paragraphs */
    SHORT(0x1000 - (SIZEOF(.text) + 15) / 16);     /* minimum extra paragraphs: a whole 64 KB segment */
    SHORT(0x1000);                                 /* maximum extra paragraphs */
    SHORT(0);                                      /* SS, relative */
    SHORT(0xFFFE);                                 /* SP */
    SHORT(0);                                      /* checksum */
    SHORT(_start);                                 /* IP */
    SHORT(0);                                      /* CS, relative */
    SHORT(0x1C);                                   /* relocation table */
    SHORT(0);                                      /* overlay */
    LONG(0);
  }
  .text 0 : AT(32)
  {
    *(.text) *(.data) *(.rodata*)
  }
  /DISCARD/ : { *(.note*) *(.comment) }
}
