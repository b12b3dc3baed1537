/* The interrupt entries the loader installs: INT 20h and INT 21h, the DOS
 * services, and INT 10h, whose text output is copied to the console port
 * before the video BIOS gets the call. Each entry saves the caller's
 * registers on the caller's stack (PUSHAD, ES, DS: the layout of
 * dos::BiosRegs, followed by the IRET frame), copies them into `frame`,
 * switches to the loader's service stack and calls its service with a
 * pointer to the frame. The frame's registers, flags included, go back to
 * the caller. A call into the video BIOS made while a service runs goes
 * straight to the BIOS. */
        .code16
        .section .text.interrupts,"ax",@progbits

FRAME_BYTES = 42                /* PUSHAD, ES, DS, IP, CS, FLAGS */
SERVICE_STACK_BYTES = 4096

/* SERVICE handler: the caller's frame to `frame`, handler(&frame) on the
 * service stack with interrupts as given by \interrupts (sti or cli), the
 * frame back. Leaves with the caller's stack and registers loaded. */
        .macro  SERVICE handler, interrupts
        pushw   %ds
        pushw   %es
        pushal
        movw    %ss, %cs:callerStack+2
        movw    %sp, %cs:callerStack
        movw    %ss, %ax
        movw    %ax, %ds
        movzwl  %sp, %esi
        movw    %cs, %ax
        movw    %ax, %es
        movl    $frame, %edi
        movl    $FRAME_BYTES, %ecx
        cld
        rep movsb (%esi), %es:(%edi)
        movw    %ax, %ds
        movw    %ax, %ss
        movl    $serviceStack+SERVICE_STACK_BYTES, %esp
        movb    $1, inService
        \interrupts
        pushl   $frame
        calll   \handler
        cli
        movb    $0, inService
        movw    callerStack+2, %es
        movzwl  callerStack, %edi
        movl    $frame, %esi
        movl    $FRAME_BYTES, %ecx
        cld
        rep movsb (%esi), %es:(%edi)
        movw    callerStack+2, %ss
        movzwl  callerStack, %esp
        popal
        popw    %es
        popw    %ds
        .endm

        .globl  dosEntry
        .type   dosEntry, @function
dosEntry:
        SERVICE serveDos, sti
        iret
        .size   dosEntry, .-dosEntry

        .globl  terminateEntry
        .type   terminateEntry, @function
terminateEntry:
        SERVICE serveTerminate, sti
        iret
        .size   terminateEntry, .-terminateEntry

        .globl  videoEntry
        .type   videoEntry, @function
videoEntry:
        cmpb    $0, %cs:inService
        jne     1f
        SERVICE serveVideo, cli
1:      ljmpw   *%cs:videoBios
        .size   videoEntry, .-videoEntry

        .section .bss.interrupts,"aw",@nobits
        .globl  inService
        .align  4
callerStack:
        .long   0                       /* SP, SS */
frame:
        .space  FRAME_BYTES
inService:
        .byte   0
        .align  16
serviceStack:
        .space  SERVICE_STACK_BYTES
