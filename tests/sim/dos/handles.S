# The current drive and what a program does with its handles: the device
# information of handle 1 and of a file, a duplicate that shares the file's
# position, and the console put on handle 1 for a while (as a program does
# around a child whose output must reach the screen) and taken off again.
# Each step writes one line, bit 16 the carry flag and AX (or DX) the result.
        .include "macros.inc"
        START
        movb $0x19, %ah                  # 1 current drive: AL, 0 for A:
        int $0x21
        movzbw %al, %ax
        call result
        movw $0x4400, %ax                # 2 device information of handle 1
        movw $1, %bx
        int $0x21
        movw %dx, %ax
        call result
        movw $file, %dx                  # 3 create FILE.TXT, then its information
        xorw %cx, %cx
        movb $0x3C, %ah
        int $0x21
        movw %ax, %si                    # SI: the file
        movw %ax, %bx
        movw $0x4400, %ax
        int $0x21
        movw %dx, %ax
        call result
        movb $0x45, %ah                  # 4 a duplicate of it
        movw %si, %bx
        int $0x21
        movw %ax, %di                    # DI: the duplicate
        movw $3, %ax
        adcw $0, %ax                     # 3 when it worked (AX held the handle)
        call result
        movw %si, %bx                    # 5 two bytes through the file's handle ...
        movw $text, %dx
        movw $2, %cx
        movb $0x40, %ah
        int $0x21
        movw %di, %bx                    #   ... and the duplicate's position is 2
        movw $0x4201, %ax
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x21
        call result
        movb $0x3E, %ah                  # 6 closing the file's handle leaves the duplicate open
        movw %si, %bx
        int $0x21
        movw %di, %bx
        movw $text, %dx
        movw $2, %cx
        movb $0x40, %ah
        int $0x21
        call result
        movb $0x3E, %ah
        int $0x21
        movb $0x45, %ah                  # 7 keep standard output, put CON on handle 1
        movw $1, %bx
        int $0x21
        movw %ax, %si                    # SI: standard output kept
        movw $con, %dx
        movw $0x3D01, %ax
        int $0x21
        movw %ax, %di                    # DI: CON
        movw %di, %bx
        movw $1, %cx
        movb $0x46, %ah
        int $0x21
        pushfw
        movw $1, %bx                     #   the screen gets this, whatever standard output was
        movw $text, %dx
        movw $textEnd - text, %cx
        movb $0x40, %ah
        int $0x21
        movw %si, %bx                    #   standard output back on handle 1
        movw $1, %cx
        movb $0x46, %ah
        int $0x21
        movb $0x3E, %ah
        int $0x21
        movw %di, %bx
        movb $0x3E, %ah
        int $0x21
        popfw
        movw $0x46, %ax
        call result
        movw $0x4400, %ax                # 8 handle 1 is standard output again
        movw $1, %bx
        int $0x21
        movw %dx, %ax
        call result
        EXIT 0

file:   .asciz "FILE.TXT"
con:    .asciz "CON"
text:   .ascii "on screen"
textEnd:
        .include "lib.inc"
