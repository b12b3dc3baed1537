# The update program's last steps by hand: one software SMI that stores
# KovLumUtility (an update request for \SHIP.EXE, image at 300h), the
# command interpreter's "pause", the reset flag and the jump to the reset
# entry. Writes the SMI status byte and the EXEC results.
        .include "macros.inc"
        START
        movw $name, %bx
        call linear_dsbx
        movl %eax, blk + 16
        movw $req, %bx
        call linear_dsbx
        movl %eax, blk + 28
        movw $blk, %bx
        call linear_dsbx
        movl %eax, blk + 36
        movl %eax, %ebx                  # EBX: the block
        leal 32(%ebx), %esi              # ESI: its command/status field
        movw $0x03EF, %ax                # set variable
        movw $0xB2, %dx                  # the demo board's SMI_CMD
        outb %al, %dx
        movzbl blk + 33, %eax            # the status the handler left
        call print_hex

        movw %ds, tailseg                # EXEC the command interpreter: /C pause
        pushw %ds
        popw %es
        movw $pblock, %bx
        movw $comspec, %dx
        movw $0x4B00, %ax
        int $0x21
        sbbl %eax, %eax                  # CF alone
        andl $0x10000, %eax
        call print_hex
        movb $0x4D, %ah                  # its return code
        int $0x21
        movzwl %ax, %eax
        call print_hex

        movw $0x40, %ax                  # warm start: reset flag, then the reset entry
        movw %ax, %es
        movw $0x1234, %es:0x72
        ljmp $0xFFFF, $0x0000

        .balign 4
blk:    .byte 0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D
        .byte 0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2
        .long 0                          # name address
        .long 7                          # attributes
        .long reqend - req               # data size
        .long 0                          # data address
        .long 0x03EF                     # command
        .long 0                          # GUID address
name:   .word 'K', 'o', 'v', 'L', 'u', 'm', 'U', 't', 'i', 'l', 'i', 't', 'y', 0
req:    .byte 2                          # kind
        .word 0x0001                     # flags: /C
        .byte reqend - req               # total size
        .long 0x300                      # place offset
        .byte 0
        .word '\\', 'S', 'H', 'I', 'P', '.', 'E', 'X', 'E'
reqend:
pblock: .word 0                          # the parent's environment
        .word tail
tailseg: .word 0
        .long 0xFFFFFFFF, 0xFFFFFFFF     # no FCBs
tail:   .byte 9
        .ascii " /C pause\r"
comspec: .asciz "C:\\COMMAND.COM"
        .include "lib.inc"
