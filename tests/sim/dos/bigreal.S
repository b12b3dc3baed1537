# Big real mode as the update program sets it up: A20 through the keyboard
# controller (bounded waits), the descriptor table, CR0.PE on, FS = 10h,
# PE off, FS = 0; then flat reads of the ROM area, the configuration window
# and memory above 1 MB, and the address 1 MB below the one written there
# (free bytes of the DOS data area). --defsym NOA20=1 leaves A20 off, NOFLAT=1 skips the
# switch, DOSREAD=1 reads 4 bytes of DATA.TXT through DOS between the switch
# and the flat reads.
        .include "macros.inc"
        START
.ifndef NOA20
        call kbc_wait
        movb $0xD1, %al
        outb %al, $0x64
        call kbc_wait
        movb $0xDF, %al
        outb %al, $0x60
        call kbc_wait
.endif
.ifndef NOFLAT
        movw $gdt, %bx
        call linear_dsbx
        movl %eax, gdtr + 2
        cli
        lgdtl gdtr
        movl %cr0, %eax
        orb $1, %al
        movl %eax, %cr0
        jmp 1f
1:      movw $0x10, %bx
        movw %bx, %fs
        andb $0xFE, %al
        movl %eax, %cr0
        jmp 2f
2:      xorw %bx, %bx
        movw %bx, %fs
        sti
.else
        xorw %bx, %bx
        movw %bx, %fs
.endif
.ifdef DOSREAD
        movw $dosfile, %dx
        movw $0x3D00, %ax
        int $0x21
        movw %ax, %bx
        movw $dosbuf, %dx
        movw $4, %cx
        movb $0x3F, %ah
        int $0x21
        movb $0x3E, %ah
        int $0x21
.endif
        addr32 movl %fs:0xF8000, %eax      # the firmware record's signature
        call print_hex
        addr32 movl %fs:0xE0000000, %eax   # bus 0 device 0: vendor and device
        call print_hex
        addr32 movl $0x12345678, %fs:0x1005F0
        addr32 movl %fs:0x1005F0, %eax
        call print_hex
        addr32 movl %fs:0x5F0, %eax        # the same bytes when A20 is off
        call print_hex
        addr32 movl %fs:0xFFFFFFFC, %eax   # nothing there
        call print_hex
        EXIT 0

kbc_wait:                                  # at most 65536 status reads
        movw $0, %cx
1:      inb $0x64, %al
        testb $2, %al
        loopnz 1b
        ret

dosfile: .asciz "DATA.TXT"
dosbuf: .long 0
        .include "lib.inc"
