// Model-specific registers, CPUID and the keyboard buffer on the simulated
// board, and the construction step that enables the extended registers on
// AMD family 10h processors only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hw_board.h"

using hwtest::HwBoard;
using hwtest::pciFunction;

namespace {

sim::BoardSpec amdFamily10h(uint64_t nbCfg) {
  sim::BoardSpec desc;
  desc.cpu.vendor = "AuthenticAMD";
  desc.cpu.family = 0x10;
  desc.cpu.msrs[sim::MsrNbCfg] = nbCfg;
  return desc;
}

TEST(HwMsr, ConstructionOnAmdFamily10hSetsBit46Only) {
  HwBoard b(amdFamily10h(0x0000000000000010ull));
  EXPECT_EQ(b.board.cpu().msr(sim::MsrNbCfg), 0x0000400000000010ull);
  EXPECT_TRUE(b.board.extendedConfigEnabled());
  // Mechanism #1 now reaches register 104h of the northbridge function.
  b.board.pci().write8(0, 0x18, 0, 0x104, 0x5A);
  EXPECT_EQ(b.hw->readConfig8(0, 0x18, 0, 0x104), 0x5A);
}

TEST(HwMsr, NoMsrInstructionUnlessTheNodeIsAmdFamily10h) {
  struct Case {
    const char* name;
    sim::BoardSpec desc;
  };
  sim::BoardSpec intel;
  intel.cpu.msrs[sim::MsrNbCfg] = 0x10;
  sim::BoardSpec otherNode;  // an AMD device at 0:18.0, but not the family 10h node
  otherNode.pciDevices.push_back(pciFunction(0, 0x18, 0, 0x1022, 0x1100, 0x060000));
  otherNode.cpu.msrs[sim::MsrNbCfg] = 0x10;
  const Case cases[] = {{"intel", intel}, {"other_amd_node", otherNode}};
  for (const Case& c : cases) {
    HwBoard b(c.desc);
    EXPECT_TRUE(b.board.cpu().msrLog().empty()) << c.name;
    EXPECT_EQ(b.board.cpu().msr(sim::MsrNbCfg), 0x10u) << c.name;
  }
}

TEST(HwMsr, ReadKeepsTheRegisterNumberForTheWriteBack) {
  HwBoard b(amdFamily10h(0x0004000000000010ull));
  CpuRegisters regs = {0, 0, sim::MsrNbCfg, 0};
  EXPECT_TRUE(b.hw->readMsr(regs));
  EXPECT_EQ(regs.ecx, sim::MsrNbCfg);
  EXPECT_EQ(regs.edx, 0x00044000u);  // bit 50 as given, bit 46 set by the construction
  EXPECT_EQ(regs.eax, 0x10u);
  regs.eax = 0x20;
  EXPECT_TRUE(b.hw->writeMsr(regs));
  EXPECT_EQ(b.board.cpu().msr(sim::MsrNbCfg), 0x0004400000000020ull);
  EXPECT_TRUE(b.hw->clearNbCfgBit50());
  EXPECT_EQ(b.board.cpu().msr(sim::MsrNbCfg), 0x0000400000000020ull);
}

TEST(HwCpuid, FillsAllFourRegistersFromTheLeaf) {
  sim::BoardSpec desc;
  desc.cpu.vendor = "AuthenticAMD";
  HwBoard b(desc);
  CpuRegisters regs = {0, 0, 0, 0};
  EXPECT_TRUE(b.hw->cpuid(regs));
  char vendor[13] = {};
  memcpy(vendor, &regs.ebx, 4);
  memcpy(vendor + 4, &regs.edx, 4);
  memcpy(vendor + 8, &regs.ecx, 4);
  EXPECT_STREQ(vendor, "AuthenticAMD");
  sim::CpuidResult leaf1 = b.board.cpu().cpuid(1);
  regs = {1, 0, 0, 0};
  b.hw->cpuid(regs);
  EXPECT_EQ(regs.eax, leaf1.eax);
  EXPECT_EQ(regs.edx, leaf1.edx);
}

TEST(HwKeystroke, StoresTheKeyAndReturnsTheFirmwaresAnswer) {
  HwBoard b;
  EXPECT_EQ(b.hw->pushKeystroke(0x1C0D), 0x0500);  // AL 00h: stored
  EXPECT_EQ(b.board.popKey(), std::optional<uint16_t>(0x1C0D));
}

}  // namespace
