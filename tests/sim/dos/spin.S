# Never ends: the instruction limit must.
        .code16
        .text
        .globl _start
_start:
1:      jmp 1b
