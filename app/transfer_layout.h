// Where a disk read buffer goes inside a block of memory. A DOS kernel
// moves whole sectors straight into the caller's buffer, but no BIOS
// transfer may cross a 64 KB boundary of physical memory (ISA DMA cannot,
// and kernels keep the rule for every drive): a read into a buffer that
// spans one is split there, and the sector that straddles it goes through
// the kernel's own sector buffer as a BIOS call of its own. A buffer that
// lies within one 64 KB page costs one BIOS call less, or two.
#pragma once

#include <stdint.h>

struct TransferLayout {
  uint16_t window;    // offset in the block of the read buffer, 16-byte aligned in memory
  uint16_t capacity;  // its bytes, at most the wanted ones; 0 when the block is too small
  uint16_t side;      // offset of the side data (4-byte aligned in memory), clear of the buffer
};

// Lays out a block of size bytes at address (its offset within a 16-byte
// paragraph is what counts) holding a read buffer of up to wanted bytes
// followed by guard bytes, which reads never reach but which must lie in
// the same page, and sideBytes of other data. room is the distance from the
// block's start to the next 64 KB boundary (1 to 65536). Of the buffer
// below the boundary and the one above it, the larger is taken.
TransferLayout layOutTransfer(uintptr_t address, uint32_t room, uint16_t size, uint16_t wanted,
                              uint16_t guard, uint16_t sideBytes);

// Allocates (new[], nothrow) a block laid out as above, with a buffer of up
// to wanted bytes, halved while memory is short, never below minimum. The
// buffer laid out may be smaller, where a boundary cuts the block, but not
// below usable: with less on either side, it crosses the boundary. Null
// when not even minimum bytes fit; the caller deletes the block.
uint8_t* allocateTransfer(uint16_t wanted, uint16_t minimum, uint16_t usable, uint16_t guard, uint16_t sideBytes,
                          TransferLayout* layout);
