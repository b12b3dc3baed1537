// Intel command set flash (CFI), as QEMU's pflash devices present it:
// unit 0 holds the firmware at the top of the 4 GiB space, unit 1 lies
// directly below it.  The callers run from RAM: while a command is in
// progress the device answers status, not its array.
//
// This file may be distributed under the terms of the GNU LGPLv3 license.

#include "hw/pflash.h" // struct pflash_s
#include "output.h" // dprintf
#include "x86.h" // readb

#define FLASH_READ_ARRAY    0xff
#define FLASH_READ_STATUS   0x70
#define FLASH_CLEAR_STATUS  0x50
#define FLASH_BLOCK_ERASE   0x20
#define FLASH_CONFIRM       0xd0
#define FLASH_PROGRAM       0x40
#define FLASH_CFI_QUERY     0x98

#define FLASH_STATUS_READY  0x80
#define FLASH_STATUS_ERROR  0x3a    // erase, program, Vpp and lock errors

#define CFI_QUERY_OFFSET    0x55
#define CFI_QRY             0x10    // "QRY"
#define CFI_DEVICE_SIZE     0x27    // log2 of the size in bytes
#define CFI_REGIONS         0x2c
#define CFI_REGION0         0x2d    // blocks - 1 (u16), block size / 256 (u16)

#define FLASH_TOP           0x100000000ULL
#define FLASH_LOWEST        (FLASH_TOP - 16*1024*1024)

// The device's CFI query table, read through an address inside it.
static int
cfi_query(u8 *inside, u32 *size, u32 *blocksize)
{
    u8 *page = (u8*)((u32)inside & ~0xff);
    writeb(page + CFI_QUERY_OFFSET, FLASH_CFI_QUERY);
    int ok = (readb(page + CFI_QRY) == 'Q' && readb(page + CFI_QRY + 1) == 'R'
              && readb(page + CFI_QRY + 2) == 'Y');
    u8 sizelog = readb(page + CFI_DEVICE_SIZE);
    u32 blk = (readb(page + CFI_REGION0 + 2) | (readb(page + CFI_REGION0 + 3) << 8)) * 256;
    writeb(page, FLASH_READ_ARRAY);
    if (!ok || sizelog < 12 || sizelog > 24 || !blk)
        return -1;
    *size = 1 << sizelog;
    *blocksize = blk;
    return 0;
}

// Finds flash unit 0 (the firmware) or 1 (below it): 0 when present.
int
pflash_find(int unit, struct pflash_s *flash)
{
    u64 top = FLASH_TOP;
    int i;
    for (i = 0; i <= unit; i++) {
        u32 size, blocksize;
        if (top <= FLASH_LOWEST
            || cfi_query((u8*)(u32)(top - 1), &size, &blocksize))
            return -1;
        top -= size;
        flash->base = (u8*)(u32)top;
        flash->size = size;
        flash->blocksize = blocksize;
    }
    return 0;
}

// Waits for the operation in progress; 0 when it succeeded.
static int
pflash_wait(u8 *addr)
{
    writeb(addr, FLASH_READ_STATUS);
    u32 i;
    u8 status = 0;
    for (i = 0; i < 10000000; i++) {
        status = readb(addr);
        if (status & FLASH_STATUS_READY)
            break;
    }
    writeb(addr, FLASH_CLEAR_STATUS);
    writeb(addr, FLASH_READ_ARRAY);
    if (!(status & FLASH_STATUS_READY) || (status & FLASH_STATUS_ERROR)) {
        dprintf(1, "pflash: status %02x at %p\n", status, addr);
        return -1;
    }
    return 0;
}

// Erases the block holding offset: all its bytes read ffh afterwards.
int
pflash_erase(struct pflash_s *flash, u32 offset)
{
    u8 *block = flash->base + (offset & ~(flash->blocksize - 1));
    writeb(block, FLASH_BLOCK_ERASE);
    writeb(block, FLASH_CONFIRM);
    return pflash_wait(block);
}

// Programs bytes into erased flash (bits go from 1 to 0 only).
int
pflash_program(struct pflash_s *flash, u32 offset, const void *data, u32 len)
{
    const u8 *src = data;
    u32 i;
    for (i = 0; i < len; i++) {
        if (src[i] == 0xff)
            continue;
        u8 *addr = flash->base + offset + i;
        writeb(addr, FLASH_PROGRAM);
        writeb(addr, src[i]);
        if (pflash_wait(addr))
            return -1;
    }
    return 0;
}
