/* MOVEREAD.EXE's INT 21h hook. Any call but AH=3Fh (read from a handle)
 * goes on to DOS untouched. A read is made by DOS first; when it delivered
 * bytes, routeRead(segment, offset, count) moves them out through the BIOS
 * block move and back into the caller's buffer, on the hook's own stack with
 * DS = ES = SS the program's data segment, and the caller gets DOS's
 * answer: AX the bytes read, the carry clear. A failed read keeps DOS's
 * AX and carry. The eight bytes in front of the entry name the hook, so a
 * second start finds the resident copy through the vector. */
        .code16
        .section .text.moveread,"ax",@progbits

HOOK_STACK_BYTES = 2048

        .globl  moveReadSignature
moveReadSignature:
        .ascii  "MOVEREAD"
        .globl  moveReadEntry
        .type   moveReadEntry, @function
moveReadEntry:
        cmpb    $0x3F, %ah
        jne     1f
        cmpb    $0, %cs:busy
        je      2f
1:      ljmpw   *%cs:previousDos

2:      pushfw
        lcallw  *%cs:previousDos        /* DOS's read into DS:DX */
        jc      4f
        testw   %ax, %ax
        jz      3f
        movb    $1, %cs:busy
        pushal
        pushw   %ds
        pushw   %es
        movw    %ss, %cs:callerStack+2
        movw    %sp, %cs:callerStack
        movw    %ds, %bx                /* the caller's buffer segment */
        movw    %cs:residentData, %cx
        movw    %cx, %ss
        movl    $hookStack+HOOK_STACK_BYTES, %esp
        movw    %cx, %ds
        movw    %cx, %es
        cld
        movzwl  %ax, %eax
        movzwl  %dx, %edx
        movzwl  %bx, %ebx
        pushl   %eax                    /* count */
        pushl   %edx                    /* offset */
        pushl   %ebx                    /* segment */
        calll   routeRead
        cli
        movw    %cs:callerStack+2, %ss
        movw    %cs:callerStack, %sp
        popw    %es
        popw    %ds
        popal
        movb    $0, %cs:busy
3:      clc
        /* The carry into the caller's flags word; the rest as it called. */
4:      pushw   %bp
        movw    %sp, %bp
        jc      5f
        andw    $0xFFFE, 6(%bp)
        popw    %bp
        iret
5:      orw     $0x0001, 6(%bp)
        popw    %bp
        iret
        .size   moveReadEntry, .-moveReadEntry

        .globl  previousDos
previousDos:
        .long   0                       /* offset, segment */
        .globl  residentData
residentData:
        .word   0                       /* the data segment the hook runs in */
busy:
        .byte   0
        .align  4
callerStack:
        .long   0                       /* SP, SS */

        .section .bss.moveread,"aw",@nobits
        .align  16
hookStack:
        .space  HOOK_STACK_BYTES
