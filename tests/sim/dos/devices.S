# DOS's character devices on a PC without ports for them: CON in any
# folder and with any extension, NUL, the printer (a critical error, then
# the answer from the keyboard) and CLOCK$. Each step writes one line, bit
# 16 the carry flag and AX the result.
        .include "macros.inc"
        START
        movw $con, %dx                   # 1 open TOOLS\CON.TXT: the console
        movw $0x3D01, %ax
        int $0x21
        call result
        movw %ax, %bx
        movw $text, %dx                  # 2 write to it: the screen
        movw $textEnd - text, %cx
        movb $0x40, %ah
        int $0x21
        call result
        movb $0x3E, %ah
        int $0x21
        movw $nul, %dx                   # 3 create NUL.DAT: the null device, no file
        xorw %cx, %cx
        movb $0x3C, %ah
        int $0x21
        call result
        movw %ax, %bx
        movw $text, %dx                  # 4 write to it: swallowed
        movw $textEnd - text, %cx
        movb $0x40, %ah
        int $0x21
        call result
        movw $buf, %dx                   # 5 read from it: at the end at once
        movw $8, %cx
        movb $0x3F, %ah
        int $0x21
        call result
        movb $0x3E, %ah
        int $0x21
        movw $nuldir, %dx                # 6 NUL in a missing folder: no device
        movw $0x3D00, %ax
        int $0x21
        call result
        movw $nul, %dx                   # 7 delete NUL.DAT: devices are not deleted
        movb $0x41, %ah
        int $0x21
        call result
        movw $4, %bx                     # 8 write to PRN (handle 4): no printer, "F"ail
        movw $text, %dx
        movw $3, %cx
        movb $0x40, %ah
        int $0x21
        call result
        movb $0x40, %ah                  # 9 again, "R"etry then "I"gnore
        int $0x21
        call result
        movw $clock, %dx                 # 10 CLOCK$: days since 1980, minutes, hours
        movw $0x3D00, %ax
        int $0x21
        movw %ax, %bx
        movw $buf, %dx
        movw $6, %cx
        movb $0x3F, %ah
        int $0x21
        call result
        movl buf, %eax
        call print_hex
        EXIT 0

con:    .asciz "TOOLS\\con.txt"
nul:    .asciz "NUL.DAT"
nuldir: .asciz "NODIR\\NUL"
clock:  .asciz "CLOCK$"
text:   .ascii "on screen"
textEnd:
buf:    .fill 8, 1, 0
        .include "lib.inc"
