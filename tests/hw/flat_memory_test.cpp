// Big real mode on the simulated board: the A20 switch (with and without a
// keyboard controller), the refusal under a V86 monitor, and the memory
// primitives above 1 MB and up to 4 GB.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hw/descriptor_table.h"
#include "hw_board.h"
#include "platform/host/host.h"
#include "platform/platform.h"

using hwtest::HwBoard;

namespace {

sim::BoardSpec withoutKbc() {
  sim::BoardSpec desc;
  desc.kbcPresent = false;
  return desc;
}

std::vector<sim::PortAccess> kbcWrites(const sim::Board& board) {
  std::vector<sim::PortAccess> writes;
  for (const sim::PortAccess& a : board.portLog())
    if (a.write && (a.port == sim::KbcData || a.port == sim::KbcCommand)) writes.push_back(a);
  return writes;
}

// The bytes LGDT sees: null, 16-bit code (never loaded), flat 4 GB data.
TEST(FlatMemoryTables, DescriptorTemplateInMemoryOrder) {
  const uint8_t want[24] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // 00h
                            0xFF, 0xFF, 0x00, 0x00, 0x00, 0x9A, 0x00, 0x00,   // 08h
                            0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0xCF, 0x00};  // 10h
  EXPECT_EQ(memcmp(&FlatDescriptorTemplate, want, sizeof want), 0);
}

TEST(FlatMemorySetUp, SwitchesA20OnAndLoadsTheFlatSegment) {
  HwBoard b;
  EXPECT_TRUE(b.board.a20());
  EXPECT_TRUE(b.board.cpu().flatSegmentLoaded());
  EXPECT_TRUE(b.board.cpu().interruptsEnabled);
  EXPECT_EQ(b.board.kbc().writesWhileBusy(), 0);  // every byte waited for
  std::vector<sim::PortAccess> w = kbcWrites(b.board);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].port, sim::KbcCommand);
  EXPECT_EQ(w[0].value, 0xD1u);
  EXPECT_EQ(w[1].port, sim::KbcData);
  EXPECT_EQ(w[1].value, 0xDFu);
  EXPECT_EQ(w[2].port, sim::KbcCommand);
  EXPECT_EQ(w[2].value, 0xFFu);
}

TEST(FlatMemorySetUp, InterruptsStayOffWhenTheyWereOff) {
  sim::Board board;
  board.cpu().interruptsEnabled = false;
  plat::host::attachBoard(&board);
  FlatMemory flat;
  EXPECT_FALSE(board.cpu().interruptsEnabled);
  EXPECT_TRUE(board.cpu().flatSegmentLoaded());
  plat::host::attachBoard(nullptr);
}

TEST(FlatMemorySetUp, BoardWithoutKeyboardControllerGoesOn) {
  HwBoard b(withoutKbc());
  EXPECT_TRUE(b.board.cpu().flatSegmentLoaded());
  EXPECT_TRUE(b.board.cpu().interruptsEnabled);
  EXPECT_TRUE(kbcWrites(b.board).empty());  // nothing written to a controller that never answered
  EXPECT_GT(b.board.portReads(sim::KbcCommand), 0u);
  EXPECT_LE(b.board.portReads(sim::KbcCommand), 100000u);
  EXPECT_FALSE(b.hw->enableA20());
}

// The controller's sequence first, then the fast gate, then the BIOS, the
// line checked across the 1 MB wrap after each; port 92h is written with
// bit 0 (the processor's reset) clear, and not at all once A20 is on.
TEST(FlatMemorySetUp, A20IsCheckedAndEachGateTriedInTurn) {
  struct Case {
    const char* what;
    bool kbc;
    int busyReads;
    bool a20AtStart, fastGate, bios;
    FlatMemoryState state;
    bool port92Written;
  } cases[] = {
      {"the controller opens it", true, sim::KbcBusyReadsDefault, false, true, true, FlatMemoryState::Open, false},
      {"no controller, A20 on from the start", false, 0, true, false, false, FlatMemoryState::Open, false},
      {"no controller, the fast gate", false, 0, false, true, false, FlatMemoryState::Open, true},
      {"a controller slower than the wait, the fast gate", true, 200000, false, true, false, FlatMemoryState::Open,
       true},
      {"no controller, the BIOS only", false, 0, false, false, true, FlatMemoryState::Open, true},
      {"no controller, no fast gate, no BIOS", false, 0, false, false, false, FlatMemoryState::A20Off, true},
  };
  for (const Case& c : cases) {
    sim::BoardSpec desc;
    desc.kbcPresent = c.kbc;
    desc.kbcBusyReads = c.busyReads;
    desc.a20On = c.a20AtStart;
    desc.fastA20Gate = c.fastGate;
    desc.biosA20 = c.bios;
    HwBoard b(desc);
    EXPECT_EQ(b.hw->state, c.state) << c.what;
    EXPECT_EQ(b.board.a20(), c.state == FlatMemoryState::Open) << c.what;
    EXPECT_EQ(b.board.portWrites(sim::FastGatePort) > 0, c.port92Written) << c.what;
    for (const sim::PortAccess& a : b.board.portLog()) {
      if (a.write && a.port == sim::FastGatePort) {
        EXPECT_EQ(a.value & sim::FastGateReset, 0u) << c.what;
      }
    }
    EXPECT_TRUE(b.board.cpu().flatSegmentLoaded()) << c.what;
    EXPECT_TRUE(b.board.cpu().interruptsEnabled) << c.what;
  }
}

