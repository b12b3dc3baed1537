// PCI configuration through mechanism #1 and through the memory-mapped
// window: address decoding, every width, the data port's low bits.
#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

// A configuration space whose every byte tells where it lies.
std::vector<uint8_t> pattern(uint8_t seed) {
  std::vector<uint8_t> c(0x1000);
  for (size_t i = 0; i < c.size(); ++i) c[i] = uint8_t(i * 7 + seed + (i >> 8));
  return c;
}

sim::PciDeviceSpec device(uint8_t bus, uint8_t dev, uint8_t fn, uint8_t seed) {
  sim::PciDeviceSpec d;
  d.bus = bus;
  d.device = dev;
  d.function = fn;
  d.config = pattern(seed);
  return d;
}

uint32_t cf8(uint8_t bus, uint8_t dev, uint8_t fn, uint16_t reg) {
  return 0x80000000u | uint32_t((reg >> 8) & 0xF) << 24 | uint32_t(bus) << 16 | uint32_t(dev) << 11 |
         uint32_t(fn) << 8 | (reg & 0xFC);
}

uint32_t expected(const std::vector<uint8_t>& c, uint16_t reg, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= uint32_t(c[reg + i]) << (8 * i);
  return v;
}

struct PciBoard : ::testing::Test {
  sim::BoardSpec desc;
  void SetUp() override {
    desc.pciDevices = {device(0, 0, 0, 1), device(2, 3, 1, 2), device(0, 31, 7, 3), device(255, 0, 0, 4)};
  }
};

TEST_F(PciBoard, MechanismOneDecodesCoordinatesAndDataPortLowBits) {
  sim::Board board(desc);
  struct Case {
    uint8_t bus, dev, fn, seed;
    uint16_t reg;
    unsigned width;
  } cases[] = {
      {0, 0, 0, 1, 0x0E, 1},   {0, 0, 0, 1, 0x0F, 1},  {2, 3, 1, 2, 0x02, 2},   {2, 3, 1, 2, 0x00, 2},
      {0, 0, 0, 1, 0x08, 4},   {0, 31, 7, 3, 0xFD, 1}, {255, 0, 0, 4, 0x40, 4}, {0, 31, 7, 3, 0xFE, 2},
  };
  for (const Case& c : cases) {
    board.out(0xCF8, 4, cf8(c.bus, c.dev, c.fn, c.reg));
    EXPECT_EQ(board.in(0xCF8, 4), cf8(c.bus, c.dev, c.fn, c.reg));
    uint32_t got = board.in(uint16_t(0xCFC + (c.reg & 3)), c.width);
    EXPECT_EQ(got, expected(pattern(c.seed), c.reg, c.width))
        << int(c.bus) << ":" << int(c.dev) << "." << int(c.fn) << " reg " << c.reg << " width " << c.width;
  }
}

TEST_F(PciBoard, AbsentFunctionsAndDisabledAddressReadAllBitsSet) {
  sim::Board board(desc);
  board.out(0xCF8, 4, cf8(0, 1, 0, 0));
  EXPECT_EQ(board.in(0xCFC, 4), 0xFFFFFFFFu);
  board.out(0xCF8, 4, cf8(2, 3, 0, 0));  // device present at function 1 only
  EXPECT_EQ(board.in(0xCFC, 2), 0xFFFFu);
  board.out(0xCF8, 4, cf8(0, 0, 0, 0) & ~0x80000000u);  // enable bit clear
  EXPECT_EQ(board.in(0xCFC, 4), 0xFFFFFFFFu);
}

TEST_F(PciBoard, DataPortWritesChangeOnlyTheirBytes) {
  sim::Board board(desc);
  std::vector<uint8_t> before = *board.pci().function(0, 0, 0);
  board.out(0xCF8, 4, cf8(0, 0, 0, 0x44));
  board.out(0xCFD, 1, 0x80);    // byte 45h
  board.out(0xCFE, 2, 0xBEEF);  // bytes 46h, 47h
  const std::vector<uint8_t>& after = *board.pci().function(0, 0, 0);
  EXPECT_EQ(after[0x44], before[0x44]);
  EXPECT_EQ(after[0x45], 0x80);
  EXPECT_EQ(after[0x46], 0xEF);
  EXPECT_EQ(after[0x47], 0xBE);
  board.out(0xCF8, 4, cf8(0, 0, 0, 0x00));
  board.out(0xCFC, 4, 0x12345678);  // vendor and device ID are read-only
  EXPECT_EQ(board.in(0xCFC, 4), expected(before, 0, 4));
}

