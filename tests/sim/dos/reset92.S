# Port 92h: A20 on through the fast gate, then bit 0 written as 1, which
# resets a PC's processor; the exit behind it is never reached.
        .include "macros.inc"
        START
        inb $0x92, %al
        orb $0x02, %al
        outb %al, $0x92
        orb $0x01, %al
        outb %al, $0x92
        EXIT 0
        .include "lib.inc"
