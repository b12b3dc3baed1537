// The walk of the RSDT and the FADT: the directory's order and lengths on
// sound sets, and its end on sets that list themselves, cycle, or are too
// long for a buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acpi/acpi_tables.h"
#include "board_bench.h"
#include "sim/fw/acpi_tables.h"

namespace {

using acpitest::BoardBench;
using acpitest::directoryOf;
using acpitest::Entry;
using sim::Bytes;

const uint32_t RsdpAt = 0xF0000;
const uint32_t RsdtAt = 0x200000;  // above the others: an RSDT may be 64 KB long
const uint32_t FadtAt = 0x101000;
const uint32_t FacsAt = 0x102000;
const uint32_t DsdtAt = 0x103000;
const uint32_t ApicAt = 0x104000;
const uint32_t HpetAt = 0x105000;
const uint32_t Rsdt2At = 0x300000;

uint32_t len(const Bytes& b) { return uint32_t(b.size()); }
uint32_t statedLength(const Bytes& table) {
  return uint32_t(table[4] | table[5] << 8 | table[6] << 16 | uint32_t(table[7]) << 24);
}

Bytes withLength(Bytes table, uint32_t length) {
  for (int i = 0; i < 4; ++i) table[4 + i] = uint8_t(length >> (8 * i));
  return table;
}

using Placed = sim::RawRegion;

// Lays the tables out behind a root pointer to rsdt and builds the directory.
std::vector<Entry> walk(uint32_t rsdt, const std::vector<Placed>& tables) {
  BoardBench bench;
  bench.place(RsdpAt, sim::makeRsdp(rsdt, 0));
  bench.place(tables);
  AcpiTables directory;
  return directoryOf(directory);
}

const Bytes Fadt = sim::makeFadt(FacsAt, DsdtAt, 0xB2);
const Bytes Facs = sim::makeFacs();
const Bytes Dsdt = sim::makeDsdt();
const Bytes Apic = sim::makeTable("APIC", Bytes(8));
const Bytes Hpet = sim::makeTable("HPET", Bytes(20));
const Entry RsdpEntry{RsdpAt, 20};
const Entry FadtEntry{FadtAt, len(Fadt)};
const Entry FacsEntry{FacsAt, len(Facs)};
const Entry DsdtEntry{DsdtAt, len(Dsdt)};

struct WalkCase {
  std::string name;
  Bytes rsdt;
  std::vector<Placed> more;   // placed after the common tables
  std::vector<Entry> after;   // the directory after the RSDP and RSDT entries
};

// The RSDT of the case at RsdtAt, the common tables, then the case's own.
void expectDirectory(const WalkCase& c) {
  std::vector<Placed> tables{{RsdtAt, c.rsdt}, {FadtAt, Fadt}, {FacsAt, Facs},
                             {DsdtAt, Dsdt},   {ApicAt, Apic}, {HpetAt, Hpet}};
  tables.insert(tables.end(), c.more.begin(), c.more.end());
  std::vector<Entry> expected{RsdpEntry, {RsdtAt, statedLength(c.rsdt)}};
  expected.insert(expected.end(), c.after.begin(), c.after.end());
  EXPECT_EQ(walk(RsdtAt, tables), expected) << c.name;
}

TEST(Walk, DirectoryInWalkOrderOnSoundSets) {
  const Bytes zeroHeader = sim::makeTable("ZERO", Bytes(92));  // what lies at physical 0
  const WalkCase cases[] = {
      {"tables in RSDT order, then the FACS and DSDT", sim::makeRsdt({ApicAt, FadtAt, HpetAt}), {},
       {{ApicAt, len(Apic)}, FadtEntry, {HpetAt, len(Hpet)}, FacsEntry, DsdtEntry}},
      {"empty RSDT slots left out", sim::makeRsdt({0, ApicAt, 0, FadtAt, 0}), {},
       {{ApicAt, len(Apic)}, FadtEntry, FacsEntry, DsdtEntry}},
      {"RSDT of Length 36 lists nothing", sim::makeRsdt({}), {}, {}},
      {"FIRMWARE_CTRL 0 kept; its header read at 0", sim::makeRsdt({ApicAt}),
       {{ApicAt, sim::makeFadt(0, DsdtAt, 0xB2)}, {0, zeroHeader}},
       {{ApicAt, len(Fadt)}, {0, len(zeroHeader)}, DsdtEntry}},
  };
  for (const WalkCase& c : cases) expectDirectory(c);
}

TEST(Walk, EndsOnTablesThatListThemselvesOrCycle) {
  const Bytes selfRsdt = sim::makeRsdt({RsdtAt, FadtAt});
  const Bytes rsdt1 = sim::makeRsdt({Rsdt2At, FadtAt});
  const Bytes rsdt2 = sim::makeRsdt({RsdtAt});
  const Bytes selfFadt = sim::makeFadt(FadtAt, DsdtAt, 0xB2);  // its FACS is itself
  const Bytes twice = sim::makeRsdt({FadtAt, FadtAt});
  const WalkCase cases[] = {
      {"RSDT that lists itself", selfRsdt, {}, {{RsdtAt, len(selfRsdt)}, FadtEntry, FacsEntry, DsdtEntry}},
      {"two RSDTs that list each other", rsdt1, {{Rsdt2At, rsdt2}},
       {{Rsdt2At, len(rsdt2)}, FadtEntry, {RsdtAt, len(rsdt1)}, FacsEntry, DsdtEntry}},
      {"FADT naming itself as its FACS", sim::makeRsdt({FadtAt}), {{FadtAt, selfFadt}},
       {FadtEntry, FadtEntry, DsdtEntry}},
      {"FADT listed twice is walked once", twice, {}, {FadtEntry, FadtEntry, FacsEntry, DsdtEntry}},
  };
  for (const WalkCase& c : cases) expectDirectory(c);
}

TEST(Walk, ChainOfDistinctTablesStopsAfterEightWalked) {
  // R1 lists R2, R2 lists R3 ... R10: eight tables are walked, so R9 is met
  // (listed by R8) but not read, and R10 never appears.
  std::vector<Placed> tables;
  std::vector<Entry> expected{RsdpEntry};
  for (uint32_t k = 0; k < 10; ++k) {
    uint32_t at = RsdtAt + 0x100 * k;
    Bytes r = sim::makeRsdt({at + 0x100});
    tables.push_back({at, r});
    if (k < 9) expected.push_back({at, len(r)});
  }
  EXPECT_EQ(walk(RsdtAt, tables), expected);
}

TEST(Walk, TablesTooLongOrTooShortAreNotReadPastTheirBuffer) {
  std::vector<uint32_t> justUnder(0xFFFF / 4 - 9, 0);  // 16374 slots: 65532 bytes
  justUnder[0] = FadtAt;
  std::vector<uint32_t> sixtyFour(justUnder.size() + 1, 0);  // 65536 bytes
  sixtyFour[0] = FadtAt;
  const Bytes shortFadt = sim::makeTable("FACP", Bytes(4));  // ends before DSDT
  const WalkCase cases[] = {
      {"RSDT of 65532 bytes is walked", sim::makeRsdt(justUnder), {}, {FadtEntry, FacsEntry, DsdtEntry}},
      {"RSDT of 64 KB is not read", sim::makeRsdt(sixtyFour), {}, {}},
      {"RSDT shorter than its header lists nothing", withLength(sim::makeRsdt({FadtAt}), 8), {}, {}},
      {"FADT too short for FIRMWARE_CTRL and DSDT", sim::makeRsdt({ApicAt}), {{ApicAt, shortFadt}},
       {{ApicAt, len(shortFadt)}}},
  };
  for (const WalkCase& c : cases) expectDirectory(c);
}

TEST(Walk, LargestSoundSetIsWholeAndLongerChainsStopAtTheBound) {
  // The longest RSDT a buffer holds, every slot naming a table (absent
  // memory, read as FFh), the last one the FADT: exactly MaxEntries.
  const size_t slots = (0xFFFF - 36) / 4;
  std::vector<uint32_t> full(slots);
  for (size_t k = 0; k < slots; ++k) full[k] = 0x40000000 + 0x10 * uint32_t(k);
  full.back() = FadtAt;
  std::vector<Entry> whole = walk(RsdtAt, {{RsdtAt, sim::makeRsdt(full)}, {FadtAt, Fadt},
                                           {FacsAt, Facs}, {DsdtAt, Dsdt}});
  ASSERT_EQ(whole.size(), size_t(AcpiTables::MaxEntries));
  EXPECT_EQ(whole[whole.size() - 3], FadtEntry);
  EXPECT_EQ(whole[whole.size() - 2], FacsEntry);
  EXPECT_EQ(whole.back(), DsdtEntry);

  // Two such RSDTs, the first listing the second: the directory stops at
  // the bound instead of growing to twice the size.
  std::vector<uint32_t> first = full;
  first.back() = Rsdt2At;
  std::vector<Entry> bounded = walk(RsdtAt, {{RsdtAt, sim::makeRsdt(first)},
                                             {Rsdt2At, sim::makeRsdt(full)}});
  EXPECT_EQ(bounded.size(), size_t(AcpiTables::MaxEntries));
}

}  // namespace