TEST(PciExtendedRegisters, AddressBits27To24NeedAmdFamily10hAndNbCfgBit46) {
  struct Case {
    const char* name;
    std::string vendor;
    uint32_t family;
    bool setBit;
    uint16_t seen;  // register reached by CF8 with register 104h
  } cases[] = {
      {"family 10h with EnableCf8ExtCfg", "AuthenticAMD", 0x10, true, 0x104},
      {"family 10h before the bit is set", "AuthenticAMD", 0x10, false, 0x004},
      {"Intel ignores the reserved bits", "GenuineIntel", 6, true, 0x004},
  };
  for (const Case& c : cases) {
    sim::BoardSpec desc;
    desc.cpu.vendor = c.vendor;
    desc.cpu.family = c.family;
    desc.cpu.msrs[sim::MsrNbCfg] = 0x10;
    desc.pciDevices = {device(0, 1, 0, 9)};
    sim::Board board(desc);
    if (c.setBit) board.cpu().writeMsr(sim::MsrNbCfg, board.cpu().msr(sim::MsrNbCfg) | sim::NbCfgExtCfg);
    board.out(0xCF8, 4, cf8(0, 1, 0, 0x104));
    EXPECT_EQ(board.in(0xCFC, 4), expected(pattern(9), c.seen, 4)) << c.name;
  }
}

TEST(PciFamily10h, BoardShowsNorthbridgeAtDevice18h) {
  sim::BoardSpec desc;
  desc.cpu.vendor = "AuthenticAMD";
  desc.cpu.family = 0x10;
  sim::Board board(desc);
  board.out(0xCF8, 4, cf8(0, 0x18, 0, 0));
  EXPECT_EQ(board.in(0xCFC, 4), 0x12001022u);
  board.out(0xCF8, 4, cf8(0, 0x18, 0, 0x0E));
  EXPECT_NE(board.in(0xCFE, 1) & 0x80, 0u);  // multi-function
  EXPECT_TRUE(board.cpu().hasMsr(sim::MsrNbCfg));
  sim::Board intel;  // default board: nothing at 18h
  intel.out(0xCF8, 4, cf8(0, 0x18, 0, 0));
  EXPECT_EQ(intel.in(0xCFC, 4), 0xFFFFFFFFu);
}

TEST_F(PciBoard, WindowShowsTheSameRegistersAsMechanismOne) {
  desc.a20On = true;  // bus numbers reach address bit 20
  for (uint32_t base : {0xE0000000u, 0xB0000000u}) {
    desc.ecamBase = base;
    sim::Board board(desc);
    auto at = [base](uint8_t bus, uint8_t dev, uint8_t fn, uint16_t reg) {
      return base + (uint32_t(bus) << 20) + (uint32_t(dev) << 15) + (uint32_t(fn) << 12) + reg;
    };
    EXPECT_EQ(board.read32(at(2, 3, 1, 0x100)), expected(pattern(2), 0x100, 4));
    EXPECT_EQ(board.read32(at(255, 0, 0, 0xFFC)), expected(pattern(4), 0xFFC, 4));
    EXPECT_EQ(board.read8(at(0, 31, 7, 0x0E)), pattern(3)[0x0E]);
    EXPECT_EQ(board.read32(at(0, 1, 0, 0)), 0xFFFFFFFFu);  // absent function
    board.write8(at(0, 0, 0, 0x45), 0x5A);
    board.out(0xCF8, 4, cf8(0, 0, 0, 0x44));
    EXPECT_EQ(board.in(0xCFD, 1), 0x5Au);
  }
}

TEST(PciWindow, NoWindowAndTopOfAddressSpace) {
  sim::BoardSpec desc;
  desc.pciDevices = {device(0, 0, 0, 1)};
  sim::Board none(desc);
  EXPECT_EQ(none.read32(0xE0000000), 0xFFFFFFFFu);
  desc.ecamBase = 0xF0000000;  // the window ends at 4 GB exactly
  sim::Board top(desc);
  EXPECT_EQ(top.read32(0xF0000000), expected(pattern(1), 0, 4));
  top.placeBytes(0x100, std::vector<uint8_t>{1, 2, 3, 4});
  EXPECT_EQ(top.read32(0x100), 0x04030201u);  // low memory is not part of the window
}

}  // namespace
