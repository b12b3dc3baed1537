// Bytes moved anywhere in physical memory through the BIOS block move
// (INT 15h AH=87h), as a disk cache moves its blocks in and out of extended
// memory. The BIOS switches to protected mode for each move and back.
#pragma once

#include <stdint.h>

namespace blockmove {

// Moves count bytes from one physical address to another; false when the
// BIOS refuses a move. An odd count's last byte is merged into the
// destination's word, so no byte behind the destination changes. SS must
// equal DS (a word is staged on the stack).
bool copy(uint32_t from, uint32_t to, uint32_t count);

}  // namespace blockmove
