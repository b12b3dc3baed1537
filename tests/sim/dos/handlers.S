# The program's own INT 24h and INT 23h handlers, called as MS-DOS calls
# them. The board's sector at byte 6 of a file cannot be read: BAD.TXT
# (8 bytes) meets it, GOOD.TXT (4 bytes) does not. Each step writes one line.
#   ABORT=1       the INT 24h handler answers Abort at once
#   RETF_STC=1    the INT 23h handler returns with RETF and the carry set
#   RETF_CLC=1    ... with RETF and the carry clear
        .include "macros.inc"
        START
        movw $0x2524, %ax                # INT 24h: crit
        movw $crit, %dx
        int $0x21
        movw $0x2523, %ax                # INT 23h: brk
        movw $brk, %dx
        int $0x21
        movw $bad, %dx                   # SI: BAD.TXT
        movw $0x3D00, %ax
        int $0x21
        movw %ax, %si
.ifdef ABORT
        movb $2, answers
.else
        movb $3, answers                 # 1 Fail: error 53h
.endif
        call readit
        movw seenAX, %ax                 # 2 what the handler met: AH flags, AL drive, DI code
        shll $16, %eax
        movw seenDI, %ax
        call print_hex
        movzwl stackAX, %eax             # 3 the caller's AX on the handler's stack
        call print_hex
        movl $0x5A5A5A5A, buf            # 4 Ignore: as if read ...
        movw $0, calls
        movb $0, answers
        call readit
        movl buf, %eax                   # 5 ... the buffer as it was
        call print_hex
        movw $0, calls                   # 6 Retry, then Fail: the handler is called twice
        movb $1, answers
        movb $3, answers + 1
        call readit
        movzwl calls, %eax               # 7
        call print_hex
        movw $good, %dx                  # 8 GOOD.TXT: 4 bytes read, then Ctrl-Break comes
        movw $0x3D00, %ax
        int $0x21
        movw %ax, %bx
        movw $buf, %dx
        movw $4, %cx
        movb $0x3F, %ah
        int $0x21
        call result
        movb $0x30, %ah                  # 9 the call Ctrl-Break met runs again
        int $0x21
        andl $0xFFFF, %eax
        call print_hex
        movzwl breaks, %eax              # 10 the INT 23h handler was called once
        call print_hex
        EXIT 0

readit:                                  # BAD.TXT from its start, 8 bytes; prints CF:AX
        movw $0x4200, %ax
        movw %si, %bx
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x21
        movw $buf, %dx
        movw $8, %cx
        movw $0x3F00, %ax
        int $0x21
        call result
        ret

crit:                                    # AL: the next answer
        movw %ax, %cs:seenAX
        movw %di, %cs:seenDI
        movw %sp, %bp
        movw 6(%bp), %ax                 # behind IP, CS, FLAGS into DOS: the caller's AX
        movw %ax, %cs:stackAX
        pushw %bx
        movw %cs:calls, %bx
        movb %cs:answers(%bx), %al
        incw %cs:calls
        popw %bx
        iret

brk:
        incw %cs:breaks
.ifdef RETF_STC
        stc
        lret
.else
.ifdef RETF_CLC
        clc
        lret
.else
        iret
.endif
.endif

bad:     .asciz "BAD.TXT"
good:    .asciz "GOOD.TXT"
seenAX:  .word 0
seenDI:  .word 0
stackAX: .word 0
calls:   .word 0
breaks:  .word 0
answers: .byte 0, 0, 0, 0
buf:     .long 0, 0
        .include "lib.inc"
