// findTable and loadTable: directory order, exact four-character
// signatures, headers read again, and the one table buffer the directory owns.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acpi/acpi_tables.h"
#include "allocation_count.h"
#include "board_bench.h"
#include "sim/fw/acpi_tables.h"

namespace {

using acpitest::BoardBench;
using acpitest::liveAllocations;
using sim::Bytes;

const uint32_t RsdpAt = 0xE8000;
const uint32_t RsdtAt = 0x100000;
const uint32_t Ssdt1At = 0x101000;
const uint32_t FadtAt = 0x102000;
const uint32_t Ssdt2At = 0x103000;
const uint32_t FacsAt = 0x104000;
const uint32_t DsdtAt = 0x105000;
const uint32_t EdgeAt = 0x110000;  // a table of FFFFh bytes
const uint32_t BigAt = 0x130000;   // a table of 64 KB

// RSDP, RSDT {SSDT, FACP, SSDT, EDGE, BIGT}, FACS, DSDT.
class Lookup : public testing::Test {
 protected:
  Lookup() {
    bench.place(RsdpAt, sim::makeRsdp(RsdtAt, 0));
    bench.place(RsdtAt, sim::makeRsdt({Ssdt1At, FadtAt, Ssdt2At, EdgeAt, BigAt}));
    bench.place(Ssdt1At, ssdt1);
    bench.place(FadtAt, fadt);
    bench.place(Ssdt2At, ssdt2);
    bench.place(FacsAt, sim::makeFacs());
    bench.place(DsdtAt, sim::makeDsdt());
    bench.place(EdgeAt, edge);
    bench.place(BigAt, sim::makeTable("BIGT", Bytes(0x10000 - 36)));
  }

  BoardBench bench;
  const Bytes ssdt1 = sim::makeTable("SSDT", Bytes(4, 0x11));
  const Bytes ssdt2 = sim::makeTable("SSDT", Bytes(12, 0x22));
  const Bytes fadt = sim::makeFadt(FacsAt, DsdtAt, 0xB2);
  const Bytes edge = sim::makeTable("EDGE", Bytes(0xFFFF - 36, 0x33));
};

TEST_F(Lookup, FindsTheFirstEntryWithExactlyTheFourCharacters) {
  struct Case {
    const char* signature;
    bool found;
    uint32_t address = 0, length = 0;
  };
  const Case cases[] = {
      {"SSDT", true, Ssdt1At, 40},  // present twice: the first in directory order
      {"FACP", true, FadtAt, 116},
      {"FACS", true, FacsAt, 64},
      {"DSDT", true, DsdtAt, 36},
      {"RSDT", true, RsdtAt, 56},
      {"RSD ", true, RsdpAt, 20},  // the root pointer's entry takes part
      {"BIGT", true, BigAt, 0x10000},
      {"APIC", false},
      {"facp", false},   // no case folding
      {"FAC", false},    // other lengths never match
      {"FACPX", false},
      {"", false},
  };
  AcpiTables tables;
  for (const Case& c : cases) {
    uint32_t address = 0xAAAAAAAA, length = 0x55555555;
    EXPECT_EQ(tables.findTable(c.signature, address, length), c.found) << c.signature;
    EXPECT_EQ(address, c.found ? c.address : 0xAAAAAAAA) << c.signature;
    EXPECT_EQ(length, c.found ? c.length : 0x55555555) << c.signature;
  }
}

TEST_F(Lookup, ReadsTheHeadersAgainOnEveryLookup) {
  AcpiTables tables;
  bench.board.placeBytes(Ssdt1At, "XXXX", 4);  // the first SSDT changes its signature
  uint32_t address = 0, length = 0;
  ASSERT_TRUE(tables.findTable("SSDT", address, length));
  EXPECT_EQ(address, Ssdt2At);
  EXPECT_EQ(length, uint32_t(ssdt2.size()));
}

TEST_F(Lookup, LoadsWholeTablesIntoOneBufferAndRefusesSixtyFourKilobytes) {
  AcpiTables tables;
  EXPECT_EQ(tables.tableBuffer, nullptr);

  uint32_t length = 0;
  uint8_t* first = tables.loadTable("FACP", &length);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, tables.tableBuffer);
  EXPECT_EQ(length, fadt.size());
  EXPECT_EQ(Bytes(first, first + length), fadt);
  const int64_t holding = liveAllocations();

  // The next load releases the FADT's buffer: one buffer is held, not two.
  uint8_t* edgeTable = tables.loadTable("EDGE", &length);
  ASSERT_NE(edgeTable, nullptr);
  EXPECT_EQ(length, 0xFFFFu);
  EXPECT_EQ(Bytes(edgeTable, edgeTable + length), edge);
  EXPECT_EQ(liveAllocations(), holding);

  // Not there, or 64 KB long: nothing is loaded and the buffer stays.
  for (const char* refused : {"APIC", "BIGT"}) {
    length = 7;
    EXPECT_EQ(tables.loadTable(refused, &length), nullptr) << refused;
    EXPECT_EQ(length, 7u) << refused;
    EXPECT_EQ(tables.tableBuffer, edgeTable) << refused;
    EXPECT_EQ(liveAllocations(), holding) << refused;
  }
}

TEST_F(Lookup, DestructionReleasesEntriesListAndBuffer) {
  const int64_t before = liveAllocations();
  AcpiTables* tables = new AcpiTables;
  EXPECT_EQ(tables->entries->count(), 2 + 5 + 2);
  ASSERT_NE(tables->loadTable("DSDT"), nullptr);
  delete tables;
  EXPECT_EQ(liveAllocations(), before);
}

}  // namespace
