# Never ends: the instruction limit must.
        .include "macros.inc"
        START ds=0
1:      jmp 1b
