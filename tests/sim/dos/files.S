# DOS file and memory services with their errors. Each step writes one
# line: bit 16 the carry flag, bits 15..0 AX (DX:AX for a seek).
        .include "macros.inc"
        START
        movw %es, %bp                    # the PSP
        movw $out, %dx                   # 1 create OUT.TXT
        xorw %cx, %cx
        movb $0x3C, %ah
        int $0x21
        call result
        movw %ax, %bx
        movw $data, %dx                  # 2 write 4 bytes
        movw $4, %cx
        movb $0x40, %ah
        int $0x21
        call result
        movb $0x3E, %ah                  # 3 close
        int $0x21
        call resultcf
        movw $outLower, %dx              # 4 open out.txt for reading
        movw $0x3D00, %ax
        int $0x21
        call result
        movw %ax, %bx
        movw $buf, %dx                   # 5 read up to 16 bytes
        movw $16, %cx
        movb $0x3F, %ah
        int $0x21
        call result
        movw $0x4202, %ax                # 6 seek to the end: the size
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x21
        pushfw
        shll $16, %edx
        movw %ax, %dx
        movl %edx, %eax
        popfw
        call result32
        movb $0x3E, %ah                  # 7 close
        int $0x21
        call resultcf
        movw $missing, %dx               # 8 open a missing file
        movw $0x3D00, %ax
        int $0x21
        call result
        movw $nodir, %dx                 # 9 open in a missing directory
        movw $0x3D00, %ax
        int $0x21
        call result
        movw $ro, %dx                    # 10 open RO.TXT for writing
        movw $0x3D01, %ax
        int $0x21
        call result
        movw $out, %dx                   # 11 delete OUT.TXT, twice
        movb $0x41, %ah
        int $0x21
        call resultcf
        movb $0x41, %ah
        int $0x21
        call result
        movw $99, %bx                    # 12 close a handle never opened
        movb $0x3E, %ah
        int $0x21
        call result
        movw %bp, %es                    # 13 shrink the program's block to 4 KB + 64 KB
        movw $0x1100, %bx
        movb $0x4A, %ah
        int $0x21
        call resultcf
        movw $0xFFFF, %bx                # 14 ask for too much: 8, BX the largest
        movb $0x48, %ah
        int $0x21
        call result
        movb $0x48, %ah                  # 15 ... which can then be had
        int $0x21
        movw %ax, %si
        sbbw %ax, %ax                    # CF only: the segment varies
        andl $0xFFFF, %eax
        call print_hex
        movw $1, %bx                     # 16 nothing left
        movb $0x48, %ah
        int $0x21
        call result
        movw %si, %es                    # 17 free the block, then a bogus one
        movb $0x49, %ah
        int $0x21
        call resultcf
        movw $0x1234, %ax
        movw %ax, %es
        movb $0x49, %ah
        int $0x21
        call result
        EXIT 0

resultcf:                                # success leaves AX undefined: CF alone, or CF:AX on failure
        jc result
        pushl %eax
        xorl %eax, %eax
        call print_hex
        popl %eax
        ret
result32:                                # prints EAX with CF in front
        pushl %eax
        jnc 1f
        movl $0x10000, %eax
1:      call print_hex
        popl %eax
        ret

out:      .asciz "OUT.TXT"
outLower: .asciz "\\out.txt"
missing:  .asciz "\\MISSING.TXT"
nodir:    .asciz "NODIR\\X.TXT"
ro:       .asciz "RO.TXT"
data:     .ascii "data"
buf:      .fill 16, 1, 0
        .include "lib.inc"
