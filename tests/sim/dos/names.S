# Names as DOS takes them and the drives it knows: each entry of the table
# opens (3Dh), creates (3Ch) or deletes (41h) a path and writes one line,
# bit 16 the carry flag and AX the error on failure; a successful open reads
# up to 4 bytes and writes them instead (as a little-endian number), a
# successful create writes 0 and closes the file.
        .include "macros.inc"
        START
        movw $table, %si
next:   movb (%si), %ah                  # function; 0 ends the table
        testb %ah, %ah
        jz done
        movb 1(%si), %al                 # access mode
        leaw 2(%si), %dx                 # the path
        movw %ax, %bp
        int $0x21
        jc failed
        movw %ax, %bx                    # the handle, unless it was a delete
        movw %bp, %ax
        cmpb $0x3D, %ah
        jne created
        movl $0, buf
        movw $buf, %dx
        movw $4, %cx
        movb $0x3F, %ah
        int $0x21
        movl buf, %eax
        call print_hex
        jmp close
created:
        xorl %eax, %eax
        call print_hex
        cmpb $0x41, %ah
        je skip
close:  movb $0x3E, %ah
        int $0x21
        jmp skip
failed: movzwl %ax, %eax
        orl $0x10000, %eax
        call print_hex
skip:   addw $2, %si                     # past the path and its NUL
1:      lodsb
        testb %al, %al
        jnz 1b
        jmp next
done:   EXIT 0

        .macro ENTRY function, mode, path
        .byte \function, \mode
        .asciz "\path"
        .endm
table:
        ENTRY 0x3C, 0, "lower.txt"             # created as LOWER.TXT
        ENTRY 0x3C, 0, "LongFileName.Text"     # cut to LONGFILE.TEX
        ENTRY 0x3D, 0, "\\longfile.tex"        # ... and found there
        ENTRY 0x3D, 0, "C:\\TOOLS\\..\\DATA.TXT"
        ENTRY 0x3D, 0, "D:\\DATA.TXT"          # another drive
        ENTRY 0x3D, 0, "D:DATA.TXT"
        ENTRY 0x3D, 0, "DATA.TXT"              # the current drive, C:
        ENTRY 0x3D, 0, "D:\\LONGERNA.TXT"      # longername.txt on the host: DOS cannot see it
        ENTRY 0x3C, 0, "A+B.TXT"               # characters DOS refuses
        ENTRY 0x3C, 0, "A B.TXT"
        ENTRY 0x3C, 0, "A.B.C"
        ENTRY 0x3C, 0, "A;B"
        ENTRY 0x3D, 0, "DATA?.TXT"
        ENTRY 0x3D, 0, "TOOLS\\\\DATA.TXT"     # an empty component
        ENTRY 0x3D, 0, "\\..\\DATA.TXT"        # above the root
        ENTRY 0x3D, 0, "Q:\\DATA.TXT"          # no such drive
        ENTRY 0x3D, 0, "NODIR\\DATA.TXT"
        ENTRY 0x3C, 0, "NODIR\\NEW.TXT"
        ENTRY 0x41, 0, "MISSING.TXT"
        .byte 0
buf:    .long 0
        .include "lib.inc"