// The refusal is a result: the driver owns the message and the exit.
TEST(FlatMemorySetUp, RefusesUnderV86MonitorBeforeTouchingHardware) {
  sim::Board board;
  plat::host::attachBoard(&board);
  plat::host::resetOutput();
  plat::host::setProtectedMode(true);
  FlatMemoryState state = FlatMemoryState::Open;
  {
    HwAccess hw;
    state = hw.state;
  }
  plat::host::setProtectedMode(false);
  plat::host::attachBoard(nullptr);
  EXPECT_EQ(state, FlatMemoryState::ProtectedMode);
  EXPECT_TRUE(plat::host::output().stdoutText.empty());
  EXPECT_TRUE(board.portLog().empty());
  EXPECT_FALSE(board.a20());
  EXPECT_FALSE(board.cpu().flatSegmentLoaded());
}

// Distinct bytes at the same address below and above 1 MB: with A20 off the
// upper address would alias the lower one.
TEST(FlatMemoryAccess, ReadsAboveOneMegabyteAndBelowFourGigabytes) {
  HwBoard b;
  const uint8_t low[4] = {0x01, 0x02, 0x03, 0x04};
  const uint8_t high[4] = {0x11, 0x22, 0x33, 0x44};
  const uint8_t top[16] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
                           0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  b.board.placeBytes(0x000100, low, sizeof low);
  b.board.placeBytes(0x100100, high, sizeof high);
  b.board.placeBytes(0xFFFFFFF0, top, sizeof top);
  EXPECT_EQ(b.hw->readMem32(0x100100), 0x44332211u);
  EXPECT_EQ(b.hw->readMem32(0x000100), 0x04030201u);
  EXPECT_EQ(b.hw->readMem32(0xFFFFFFF0), 0xF3F2F1F0u);
  EXPECT_EQ(b.hw->readMem32(0xFFFFFFFC), 0xFFFEFDFCu);
  uint8_t got[16] = {};
  EXPECT_TRUE(b.hw->readMemBlock(0xFFFFFFF0, got, sizeof got));
  EXPECT_EQ(memcmp(got, top, sizeof top), 0);
  // A block across the end of the 4 GB: its offsets wrap to 0 a byte at a
  // time, as a table pointer near the top may ask; no access across the end
  // faults on FS's limit.
  for (uint32_t back : {1u, 3u, 5u, 14u}) {
    uint8_t across[8] = {};
    EXPECT_NO_THROW(b.hw->readMemBlock(0u - back, across, sizeof across)) << back;
    for (uint32_t i = 0; i < sizeof across; ++i) EXPECT_EQ(across[i], b.board.read8(0u - back + i)) << back << " " << i;
  }
}

TEST(FlatMemoryAccess, WidthsAtOddAddressesAreLittleEndian) {
  HwBoard b;
  const uint8_t bytes[8] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
  const uint32_t at = 0x200000;
  b.board.placeBytes(at, bytes, sizeof bytes);
  for (uint32_t offset = 1; offset <= 3; offset += 2) {
    const uint8_t* p = bytes + offset;
    EXPECT_EQ(b.hw->readMem8(at + offset), p[0]);
    EXPECT_EQ(b.hw->readMem16(at + offset), uint16_t(p[0] | p[1] << 8));
    EXPECT_EQ(b.hw->readMem32(at + offset), uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24));
  }
}

