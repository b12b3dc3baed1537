# A write-behind disk cache: files written one way each, then the warm
# restart. The first line is the cache's answer to its installation check
# (INT 2Fh AX=4A10h BX=0000h). A.TXT is committed (AH=68h), C.TXT closed and
# DOS's buffers flushed (AH=0Dh), D.TXT closed and the cache asked to write
# back (INT 2Fh AX=4A10h BX=0001h), B.TXT (which held "old!") only closed,
# E.TXT committed.
        .include "macros.inc"
        START
        movw $0x4A10, %ax                # 1 the cache's installation check
        xorw %bx, %bx
        int $0x2F
        movzwl %ax, %eax
        call print_hex
        movw $nameA, %dx
        call make
        movb $0x68, %ah                  # commit
        int $0x21
        call close
        movw $nameC, %dx
        call make
        call close
        movb $0x0D, %ah                  # disk reset
        int $0x21
        movw $nameD, %dx
        call make
        call close
        movw $0x4A10, %ax                # the cache's write-back
        movw $1, %bx
        int $0x2F
        movw $nameB, %dx
        call make
        call close
        movw $nameE, %dx
        call make
        movb $0x68, %ah
        int $0x21
        call close
        ljmp $0xFFFF, $0x0000            # the warm restart

make:                                    # creates DS:DX and writes "new!"; BX the handle
        xorw %cx, %cx
        movb $0x3C, %ah
        int $0x21
        movw %ax, %bx
        movw $text, %dx
        movw $4, %cx
        movb $0x40, %ah
        int $0x21
        ret

close:
        movb $0x3E, %ah
        int $0x21
        ret

nameA:  .asciz "A.TXT"
nameB:  .asciz "B.TXT"
nameC:  .asciz "C.TXT"
nameD:  .asciz "D.TXT"
nameE:  .asciz "E.TXT"
text:   .ascii "new!"
        .include "lib.inc"
