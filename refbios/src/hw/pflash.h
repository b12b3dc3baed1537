#ifndef __PFLASH_H
#define __PFLASH_H

#include "types.h" // u32

// A flash device of the Intel command set, mapped below 4 GiB.
struct pflash_s {
    u8 *base;       // first byte, as the processor sees it
    u32 size;       // bytes
    u32 blocksize;  // erase block
};

int pflash_find(int unit, struct pflash_s *flash);
int pflash_erase(struct pflash_s *flash, u32 offset);
int pflash_program(struct pflash_s *flash, u32 offset, const void *data, u32 len);

#endif // pflash.h
