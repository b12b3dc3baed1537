/* The program's entry. DOS starts it with DS = ES = the PSP segment, CS at
 * the code segment and SS:SP from the header. Nothing here runs a 32-bit
 * instruction before the processor has shown itself to be a 386 or later;
 * on an older one the program says so and ends with exit code 1. Then: DS,
 * ES and SS the data segment right behind the code, ESP at its top, the
 * BSS zeroed, FS and GS 0, and on to dosStart(psp). */
        .code16
        .section .text.start,"ax",@progbits
        .globl  _start
        .type   _start, @function
_start:
        movw    %cs, %bx
        addw    $__data_para, %bx       /* the data segment */
        movw    %bx, %ds                /* for the message below */

        /* The 8086 and 80186 hold FLAGS bits 12-15 set; the 286 in real mode
           holds them clear; a 386 lets IOPL and NT (bits 12-14) be written.
           Under a V86 monitor (MSW bit 0 set) the flags test may be refused,
           but only a 386 or later runs one. */
        pushf
        popw    %ax
        movw    %ax, %cx                /* the flags as they were */
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      not386                  /* 8086 or 80186 */
        smsw    %ax                     /* a 286 instruction: the 8086 is out */
        testb   $1, %al
        jnz     is386                   /* protected or V86 mode */
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %cx
        popf
        testw   $0x7000, %ax
        jz      not386                  /* 286 */

is386:  cli
        movw    %bx, %ss
        movl    $__stack_top, %esp
        sti
        movw    %es, %dx                /* the PSP */
        movw    %bx, %es
        xorw    %ax, %ax
        movw    %ax, %fs                /* FS serves flat memory: base 0 */
        movw    %ax, %gs
        cld

        movl    $__bss_start, %edi      /* the BSS, zeroed */
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb %al, %es:(%edi)

        movzwl  %dx, %edx
        pushl   %edx
        calll   dosStart                /* does not return */
        hlt

not386:
        movw    $needs386, %dx
        movb    $0x09, %ah              /* DOS: write $-terminated text */
        int     $0x21
        movw    $0x4C01, %ax            /* DOS: end with exit code 1 */
        int     $0x21
        .size   _start, .-_start

        .section .rodata.needs386,"a",@progbits
needs386:
        .ascii  "This program needs an 80386 processor or later.\r\n$"
