// The host's processor and firmware primitives over an attached board: the
// flat segment as the descriptor table sets it, faults where a processor
// raises them, host objects that the SMI handler finds by linear address,
// and the warm restart.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/host/host.h"
#include "sim/platform/machine.h"
#include "platform/platform.h"
#include "sim/board.h"

namespace {

struct Attached : ::testing::Test {
  std::unique_ptr<sim::Board> board;
  void attach(const sim::BoardSpec& desc = sim::BoardSpec()) {
    board = std::make_unique<sim::Board>(desc);
    plat::host::attachBoard(board.get());
  }
  void TearDown() override {
    plat::host::attachBoard(nullptr);
    plat::host::setProtectedMode(false);
  }
};

#pragma pack(push, 1)
struct Gdtr {
  uint16_t limit;
  uint32_t base;
};
#pragma pack(pop)

// Loads a three-descriptor table whose entry 10h is given, as the program does.
void switchWith(const uint8_t (&descriptor)[8], uint16_t limit = 0x17) {
  uint8_t table[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0x9A, 0, 0};
  std::memcpy(table + 16, descriptor, 8);
  Gdtr gdtr{limit, plat::linearAddress(table)};
  plat::enterBigRealMode(&gdtr);
}

const uint8_t Flat[8] = {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0};

TEST(HostNoBoard, EverythingReadsAllBitsSet) {
  plat::host::attachBoard(nullptr);
  EXPECT_EQ(plat::inb(0x64), 0xFF);
  EXPECT_EQ(plat::inw(0xCFC), 0xFFFF);
  EXPECT_EQ(plat::inl(0xCFC), 0xFFFFFFFFu);
  EXPECT_EQ(plat::flatRead8(0xF0000), 0xFF);
  EXPECT_EQ(plat::flatRead32(0xFFFFFFF0), 0xFFFFFFFFu);
}

TEST_F(Attached, FlatSegmentComesFromTheDescriptorTheProgramLoads) {
  struct Case {
    const char* name;
    uint8_t descriptor[8];
    uint16_t gdtLimit;
    bool faultsAtSwitch;
    bool readsAbove64K;
  } cases[] = {
      {"flat 4 GB data segment", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x17, false, true},
      {"byte granularity keeps 64 KB", {0xFF, 0xFF, 0, 0, 0, 0x92, 0x00, 0}, 0x17, false, false},
      {"not present", {0xFF, 0xFF, 0, 0, 0, 0x12, 0xCF, 0}, 0x17, true, false},
      {"code segment", {0xFF, 0xFF, 0, 0, 0, 0x9A, 0xCF, 0}, 0x17, true, false},
      {"table too short for selector 10h", {0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0}, 0x0F, true, false},
  };
  for (const Case& c : cases) {
    attach();
    board->placeBytes(0x20000, std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12});
    EXPECT_THROW(plat::flatRead32(0x20000), plat::host::CpuFault) << c.name;  // real mode: 64 KB limit
    if (c.faultsAtSwitch) {
      EXPECT_THROW(switchWith(c.descriptor, c.gdtLimit), plat::host::CpuFault) << c.name;
      continue;
    }
    switchWith(c.descriptor, c.gdtLimit);
    EXPECT_EQ(board->cpu().flatSegmentLoaded(), c.readsAbove64K) << c.name;
    if (c.readsAbove64K) {
      EXPECT_EQ(plat::flatRead32(0x20000), 0x12345678u) << c.name;
    } else {
      EXPECT_THROW(plat::flatRead32(0x20000), plat::host::CpuFault) << c.name;
    }
  }
}

TEST_F(Attached, FlatAccessesFollowTheA20GateAndReachTheTopOfMemory) {
  sim::BoardSpec desc;
  desc.ecamBase = 0xE0000000;
  desc.pciDevices = {sim::PciDeviceSpec{}};
  attach(desc);
  switchWith(Flat);
  plat::flatWrite32(0x000100, 0x11111111);
  plat::flatWrite32(0x100100, 0x22222222);  // A20 off: lands on 000100h
  EXPECT_EQ(plat::flatRead32(0x000100), 0x22222222u);
  board->kbc().setA20(true);
  plat::flatWrite32(0x100100, 0x33333333);
  EXPECT_EQ(plat::flatRead32(0x000100), 0x22222222u);
  EXPECT_EQ(plat::flatRead32(0x100100), 0x33333333u);
  EXPECT_EQ(plat::flatRead16(0x100101), 0x3333u);
  EXPECT_EQ(plat::flatRead32(0xE0000000), 0x29C08086u);
  EXPECT_EQ(plat::flatRead32(0xFFFFFFFC), 0xFFFFFFFFu);
}

