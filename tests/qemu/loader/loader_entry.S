/* The loader's entry, from the boot sector at 1000h:0000h with the boot
 * drive in DL: CS = DS = ES = SS (one 64 KB segment for code, data and the
 * stacks), the BSS zeroed, and on to loaderMain(drive).
 *
 * runProgram(start) starts a loaded DOS program with the registers DOS gives
 * one and returns its exit code once a service has called
 * leaveProgram(code); the loader's registers and stack wait meanwhile. */
        .code16
        .section .text.start,"ax",@progbits
        .globl  _start
        .type   _start, @function
_start:
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        cld
        movzbl  %dl, %edx
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb %al, %es:(%edi)
        pushl   %edx
        calll   loaderMain              /* does not return */
1:      hlt
        jmp     1b
        .size   _start, .-_start

/* struct StartRegisters { uint16_t cs, ip, ss, sp, ds, es, ax, bx, cx, dx,
 * si, di, bp; } */
        .section .text.runProgram,"ax",@progbits
        .globl  runProgram
        .type   runProgram, @function
runProgram:
        pushal
        pushfl
        movl    %esp, mainStack
        movl    40(%esp), %esi          /* behind PUSHAD, the flags and the return address */
        xorl    %eax, %eax              /* the upper halves as a fresh DOS leaves them */
        xorl    %ebx, %ebx
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %edi, %edi
        xorl    %ebp, %ebp
        cli
        movw    4(%esi), %ss
        movzwl  6(%esi), %esp
        pushw   $0x0202                 /* flags: interrupts on */
        pushw   0(%esi)                 /* CS */
        pushw   2(%esi)                 /* IP */
        movw    12(%esi), %ax
        movw    14(%esi), %bx
        movw    16(%esi), %cx
        movw    18(%esi), %dx
        movw    22(%esi), %di
        movw    24(%esi), %bp
        movw    10(%esi), %es
        pushw   8(%esi)                 /* DS, loaded last */
        movw    20(%esi), %si
        andl    $0xFFFF, %esi
        popw    %ds
        iret
        .size   runProgram, .-runProgram

        .globl  leaveProgram
        .type   leaveProgram, @function
leaveProgram:
        cli
        movzbl  4(%esp), %eax
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %bx, %ss
        movl    mainStack, %esp
        movl    %eax, 32(%esp)          /* EAX of the PUSHAD behind the flags */
        movb    $0, inService
        popfl
        popal
        retl
        .size   leaveProgram, .-leaveProgram

        .section .bss.mainStack,"aw",@nobits
        .align  4
mainStack:
        .long   0
