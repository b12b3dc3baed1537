/* biosCall(vector, regs): a BIOS service over a register image (dos::BiosRegs,
 * in and out). Called from -m16 code with the cdecl convention and a 32-bit
 * return address: 4(%esp) = vector, 8(%esp) = regs. The image is copied onto
 * the stack and popped into the registers; afterwards they are pushed back
 * the same way and copied out. INT 10h goes to the vector the video BIOS had
 * before the loader put its own there, so the loader's screen output is not
 * taken for the program's. */
        .code16
        .section .text.biosCall,"ax",@progbits
        .globl  biosCall
        .type   biosCall, @function

REGS_BYTES = 40                 /* sizeof(dos::BiosRegs) */
SAVED_BYTES = 32 + 4 + 2        /* PUSHAD, DS and ES, the stub offset */

biosCall:
        movb    4(%esp), %al
        movw    $video, %dx
        cmpb    $0x10, %al
        je      1f
        movw    $disk, %dx
        cmpb    $0x13, %al
        je      1f
        movw    $system, %dx
        cmpb    $0x15, %al
        je      1f
        movw    $keyboard, %dx
        cmpb    $0x16, %al
        je      1f
        movw    $unknown, %dx
1:      pushal
        pushw   %ds
        pushw   %es
        pushw   %dx

        subw    $REGS_BYTES, %sp
        movzwl  %sp, %edi
        movl    REGS_BYTES+SAVED_BYTES+8(%esp), %esi
        movl    $REGS_BYTES/4, %ecx
        cld
        rep movsl (%esi), %es:(%edi)

        popal
        popw    %es
        popw    %ds
        popfl
        callw   *(%esp)

        pushfl
        pushw   %ds
        pushw   %es
        pushal
        movzwl  %sp, %esp
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld

        movl    REGS_BYTES+SAVED_BYTES+8(%esp), %edi
        movzwl  %sp, %esi
        movl    $REGS_BYTES/4, %ecx
        rep movsl (%esi), %es:(%edi)
        addw    $REGS_BYTES+2, %sp
        popw    %es
        popw    %ds
        popal
        retl

video:  pushfw
        lcallw  *%cs:videoBios
        ret
disk:   int     $0x13
        ret
system: int     $0x15
        ret
keyboard:
        int     $0x16
        ret
unknown:
        stc
        ret
        .size   biosCall, .-biosCall
