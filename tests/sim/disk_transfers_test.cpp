// The BIOS disk transfers pcsim counts for a file read or write, as a DOS
// kernel splits it: at 64 KB boundaries of physical memory, with partial
// sectors through the kernel's sector buffer.
#include "sim/pcsim/disk_transfers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using pcsim::SectorBuffer;
using pcsim::Transfer;

const uint32_t Sector = 512;
const uint32_t Boundary = 0x30000;  // a 64 KB boundary of physical memory

struct Case {
  const char* name;
  Transfer direction;
  uint32_t position, count, linear;
  SectorBuffer before;
  uint32_t transfers;
  SectorBuffer after;
};

const SectorBuffer Empty{};
SectorBuffer holding(uint32_t sector, bool dirty = false) { return SectorBuffer{sector, dirty}; }

TEST(DiskTransfers, AsADosKernelSplitsTheAccess) {
  const Case cases[] = {
      {"63 whole sectors inside one 64 KB page", Transfer::Read, 0, 63 * Sector, Boundary - 0x8000, Empty, 1, Empty},
      {"ending right at the boundary", Transfer::Read, 0, 63 * Sector, Boundary - 63 * Sector, Empty, 1, Empty},
      {"from the boundary on", Transfer::Read, 0, 127 * Sector, Boundary, Empty, 1, Empty},
      {"across the boundary at a sector's edge: split in two", Transfer::Read, 0, 63 * Sector, Boundary - 5 * Sector,
       Empty, 2, Empty},
      {"across the boundary within a sector: that sector alone, through the kernel's buffer", Transfer::Read, 0,
       63 * Sector, Boundary - 5 * Sector - 16, Empty, 3, Empty},
      {"the straddling sector first", Transfer::Read, 0, 63 * Sector, Boundary - 16, Empty, 2, Empty},
      {"a head partial sector through the buffer", Transfer::Read, 100, 412 + 2 * Sector, Boundary - 0x8000, Empty, 2,
       holding(0)},
      {"a tail partial sector through the buffer", Transfer::Read, 0, 2 * Sector + 100, Boundary - 0x8000, Empty, 2,
       holding(2)},
      {"head and tail within one sector", Transfer::Read, 10, 20, Boundary - 0x8000, Empty, 1, holding(0)},
      {"head and tail partial, whole sectors across the boundary", Transfer::Read, 100, 412 + 4 * Sector + 7,
       Boundary - 412 - 2 * Sector - 16, Empty, 5, holding(5)},
      {"the head sector the last access left in the buffer costs nothing", Transfer::Read, Sector + 100,
       412 + 3 * Sector, Boundary - 0x8000, holding(1), 1, holding(1)},
      {"another sector in the buffer is read over", Transfer::Read, Sector + 100, 412, Boundary - 0x8000, holding(7),
       1, holding(1)},
      {"whole sectors read over a dirty buffered one: written back (counted before), kept", Transfer::Read, 0,
       4 * Sector, Boundary - 0x8000, holding(2, true), 1, holding(2)},
      {"nothing", Transfer::Read, 100, 0, Boundary - 0x8000, holding(3), 0, holding(3)},
      {"whole sectors written across the boundary within a sector", Transfer::Write, 0, 63 * Sector,
       Boundary - 5 * Sector - 16, Empty, 3, Empty},
      {"a partial sector written: read in, and its write-back", Transfer::Write, 100, 50, Boundary - 0x8000, Empty, 2,
       holding(0, true)},
      {"written into the sector the buffer holds: only its write-back", Transfer::Write, 150, 50, Boundary - 0x8000,
       holding(0), 1, holding(0, true)},
      {"written again into the dirty buffered sector: counted already", Transfer::Write, 200, 50, Boundary - 0x8000,
       holding(0, true), 0, holding(0, true)},
      {"whole sectors written over the buffered one: the kernel drops it", Transfer::Write, 0, 2 * Sector,
       Boundary - 0x8000, holding(1, true), 1, Empty},
      {"a write with a head and a tail partial sector", Transfer::Write, Sector - 10, 10 + Sector + 10,
       Boundary - 0x8000, Empty, 5, holding(2, true)},
  };
  for (const Case& c : cases) {
    SectorBuffer buffer = c.before;
    EXPECT_EQ(pcsim::diskTransfers(c.direction, c.position, c.count, c.linear, buffer), c.transfers) << c.name;
    EXPECT_EQ(buffer.sector, c.after.sector) << c.name;
    EXPECT_EQ(buffer.dirty, c.after.dirty) << c.name;
  }
}

// A file read in 32256-byte pieces (63 sectors) one after the other: each
// piece costs one transfer into a buffer that stays inside a 64 KB page, and
// three into one that a page's end cuts within a sector.
TEST(DiskTransfers, SuccessiveReadsOfAFile) {
  for (auto [linear, perRead] : {std::pair<uint32_t, uint32_t>{Boundary - 0x8000, 1}, {Boundary - 0x4010, 3}}) {
    SectorBuffer buffer;
    uint32_t transfers = 0;
    for (uint32_t position = 0; position < 32 * 63 * Sector; position += 63 * Sector)
      transfers += pcsim::diskTransfers(Transfer::Read, position, 63 * Sector, linear, buffer);
    EXPECT_EQ(transfers, 32 * perRead) << std::hex << linear;
  }
}

// Reads of 1000 bytes in a row: the tail sector one read leaves in the
// buffer is the head sector of the next, which costs a transfer more when
// the buffer has been taken by another sector in between.
TEST(DiskTransfers, TheTailLeftInTheBufferServesTheNextHead) {
  for (bool kept : {true, false}) {
    SectorBuffer buffer;
    for (uint32_t i = 0; i < 4; ++i) {
      if (!kept) buffer = holding(1000);
      uint32_t expected = i == 0 || kept ? 2 : 3;  // a whole sector, the tail, and the head unless kept
      EXPECT_EQ(pcsim::diskTransfers(Transfer::Read, i * 1000, 1000, Boundary - 0x8000 + i * 1000, buffer), expected)
          << "read " << i << (kept ? "" : ", buffer taken");
    }
  }
}

}  // namespace
