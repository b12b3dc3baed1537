# INT 16h: peek, read, store a keystroke and read it back (it comes before
# the keys still typed), then one read more than there are keys.
        .include "macros.inc"
        START
        movb $0x01, %ah                  # peek: ZF clear, AX the key
        int $0x16
        pushfw
        popw %dx
        andl $0x40, %edx                 # ZF
        shll $10, %edx                   # to bit 16
        movzwl %ax, %eax
        orl %edx, %eax
        call print_hex
        movb $0x00, %ah                  # read it
        int $0x16
        movzwl %ax, %eax
        call print_hex
        movw $0x3B00, %cx                # store F1
        movb $0x05, %ah
        int $0x16
        movzbl %al, %eax
        call print_hex
        movb $0x00, %ah                  # F1 first
        int $0x16
        movzwl %ax, %eax
        call print_hex
        movb $0x00, %ah                  # then the next typed key
        int $0x16
        movzwl %ax, %eax
        call print_hex
        movb $0x00, %ah                  # none left: the run ends here
        int $0x16
        EXIT 0
        .include "lib.inc"
