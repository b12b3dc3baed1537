// The processor model on its own, without a board or an emulator: FS loaded
// through a descriptor table as a 386 checks it, the cached limit kept by a
// load in real mode, the limit checks of an access, and the A20 policy.
#include <gtest/gtest.h>

#include <map>

#include "sim/cpu.h"

namespace {

enum class Expect { Loads, Gp, Np, Nothing };

// A descriptor table at 1000h: null, code, then the entry under test at 10h.
struct Table {
  std::map<uint32_t, uint8_t> bytes;
  explicit Table(const uint8_t (&entry)[8]) {
    const uint8_t code[8] = {0xFF, 0xFF, 0, 0, 0, 0x9A, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
      bytes[0x1000 + i] = 0;
      bytes[0x1008 + i] = code[i];
      bytes[0x1010 + i] = entry[i];
    }
  }
  sim::ReadByte reader() const {
    return [this](uint32_t a) { return bytes.count(a) ? bytes.at(a) : uint8_t(0xFF); };
  }
};

TEST(CpuModel, FsLoadInProtectedModeTakesTheDescriptorAsA386Checks) {
  struct Case {
    const char* name;
    uint8_t entry[8];
    uint16_t selector;
    uint16_t gdtLimit;
    Expect expect;
    uint32_t base, limit;
  } cases[] = {
      {"flat 4 GB data", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x10, 0x17, Expect::Loads, 0, 0xFFFFFFFF},
      {"byte granularity, base in four bytes", {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x92, 0x00, 0x12}, 0x10, 0x17,
       Expect::Loads, 0x12345678, 0xFFFF},
      {"4 KB granularity of a 20-bit limit", {0xFF, 0x00, 0, 0, 0, 0x92, 0x80, 0}, 0x10, 0x17, Expect::Loads, 0,
       0xFFFFF},
      {"RPL and table bits name the same entry", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x13, 0x17, Expect::Loads, 0,
       0xFFFFFFFF},
      {"read-only data loads", {0xFF, 0xFF, 0, 0, 0, 0x90, 0xCF, 0}, 0x10, 0x17, Expect::Loads, 0, 0xFFFFFFFF},
      {"readable code loads", {0xFF, 0xFF, 0, 0, 0, 0x9A, 0xCF, 0}, 0x10, 0x17, Expect::Loads, 0, 0xFFFFFFFF},
      {"execute-only code", {0xFF, 0xFF, 0, 0, 0, 0x98, 0xCF, 0}, 0x10, 0x17, Expect::Gp, 0, 0},
      {"system descriptor (an LDT)", {0xFF, 0xFF, 0, 0, 0, 0x82, 0x00, 0}, 0x10, 0x17, Expect::Gp, 0, 0},
      {"not present", {0xFF, 0xFF, 0, 0, 0, 0x12, 0xCF, 0}, 0x10, 0x17, Expect::Np, 0, 0},
      {"not present and execute-only: the type first", {0xFF, 0xFF, 0, 0, 0, 0x18, 0xCF, 0}, 0x10, 0x17, Expect::Gp,
       0, 0},
      {"entry beyond the table", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x10, 0x16, Expect::Gp, 0, 0},
      {"null selector", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x03, 0x17, Expect::Nothing, 0, 0},
  };
  for (const Case& c : cases) {
    sim::Cpu cpu{sim::CpuSpec()};
    cpu.loadFsReal(0x0123);
    Table table(c.entry);
    auto fault = cpu.loadFsProtected(c.selector, 0x1000, c.gdtLimit, table.reader());
    if (c.expect == Expect::Loads) {
      EXPECT_FALSE(fault) << c.name << ": " << fault->text;
      EXPECT_EQ(cpu.fsBase, c.base) << c.name;
      EXPECT_EQ(cpu.fsLimit, c.limit) << c.name;
      EXPECT_EQ(cpu.fsAccess, c.entry[5]) << c.name;
      continue;
    }
    if (c.expect == Expect::Nothing) {
      EXPECT_FALSE(fault) << c.name;
    } else {
      ASSERT_TRUE(fault) << c.name;
      EXPECT_EQ(fault->notPresent, c.expect == Expect::Np) << c.name << ": " << fault->text;
      EXPECT_NE(fault->text.find("10h"), std::string::npos) << c.name << ": " << fault->text;
    }
    EXPECT_EQ(cpu.fsBase, 0x1230u) << c.name << ": FS keeps what it held";
    EXPECT_EQ(cpu.fsLimit, sim::RealModeLimit) << c.name;
    EXPECT_EQ(cpu.fsAccess, sim::RealModeAccess) << c.name;
  }
}

// Big real mode: back in real mode a load changes the base only.
TEST(CpuModel, RealModeLoadKeepsTheCachedLimit) {
  sim::Cpu cpu{sim::CpuSpec()};
  EXPECT_TRUE(cpu.fsWritable());
  const uint8_t flat[8] = {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0};
  Table table(flat);
  ASSERT_FALSE(cpu.loadFsProtected(0x10, 0x1000, 0x17, table.reader()));
  cpu.loadFsReal(0x1234);
  EXPECT_EQ(cpu.fsBase, 0x12340u);
  EXPECT_EQ(cpu.fsLimit, 0xFFFFFFFFu);
  EXPECT_FALSE(cpu.flatSegmentLoaded());
  cpu.loadFsReal(0);
  EXPECT_TRUE(cpu.flatSegmentLoaded());
  cpu.limitDataSegments();  // a BIOS block move
  EXPECT_FALSE(cpu.flatSegmentLoaded());
  EXPECT_EQ(cpu.fsBase, 0u);

  const uint8_t code[8] = {0xFF, 0xFF, 0, 0, 0, 0x9A, 0xCF, 0};
  Table codeTable(code);
  ASSERT_FALSE(cpu.loadFsProtected(0x10, 0x1000, 0x17, codeTable.reader()));
  EXPECT_FALSE(cpu.fsWritable());
}

TEST(CpuModel, AnAccessFaultsWhenAnyOfItsBytesLiesBeyondTheLimit) {
  sim::Cpu cpu{sim::CpuSpec()};
  struct Case {
    sim::Segment segment;
    uint32_t fsLimit, offset;
    unsigned size;
    bool faults;
  } cases[] = {
      {sim::Segment::Fs, 0xFFFF, 0xFFFF, 1, false},
      {sim::Segment::Fs, 0xFFFF, 0xFFFE, 2, false},
      {sim::Segment::Fs, 0xFFFF, 0xFFFF, 2, true},
      {sim::Segment::Fs, 0xFFFF, 0x10000, 0, true},  // a width of 0 is one byte
      {sim::Segment::Fs, 0xFFFFFFFF, 0xFFFFFFFC, 4, false},
      {sim::Segment::Fs, 0xFFFFFFFF, 0xFFFFFFFE, 4, true},  // no wrap past 4 GB
      {sim::Segment::Ds, 0xFFFFFFFF, 0x10000, 1, true},     // DS keeps 64 KB
      {sim::Segment::Ss, 0xFFFFFFFF, 0xFFFD, 4, true},
      {sim::Segment::Gs, 0xFFFFFFFF, 0xFFFC, 4, false},
  };
  for (const Case& c : cases) {
    cpu.fsLimit = c.fsLimit;
    auto fault = cpu.checkOffset(c.segment, c.offset, c.size);
    EXPECT_EQ(bool(fault), c.faults) << std::hex << c.offset << "+" << c.size;
  }
  cpu.fsLimit = 0xFFFF;
  auto fault = cpu.checkOffset(sim::Segment::Fs, 0x20000, 4);
  ASSERT_TRUE(fault);
  EXPECT_FALSE(fault->notPresent);
  EXPECT_EQ(fault->text, "offset 00020000h beyond the segment limit 0000FFFFh");
}

TEST(CpuModel, A20OffDropsAddressBit20AndCountsEachAccessOnce) {
  EXPECT_EQ(sim::Cpu::onBus(0x100010, false), 0x000010u);
  EXPECT_EQ(sim::Cpu::onBus(0x100010, true), 0x100010u);
  EXPECT_EQ(sim::Cpu::onBus(0x200010, false), 0x200010u);  // bit 20 clear: nothing lost
  EXPECT_EQ(sim::Cpu::onBus(0xFFFFFFFF, false), 0xFFEFFFFFu);
  sim::Cpu cpu{sim::CpuSpec()};
  cpu.noteAccess(0x100010, false);
  cpu.noteAccess(0x100010, true);
  cpu.noteAccess(0x200010, false);
  cpu.noteAccess(0x0FFFFF, false);
  EXPECT_EQ(cpu.a20Wrapped(), 1u);
  cpu.noteAccess(0x1FFFFF, false);
  EXPECT_EQ(cpu.a20Wrapped(), 2u);
}

}  // namespace
