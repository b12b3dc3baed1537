# BSWAP came with the 486.
        .include "macros.inc"
        START ds=0
        movl $0x11223344, %eax
        bswap %eax
        EXIT 0
