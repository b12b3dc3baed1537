// The BIOS disk transfers a DOS kernel makes for one file read or write.
//
// DOS moves whole sectors of the file straight between the disk and the
// caller's buffer, but never lets one BIOS transfer cross a 64 KB boundary
// of physical memory (ISA DMA cannot, and the kernel applies the rule to
// every drive): the run of sectors is split at the boundary, and a sector
// that straddles it goes through the kernel's own one-sector buffer as a
// transfer of its own. A partial sector at the head or tail of the access
// goes through the kernel's sector buffer: one transfer to read it, unless
// the buffer still holds it from the access before. A partial write reads
// the sector the same way and dirties the buffer; its write-back is counted
// once, when the buffer first becomes dirty, whenever it really happens.
// The file's sectors are taken as contiguous on the disk, and one buffer as
// the file's own. A CHS disk also ends each transfer at the end of a track,
// geometry the program cannot see: that is left out, and so are the calls
// of an access that fails.
#pragma once

#include <cstdint>
#include <optional>

namespace pcsim {

class Session;

enum class Transfer : uint8_t { Read, Write };

// What the kernel's sector buffer holds of one open file.
struct SectorBuffer {
  std::optional<uint32_t> sector;  // sector of the file, counted from its start
  bool dirty = false;              // changed, its write-back already counted
};

// The transfers for count bytes at file position to or from the physical
// address linear; buffer is updated.
uint32_t diskTransfers(Transfer direction, uint32_t position, uint32_t count, uint32_t linear,
                       SectorBuffer& buffer);

// Counts one file read or write into the session: its bytes and its
// transfers. Call it with the position before the access.
void countFileAccess(Session& session, Transfer direction, uint32_t position, uint32_t count, uint32_t linear,
                     SectorBuffer& buffer);

}  // namespace pcsim
