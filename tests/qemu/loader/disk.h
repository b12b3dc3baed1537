// Sectors of the boot disk through the BIOS's extended disk services
// (INT 13h AH=42h read, AH=43h write), to and from conventional memory.
#pragma once

#include <stdint.h>

namespace disk {

void setDrive(uint8_t biosDrive);  // as the BIOS handed it to the boot sector
// count sectors (at most 127) from lba to the buffer at linear (below 1 MB).
bool read(uint32_t lba, uint16_t count, uint32_t linear);
bool write(uint32_t lba, uint16_t count, uint32_t linear);

}  // namespace disk
