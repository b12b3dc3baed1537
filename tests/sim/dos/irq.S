# The timer's interrupt through the real-mode vector table. With interrupts
# off the program runs longer than a timer period and then through the
# switch to protected mode and back (as big real mode is set up); the tick
# that waited at the interrupt controller comes after STI, in real mode,
# through the BIOS's INT 08h handler, which calls INT 1Ch (hooked here to
# count). Then HLT waits for the next tick. Writes: INT 1Ch calls after the
# switch, the BIOS tick count's growth, INT 1Ch calls after HLT.
# --defsym STI_IN_PM=1 enables interrupts inside the protected-mode window:
# a PC would take the tick through the real-mode table as if it were an IDT.
        .include "macros.inc"
        START
        xorw %ax, %ax
        movw %ax, %es
        movw $hook1c, %es:0x70           # INT 1Ch: our counter
        movw %cs, %es:0x72
        movl %es:0x46C, %eax
        movl %eax, ticks
        cli
        movl $70000, %ecx                # more than a timer period without interrupts
1:      decl %ecx
        jnz 1b
        movw $gdt, %bx
        call linear_dsbx
        movl %eax, gdtr + 2
        lgdtl gdtr
        movl %cr0, %eax
        orb $1, %al
        movl %eax, %cr0
        jmp 2f
2:
.ifdef STI_IN_PM
        sti
        nop
.endif
        andb $0xFE, %al
        movl %eax, %cr0
        jmp 3f
3:      sti
        nop
        movzwl count, %eax
        call print_hex
        movl %es:0x46C, %eax
        subl ticks, %eax
        call print_hex
        hlt                              # until the next tick
        movzwl count, %eax
        call print_hex
        EXIT 0

hook1c: incw %cs:count
        iret

count:  .word 0
ticks:  .long 0
        .include "lib.inc"
