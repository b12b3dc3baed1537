# BSWAP came with the 486.
        .code16
        .text
        .globl _start
_start:
        movl $0x11223344, %eax
        bswap %eax
        movw $0x4C00, %ax
        int $0x21
