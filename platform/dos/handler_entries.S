/* The program's own handlers of INT 24h and INT 23h, taken while it reads
 * and writes files (interrupt_handlers.cpp installs them).
 *
 * criticalErrorEntry: DOS calls INT 24h when a disk (or device) fails; the
 * answer AL=3, Fail, makes the DOS call in progress fail (error 53h), so
 * the program meets its own read or write error instead of DOS's
 * "Abort, Retry, Ignore, Fail?", whose Ignore would hand it garbage as data
 * and whose Abort would end it with exit code 0 and a half-made copy.
 *
 * breakEntry: DOS calls INT 23h when it sees Ctrl-Break at a call. The
 * handler notes it and returns with IRET, so DOS goes on with the call; the
 * program ends the run itself at its next check, cleanly, or ignores it once
 * the request is stored. The note lives in the code segment: CS is all a
 * handler can count on. */
        .code16
        .section .text.handlers,"ax",@progbits

        .globl  criticalErrorEntry
        .type   criticalErrorEntry, @function
criticalErrorEntry:
        movb    $3, %al                 /* Fail the DOS call */
        iret
        .size   criticalErrorEntry, .-criticalErrorEntry

        .globl  breakEntry
        .type   breakEntry, @function
breakEntry:
        movb    $1, %cs:breakSeen
        iret
        .size   breakEntry, .-breakEntry

        .globl  breakSeen
        .type   breakSeen, @object
breakSeen:
        .byte   0
        .size   breakSeen, 1
