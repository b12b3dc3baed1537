/* intcall(intNo, in, out): a software interrupt over a register image.
 * Called from -m16 code with the cdecl convention and a 32-bit return
 * address: 4(%esp) = intNo, 8(%esp) = in, 12(%esp) = out. SS = DS = ES.
 * The image is copied onto the stack and popped into the registers; after
 * the interrupt the registers are pushed back the same way and copied out.
 * Each vector has its own two-instruction stub, so no code is patched; the
 * vectors are listed once, in VECTORS, and the dispatch and the stubs are
 * generated from that list. */
        .code16
        .section .text.intcall,"ax",@progbits
        .globl  intcall
        .type   intcall, @function

/* The vectors served: VECTORS m calls the macro m with each of them. */
        .macro  VECTORS m
        \m     0x10
        \m     0x15
        \m     0x16
        \m     0x21
        \m     0x2F
        .endm
/* DX = the stub of the vector AL, if it is this one. */
        .macro  PICK vector
        movw    $int\vector, %dx
        cmpb    $\vector, %al
        je      1f
        .endm
/* The stub: INT n, RET. */
        .macro  STUB vector
int\vector:
        int     $\vector
        ret
        .endm

REGS_BYTES = 40                 /* sizeof(dos::BiosRegs) */
SAVED_BYTES = 32 + 4 + 2        /* PUSHAD, DS and ES, the stub offset */

intcall:
        movb    4(%esp), %al
        VECTORS PICK
        movw    $unknown, %dx
1:      pushal                          /* the caller's registers, all 32 bits */
        pushw   %ds
        pushw   %es
        pushw   %dx                     /* the stub for this vector */

        subw    $REGS_BYTES, %sp        /* the image, copied onto the stack */
        movzwl  %sp, %edi
        movl    REGS_BYTES+SAVED_BYTES+8(%esp), %esi
        movl    $REGS_BYTES/4, %ecx
        cld
        rep movsl (%esi), %es:(%edi)

        popal                           /* ESP's slot is skipped by POPAD */
        popw    %es
        popw    %ds
        popfl
        callw   *(%esp)                 /* the stub: INT n, RET */

        pushfl
        pushw   %ds
        pushw   %es
        pushal
        movzwl  %sp, %esp               /* a service may leave junk in ESP's upper half */
        movw    %ss, %ax                /* our data segment again */
        movw    %ax, %ds
        movw    %ax, %es
        cld
        movb    $1, intcallServiceRan      /* FS may have lost its flat limit */

        movl    REGS_BYTES+SAVED_BYTES+12(%esp), %edi
        testl   %edi, %edi
        jz      2f
        movzwl  %sp, %esi
        movl    $REGS_BYTES/4, %ecx
        rep movsl (%esi), %es:(%edi)
2:      addw    $REGS_BYTES+2, %sp      /* the image and the stub offset */
        popw    %es
        popw    %ds
        popal
        retl

        VECTORS STUB
unknown:
        stc                             /* no such service here: carry set */
        ret
        .size   intcall, .-intcall

        .section .bss.intcall,"aw",@nobits
        .globl  intcallServiceRan
        .type   intcallServiceRan, @object
intcallServiceRan:
        .byte   0
        .size   intcallServiceRan, 1
