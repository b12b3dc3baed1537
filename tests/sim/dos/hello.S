# Console and standard output: AH=09h, INT 10h character with attribute,
# cursor, teletype; ends with exit code 7.
        .include "macros.inc"
        START
        movw $hello, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x0203, %dx          # row 2, column 3
        movb $0x02, %ah
        xorb %bh, %bh
        int $0x10
        movw $0x0958, %ax          # 'X'
        movw $0x000E, %bx          # yellow
        movw $2, %cx
        int $0x10
        movb $0x0E, %ah
        movb $'o', %al
        int $0x10
        movb $'k', %al
        int $0x10
        EXIT 7
hello:  .ascii "hello$"
