# What DOS hands the program: the command tail at PSP:80h and, behind the
# environment's double NUL and the word 1, the program's full path.
        .include "macros.inc"
        START
        movw %es, %bp
        movzbw %es:0x80, %cx             # the tail, as stored
        movw $0x81, %dx
        pushw %ds
        pushw %es
        popw %ds
        movw $1, %bx
        movb $0x40, %ah
        int $0x21
        popw %ds
        movw $crlf, %dx
        movw $2, %cx
        movb $0x40, %ah
        int $0x21
        movw %es:0x2C, %es               # the environment
        xorw %di, %di
1:      cmpw $0, %es:(%di)               # find the double NUL
        je 2f
        incw %di
        jmp 1b
2:      movw %es:2(%di), %ax             # the count of strings behind it
        movzwl %ax, %eax
        call print_hex
        addw $4, %di
        movw %di, %si
        xorw %cx, %cx
3:      cmpb $0, %es:(%si)
        je 4f
        incw %si
        incw %cx
        jmp 3b
4:      movw %di, %dx
        pushw %es
        popw %ds
        movw $1, %bx
        movb $0x40, %ah
        int $0x21
        EXIT 0
crlf:   .ascii "\r\n"
        .include "lib.inc"