TEST_F(Attached, V86MonitorRefusesTheDescriptorLoad) {
  attach();
  plat::host::setProtectedMode(true);
  EXPECT_TRUE(plat::protectedMode());
  EXPECT_THROW(switchWith(Flat), plat::host::CpuFault);
  plat::host::setProtectedMode(false);
  EXPECT_FALSE(plat::protectedMode());
}

TEST_F(Attached, ModelSpecificRegistersAndCpuid) {
  sim::BoardSpec desc;
  desc.cpu.vendor = "AuthenticAMD";
  desc.cpu.family = 0x10;
  desc.cpu.msrs[sim::MsrNbCfg] = 0x10;
  attach(desc);
  uint32_t lo = 0, hi = 0;
  plat::rdmsr(sim::MsrNbCfg, lo, hi);
  EXPECT_EQ(lo, 0x10u);
  EXPECT_EQ(hi, 0u);
  plat::wrmsr(sim::MsrNbCfg, lo, hi | 0x4000);
  EXPECT_EQ(board->cpu().msr(sim::MsrNbCfg), 0x0000400000000010u);
  EXPECT_TRUE(board->extendedConfigEnabled());
  EXPECT_THROW(plat::rdmsr(0x1234, lo, hi), plat::host::CpuFault);
  ASSERT_EQ(board->cpu().msrLog().size(), 3u);
  EXPECT_TRUE(board->cpu().msrLog()[1].write);
  EXPECT_TRUE(board->cpu().msrLog()[2].faulted);

  uint32_t a, b, c, d;
  plat::cpuid(0, a, b, c, d);
  char vendor[13] = {};
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  EXPECT_STREQ(vendor, "AuthenticAMD");
  plat::cpuid(1, a, b, c, d);
  EXPECT_EQ(((a >> 8) & 0xF) + ((a >> 20) & 0xFF), 0x10u);  // base 0Fh + extended 01h
}

TEST_F(Attached, InterruptFlagIsSavedAndRestored) {
  attach();
  uint32_t outer = plat::saveFlagsDisableInterrupts();
  EXPECT_FALSE(board->cpu().interruptsEnabled);
  uint32_t inner = plat::saveFlagsDisableInterrupts();
  plat::restoreFlags(inner);
  EXPECT_FALSE(board->cpu().interruptsEnabled);  // the inner pair keeps them off
  plat::restoreFlags(outer);
  EXPECT_TRUE(board->cpu().interruptsEnabled);
}

TEST_F(Attached, KeystrokesFillTheBiosBuffer) {
  attach();
  for (int i = 0; i < 15; ++i) EXPECT_EQ(plat::pushKeystroke(uint16_t(0x1C0D + i)) & 0xFF, 0) << i;
  EXPECT_EQ(plat::pushKeystroke(0x1C0D) & 0xFF, 1);  // full
  EXPECT_EQ(board->popKey(), 0x1C0D);
}

// The SMI handler finds host objects by the linear addresses the program
// hands over, and its answer reaches them.
TEST_F(Attached, SmiHandlerReadsAndAnswersHostObjects) {
  sim::BoardSpec desc;
  desc.acpi = sim::AcpiSpec{};
  attach(desc);
  auto name = std::make_unique<char16_t[]>(4);
  name[0] = u'A';
  name[1] = u'b';
  name[2] = u'c';
  name[3] = 0;
  std::vector<uint8_t> data = {1, 2, 3};
  sim::SmiBlock block{};
  for (int i = 0; i < 16; ++i) block.guid[i] = uint8_t(0xA0 + i);
  block.nameAddress = plat::linearAddress(name.get());
  block.dataAddress = plat::linearAddress(data.data());
  block.dataSize = 3;
  block.attributes = 7;
  block.commandStatus = 0x03EF;
  block.guidAddress = plat::linearAddress(&block);
  uint32_t esi = plat::linearAddress(&block.commandStatus);
  EXPECT_EQ(esi, block.guidAddress + 32);  // one object, one window
  for (uint32_t a : {block.nameAddress, block.dataAddress, block.guidAddress}) EXPECT_LT(a, 0x100000u);
  plat::softwareSmi(0xB2, 0x03EF, block.guidAddress, esi);
  EXPECT_EQ((block.commandStatus >> 8) & 0xFF, 0u);
  ASSERT_EQ(board->smis().size(), 1u);
  EXPECT_EQ(board->smis()[0].name, u"Abc");
  EXPECT_EQ(board->smis()[0].data, data);
  const sim::Variable* v = board->variables().find(u"Abc", board->smis()[0].guid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->guid[15], 0xAF);
}

TEST_F(Attached, WarmRestartEndsTheProcessAfterTheFacility) {
  attach();
  try {
    plat::warmRestart();
    FAIL() << "warmRestart returned";
  } catch (const plat::host::ProcessEnd& e) {
    EXPECT_TRUE(e.restarted);
  }
  ASSERT_TRUE(board->restart().has_value());
  EXPECT_EQ(board->restart()->resetFlag, 0x1234);
}

}  // namespace
