// The root pointer search over E0000h-FFFFFh: the 16-byte grid, the sum over
// the first 20 bytes, the first valid candidate, and the entry lengths.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "acpi/acpi_tables.h"
#include "board_bench.h"
#include "sim/fw/acpi_tables.h"

namespace {

using acpitest::BoardBench;
using acpitest::directoryOf;
using acpitest::Entry;

const uint32_t RsdtAt = 0x200000;  // an empty RSDT above 1 MB

struct Candidate {
  uint32_t address;
  uint8_t revision;
  bool goodSum = true;
  std::optional<uint32_t> lengthField = std::nullopt;  // replaces the Length at offset 20 (outside the sum)
};

struct RootCase {
  const char* name;
  std::vector<Candidate> candidates;
  bool found;
  uint32_t address = 0;  // of the root pointer that is used
  uint32_t length = 0;   // its entry's length
};

TEST(RootPointer, FoundOnTheGridWithAValidSumFirstOneWins) {
  const RootCase cases[] = {
      {"lone at E0000h", {{0xE0000, 0}}, true, 0xE0000, 20},
      {"lone at FFFF0h", {{0xFFFF0, 0}}, true, 0xFFFF0, 20},
      {"off the 16-byte grid", {{0xE0008, 0}}, false},
      {"off the grid near the top", {{0xFFFF4, 0}}, false},
      {"bad sum, then a valid one in the next slot", {{0xE0100, 0, false}, {0xE0110, 0}}, true, 0xE0110, 20},
      {"bad sum alone", {{0xF0000, 0, false}}, false},
      {"two valid: the lower address", {{0xF2000, 0}, {0xE4000, 0}}, true, 0xE4000, 20},
      {"revision 2 with Length 36", {{0xE0000, 2}}, true, 0xE0000, 36},
      {"revision 2: Length as stated", {{0xEF000, 2, true, 40}}, true, 0xEF000, 40},
      {"revision 0 ignores Length", {{0xEF000, 0, true, 40}}, true, 0xEF000, 20},
      {"below the ROM area", {{0xDFFF0, 0}}, false},
  };
  for (const RootCase& c : cases) {
    BoardBench bench;
    bench.place(RsdtAt, sim::makeRsdt({}));
    for (const Candidate& k : c.candidates) {
      sim::Bytes rsdp = sim::makeRsdp(RsdtAt, k.revision);
      rsdp.resize(36, 0);  // a revision 0 pointer is followed by whatever lies there
      if (!k.goodSum) rsdp[8] ^= 0x5A;
      if (k.lengthField) {
        for (int i = 0; i < 4; ++i) rsdp[20 + i] = uint8_t(*k.lengthField >> (8 * i));
      }
      bench.place(k.address, rsdp);
    }
    AcpiTables tables;
    EXPECT_EQ(tables.found, c.found ? 1 : 0) << c.name;
    std::vector<Entry> expected;
    if (c.found) expected = {{c.address, c.length}, {RsdtAt, 36}};
    EXPECT_EQ(directoryOf(tables), expected) << c.name;
  }
}

TEST(RootPointer, WithoutOneNothingIsFound) {
  BoardBench bench;  // a board without ACPI tables
  AcpiTables tables;
  uint32_t address = 0x1234, length = 0x5678;
  EXPECT_EQ(tables.found, 0);
  EXPECT_EQ(tables.entries->count(), 0);
  EXPECT_FALSE(tables.findTable("FACP", address, length));
  EXPECT_EQ(address, 0x1234u);
  EXPECT_EQ(length, 0x5678u);
  EXPECT_EQ(tables.loadTable("FACP"), nullptr);
}

}  // namespace
