// Conventional memory as DOS hands it out (INT 21h AH=48h, 49h, 4Ah): a
// chain of memory control blocks from qmap::FirstMcb to the top of
// conventional memory, first fit, free neighbours merged.
#pragma once

#include <stdint.h>

namespace dosmemory {

const uint16_t ErrBlocksDestroyed = 7;  // DOS error codes
const uint16_t ErrNoMemory = 8;
const uint16_t ErrBadBlock = 9;

// One free block up to the top segment (what INT 12h reports, in paragraphs).
void init(uint16_t topSegment);

// A block of paras paragraphs owned by owner: its first segment, or 0 with
// the error and the largest free block.
uint16_t allocate(uint16_t paras, uint16_t owner, uint16_t& error, uint16_t& largest);
bool release(uint16_t segment, uint16_t& error);
bool resize(uint16_t segment, uint16_t paras, uint16_t& error, uint16_t& largest);
void setOwner(uint16_t segment, uint16_t owner);
// Every block that owner holds goes back, as when a program ends.
void releaseAll(uint16_t owner);

}  // namespace dosmemory