TEST(FlatMemoryAccess, WritesOfEachWidthTouchOnlyTheirBytes) {
  HwBoard b;
  const uint32_t at = 0x300000;
  std::vector<uint8_t> fill(12, 0xAA);
  b.board.placeBytes(at, fill);
  EXPECT_TRUE(b.hw->writeMem8(at + 1, 0x01));
  EXPECT_TRUE(b.hw->writeMem16(at + 3, 0x0302));
  EXPECT_TRUE(b.hw->writeMem32(at + 6, 0x07060504));
  const uint8_t want[12] = {0xAA, 0x01, 0xAA, 0x02, 0x03, 0xAA, 0x04, 0x05, 0x06, 0x07, 0xAA, 0xAA};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(b.board.read8(at + i), want[i]) << "byte " << i;
}

TEST(FlatMemoryAccess, BlockCopiesBothWaysAndCountZeroTouchesNothing) {
  HwBoard b;
  const uint32_t at = 0x400000;
  uint8_t out[300];
  for (int i = 0; i < 300; ++i) out[i] = uint8_t(i * 7);
  EXPECT_TRUE(b.hw->writeMemBlock(at, out, sizeof out));
  uint8_t in[300] = {};
  EXPECT_TRUE(b.hw->readMemBlock(at, in, sizeof in));
  EXPECT_EQ(memcmp(in, out, sizeof out), 0);

  uint8_t untouched[4] = {0x5A, 0x5A, 0x5A, 0x5A};
  b.board.cpu().fsLimit = 0;  // any read or write through FS would fault
  EXPECT_TRUE(b.hw->readMemBlock(at, untouched, 0));
  EXPECT_TRUE(b.hw->writeMemBlock(at, out, 0));
  for (uint8_t v : untouched) EXPECT_EQ(v, 0x5A);
}

// A disk cache or BIOS that leaves 64 KB segment limits behind a DOS call:
// every memory operation that follows a DOS call gives FS its flat limit
// again first, with interrupts restored as they were.
TEST(FlatMemoryAccess, EveryOperationAfterADosCallRestoresTheFlatLimit) {
  struct Op {
    const char* name;
    void (*run)(HwAccess&);
  };
  const uint32_t at = 0x500000;
  static uint8_t buffer[16];
  const Op ops[] = {
      {"readMem8", [](HwAccess& hw) { hw.readMem8(at); }},
      {"readMem16", [](HwAccess& hw) { hw.readMem16(at); }},
      {"readMem32", [](HwAccess& hw) { hw.readMem32(at); }},
      {"writeMem8", [](HwAccess& hw) { hw.writeMem8(at, 1); }},
      {"writeMem16", [](HwAccess& hw) { hw.writeMem16(at, 1); }},
      {"writeMem32", [](HwAccess& hw) { hw.writeMem32(at, 1); }},
      {"readMemBlock", [](HwAccess& hw) { hw.readMemBlock(at, buffer, sizeof buffer); }},
      {"writeMemBlock", [](HwAccess& hw) { hw.writeMemBlock(at, buffer, sizeof buffer); }},
      {"searchMemFirst", [](HwAccess& hw) { hw.searchMemFirst(at, 64, "$CN1368$"); }},
  };
  for (const Op& op : ops) {
    HwBoard b;
    b.board.cpu().fsLimit = 0xFFFF;  // what the DOS call left
    plat::host::serviceSinceFlatLimit() = true;
    EXPECT_NO_THROW(op.run(*b.hw)) << op.name;
    EXPECT_TRUE(b.board.cpu().flatSegmentLoaded()) << op.name;
    EXPECT_TRUE(b.board.cpu().interruptsEnabled) << op.name;
    EXPECT_FALSE(plat::flatLimitMayBeLost()) << op.name;
  }
}

}  // namespace

// The descriptor table lives on the stack of the set-up only: after it no
// host window may show that dead frame in conventional memory.
TEST(FlatMemoryHost, NoWindowOutlivesTheDescriptorTable) {
  hwtest::HwBoard hb;
  EXPECT_EQ(plat::host::hostWindowByte(plat::host::HostWindowBase), nullptr);
  for (uint32_t a = plat::host::HostWindowBase; a < 0xA0000; a += 0x1000) {
    EXPECT_EQ(hb.hw->readMem8(a), 0x00) << std::hex << a;  // plain RAM of the board
  }
}
