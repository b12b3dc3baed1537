# Model-specific registers and CPUID as the board answers them: NB_CFG read,
# bit 46 set by read-modify-write, read again; the CPUID vendor and family.
        .include "macros.inc"
        START
        movl $0xC001001F, %ecx
        rdmsr
        pushl %eax
        call print_hex
        movl %edx, %eax
        call print_hex
        popl %eax
        orl $0x4000, %edx                # bit 46: EnableCf8ExtCfg
        wrmsr
        xorl %eax, %eax
        xorl %edx, %edx
        rdmsr
        call print_hex
        movl %edx, %eax
        call print_hex
        xorl %eax, %eax                  # CPUID 0: vendor in EBX, EDX, ECX
        cpuid
        movl %ebx, %eax
        call print_hex
        movl $1, %eax                    # CPUID 1: family, model, stepping
        cpuid
        call print_hex
        EXIT 0
        .include "lib.inc"
