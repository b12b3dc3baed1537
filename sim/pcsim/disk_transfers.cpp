// The BIOS disk transfers of a file access, as a DOS kernel splits it.
#include "sim/pcsim/disk_transfers.h"

#include <algorithm>

#include "sim/pcsim/session.h"

namespace pcsim {

namespace {
const uint32_t SectorBytes = 512;
const uint32_t DmaPage = 0x10000;  // ISA DMA counts within one 64 KB page of physical memory

// Whole sectors straight to or from memory at linear, each transfer within
// one 64 KB page; a sector across a page's end goes alone through the
// kernel's buffer.
uint32_t straightTransfers(uint32_t linear, uint32_t sectors) {
  uint32_t transfers = 0;
  while (sectors > 0) {
    uint32_t fit = (DmaPage - linear % DmaPage) / SectorBytes;
    uint32_t n = std::max<uint32_t>(1, std::min(sectors, fit));
    ++transfers;
    sectors -= n;
    linear += n * SectorBytes;
  }
  return transfers;
}
}  // namespace

uint32_t diskTransfers(Transfer direction, uint32_t position, uint32_t count, uint32_t linear,
                       SectorBuffer& buffer) {
  uint32_t transfers = 0;
  while (count > 0) {
    uint32_t sector = position / SectorBytes, offset = position % SectorBytes;
    uint32_t n = 0;
    if (offset != 0 || count < SectorBytes) {  // part of a sector: through the kernel's buffer
      n = std::min(count, SectorBytes - offset);
      if (buffer.sector != sector) {
        ++transfers;  // read in (a dirty sector it held was written back: counted when it became dirty)
        buffer = SectorBuffer{sector, false};
      }
      if (direction == Transfer::Write && !buffer.dirty) {
        ++transfers;  // its write-back
        buffer.dirty = true;
      }
    } else {
      uint32_t sectors = count / SectorBytes;
      n = sectors * SectorBytes;
      if (buffer.sector && *buffer.sector >= sector && *buffer.sector < sector + sectors) {
        // A read writes the buffered sector back first and keeps it; a
        // write makes it stale, and the kernel drops it.
        if (direction == Transfer::Read) buffer.dirty = false;
        else buffer = SectorBuffer{};
      }
      transfers += straightTransfers(linear, sectors);
    }
    position += n;
    linear += n;
    count -= n;
  }
  return transfers;
}

void countFileAccess(Session& session, Transfer direction, uint32_t position, uint32_t count, uint32_t linear,
                     SectorBuffer& buffer) {
  (direction == Transfer::Read ? session.dosReadBytes : session.dosWriteBytes) += count;
  session.diskTransfers += diskTransfers(direction, position, count, linear, buffer);
}

}  // namespace pcsim
