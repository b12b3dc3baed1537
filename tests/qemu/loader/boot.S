/* The boot sector. The BIOS loads it at 0000h:7C00h with the boot drive in
 * DL; it reads the loader (the __loader_sectors sectors behind it) to
 * 1000h:0000h through the BIOS's extended disk read and jumps there with DL
 * kept. When the read fails it says so on the loader's log port and on the
 * screen, and halts. */
        .code16
        .section .boot,"ax",@progbits
        .globl  bootSector
LOADER_SEGMENT = 0x1000
LOG_PORT = 0xEB

bootSector:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %ss
        movw    $0x7C00, %sp
        sti
        cld
        movb    %dl, drive
        movw    $packet, %si
        movb    $0x42, %ah              /* disk: extended read, DS:SI the address packet */
        int     $0x13
        jc      failed
        movb    drive, %dl
        ljmp    $LOADER_SEGMENT, $_start

failed:
        movw    $message, %si
1:      lodsb
        testb   %al, %al
        jz      2f
        outb    %al, $LOG_PORT
        movb    $0x0E, %ah              /* video: teletype AL */
        movw    $0x0007, %bx
        int     $0x10
        jmp     1b
2:      hlt
        jmp     2b

drive:  .byte   0
packet: .byte   16, 0                   /* size of the packet, reserved */
        .word   __loader_sectors        /* sectors to read */
        .word   0, LOADER_SEGMENT       /* buffer offset, segment */
        .quad   1                       /* first sector: the one behind this */
message:
        .asciz  "boot: the loader could not be read\r\n"
