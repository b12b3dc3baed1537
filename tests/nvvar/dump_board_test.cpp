// The sample board made of raw dumps (boards/dump): the root pointer is
// found wherever on the 16-byte grid the ROM dump holds it, and the SMI
// port comes from the dumped FADT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "acpi/acpi_tables.h"
#include "dump_rom.h"
#include "nvvar/smi_variables.h"
#include "sim/board_toml.h"
#include "tests/acpi/board_bench.h"

namespace {

using acpitest::BoardBench;
using acpitest::directoryOf;
using acpitest::Entry;
using dumprom::DumpRsdp;
using dumprom::RomBase;
using dumprom::Tables;

sim::BoardSpec dumpBoard() {
  sim::BoardSpec desc;
  std::string error;
  EXPECT_TRUE(sim::loadBoardFile(PENNARO_BOARDS_DIR "/dump/dump.toml", desc, error)) << error;
  return desc;
}

template <typename Conversion>
auto& regionAt(Conversion& desc, uint32_t address) {
  auto r = std::find_if(desc.memory.begin(), desc.memory.end(),
                        [&](const sim::RawRegion& m) { return m.address == address; });
  if (r == desc.memory.end()) throw std::runtime_error("the dump board lacks a region");
  return *r;
}

uint32_t u32(const sim::RawRegion& region, uint32_t address) {
  uint32_t v;
  std::memcpy(&v, &region.bytes.at(address - region.address), 4);
  return v;
}

TEST(DumpBoard, DirectoryAndPortFromTheDumps) {
  const sim::BoardSpec desc = dumpBoard();
  const sim::RawRegion& acpi = regionAt(desc, Tables);
  // What the dumped tables say: the RSDT lists the FADT and the APIC
  // table; the FADT names the FACS and the DSDT.
  const uint32_t fadt = u32(acpi, Tables + 36), apic = u32(acpi, Tables + 40);
  const uint32_t facs = u32(acpi, fadt + 36), dsdt = u32(acpi, fadt + 40);
  const std::vector<Entry> expected = {
      {DumpRsdp, u32(regionAt(desc, RomBase), DumpRsdp + 20)},
      {Tables, u32(acpi, Tables + 4)},
      {fadt, u32(acpi, fadt + 4)},
      {apic, u32(acpi, apic + 4)},
      {facs, u32(acpi, facs + 4)},
      {dsdt, u32(acpi, dsdt + 4)}};

  BoardBench bench(desc);
  AcpiTables tables;
  EXPECT_EQ(directoryOf(tables), expected);
  SmiVariables variables;
  EXPECT_EQ(variables.smiCmdPort, dumprom::smiCmd(acpi.bytes));
  EXPECT_EQ(variables.smiCmdPort, 0xB2);  // the port the dump's maker chose
}

TEST(DumpBoard, RootPointerMovedAcrossTheRomDump) {
  const sim::BoardSpec original = dumpBoard();
  const sim::RawRegion& rom = regionAt(original, RomBase);
  ASSERT_EQ(0, std::memcmp(&rom.bytes[DumpRsdp - RomBase], "RSD PTR ", 8));

  struct Case {
    uint32_t address;
    bool found;
  };
  const Case cases[] = {{0xE0000, true},  {0xE0010, true},  {0xEFFF0, true}, {0xF0000, true},
                        {0xFFFD0, true},  {0xFFFE0, true},  {0xFFFF0, true}, {0xF5A28, false},
                        {0xE0001, false}};
  for (const Case& c : cases) {
    sim::BoardSpec desc = original;
    std::vector<uint8_t>& bytes = regionAt(desc, RomBase).bytes;
    const uint32_t romEnd = RomBase + uint32_t(bytes.size());
    // Moved, together with whatever tail lies above the ROM area (at FFFF0h).
    const std::vector<uint8_t> above = dumprom::moveRsdp(bytes, c.address);
    if (!above.empty()) desc.memory.push_back({romEnd, above});

    BoardBench bench(desc);
    AcpiTables tables;
    EXPECT_EQ(tables.found, c.found ? 1 : 0) << std::hex << c.address;
    if (c.found) {
      ASSERT_GE(tables.entries->count(), 1) << std::hex << c.address;
      EXPECT_EQ(directoryOf(tables)[0], (Entry{c.address, 36})) << std::hex << c.address;
    }
    SmiVariables variables;
    EXPECT_EQ(variables.smiCmdPort, c.found ? 0xB2 : 0) << std::hex << c.address;
  }
}

}  // namespace
