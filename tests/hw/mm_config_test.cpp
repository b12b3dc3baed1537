// Memory-mapped configuration on the simulated board: the discovery of the
// window, the reads and read-modify-writes through it, and the operations
// without a base.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hw_board.h"

using hwtest::HwBoard;
using hwtest::pciFunction;

namespace {

// Shorthand for the sentinel that mmConfigBase holds when discovery keeps no window; mmConfigFound
// is expected to be 0 whenever the base equals it.
const uint32_t None = HwAccess::NoMmConfigBase;

// The first device present sits on bus 1, device 2: the probes read at the
// candidate + 110000h.
sim::BoardSpec boardWithWindow(std::optional<uint32_t> ecamBase) {
  // Passing nullopt gives a board that decodes no window at all. The probe offset is bus 1 << 20
  // plus device 2 << 15, that is 100000h + 10000h = 110000h.
  sim::BoardSpec desc;
  desc.ecamBase = ecamBase;
  // Register 0 of this function reads 10D38086h (device ID high, vendor low), and register 8
  // carries the class in its top three bytes, 02000000h; the decoys below copy exactly these two
  // double words.
  desc.pciDevices.push_back(pciFunction(1, 2, 0, 0x8086, 0x10D3, 0x020000));
  desc.pciDevices.push_back(pciFunction(1, 4, 0, 0x10EC, 0x8168, 0x020000));
  return desc;
}

struct Discovery {
  const char* name;
  // The window the board decodes, or none.
  std::optional<uint32_t> window;
  std::vector<std::array<uint32_t, 3>> decoys;  // candidate, register 0, register 8 placed behind it
  // The mmConfigBase expected once the driver has started, or None when no candidate passes the
  // probe.
  uint32_t base;
};

class MmDiscovery : public ::testing::TestWithParam<Discovery> {};

TEST_P(MmDiscovery, FindsTheWindowFromTheTopDown) {
  const Discovery& c = GetParam();
  sim::BoardSpec desc = boardWithWindow(c.window);
  // Each decoy is plain memory at candidate + 110000h, so a probe of that candidate sees the given
  // register 0 and register 8 with register 4 zero, without any real window behind it.
  for (const auto& [candidate, reg0, reg8] : c.decoys) {
    // Plain memory where the candidate would hold bus 1 device 2.
    const uint32_t regs[3] = {reg0, 0, reg8};
    sim::RawRegion r;
    r.address = candidate + 0x110000;
    r.bytes.assign(reinterpret_cast<const uint8_t*>(regs), reinterpret_cast<const uint8_t*>(regs) + sizeof regs);
    desc.memory.push_back(r);
  }
  // Building the board runs the discovery, so the expectations read its result directly.
  HwBoard b(desc);
  EXPECT_EQ(b.hw->mmConfigBase, c.base);
  EXPECT_EQ(b.hw->mmConfigFound, c.base == None ? 0 : 1);
}

// Candidates go down from FE000000h in 32 MB steps to B2000000h: E0000000h is (FE000000h −
// E0000000h) / 2000000h = 15 steps down, the 16th; B0000000h lies below the last and E1000000h off
// the grid. A decoy at F8000000h is probed before E0000000h, so it wins when both registers match
// and loses when register 8 differs.
INSTANTIATE_TEST_SUITE_P(
    HwMmConfig, MmDiscovery,
    ::testing::Values(Discovery{"window_E0000000_is_16th_candidate", 0xE0000000, {}, 0xE0000000},
                      Discovery{"window_FE000000_is_first", 0xFE000000, {}, 0xFE000000},
                      Discovery{"window_B2000000_is_last", 0xB2000000, {}, 0xB2000000},
                      Discovery{"window_B0000000_not_tried", 0xB0000000, {}, None},
                      Discovery{"window_off_32MB_grid", 0xE1000000, {}, None},
                      Discovery{"no_window", std::nullopt, {}, None},
                      Discovery{"higher_copy_wins", 0xE0000000, {{0xF8000000, 0x10D38086, 0x02000000}}, 0xF8000000},
                      Discovery{"id_alone_is_not_enough", 0xE0000000, {{0xF8000000, 0x10D38086, 0x03000000}},
                                0xE0000000}),
    [](const ::testing::TestParamInfo<Discovery>& info) { return std::string(info.param.name); });

// With nothing on bus 1 device 2, the probe fails even at the real window, so no base is kept.
TEST(HwMmConfig, NoDevicePresentLeavesNoBase) {
  sim::BoardSpec desc;
  desc.ecamBase = 0xE0000000;
  HwBoard b(desc);
  EXPECT_EQ(b.hw->mmConfigBase, None);
  EXPECT_EQ(b.hw->mmConfigFound, 0);
}

// Register 4 of bus 1, device 2 holds 44332211h; the window is at E0000000h.
struct WindowBoard : HwBoard {
  // Register 4 is written through the ports, so every window test checks that the window and
  // mechanism #1 reach the same register; reg4 reads back the same way.
  WindowBoard() : HwBoard(boardWithWindow(0xE0000000)) { hw->writeConfig32(1, 2, 0, 4, 0x44332211); }
  uint32_t reg4() { return hw->readConfig32(1, 2, 0, 4); }
};

TEST(HwMmConfig, ReadsTakeTheirPartOfTheDoubleWord) {
  WindowBoard b;
  EXPECT_EQ(b.hw->readMmConfig32(1, 2, 0, 4), 0x44332211u);
  // The address is base + bus << 20 + device << 15 + function << 12 + register: E0000000h +
  // 100000h + 10000h + 4 = E0110004h.
  EXPECT_EQ(b.hw->mmConfigAddress, 0xE0000000u + 0x100000 + 2 * 0x8000 + 4);
  // Byte r of 44332211h counted from register 4 is 11h × (r − 3): register 4 gives 11h, register 7
  // gives 44h.
  for (uint16_t r = 4; r < 8; ++r) EXPECT_EQ(b.hw->readMmConfig8(1, 2, 0, r), 0x11 * (r - 3)) << "register " << r;
  EXPECT_EQ(b.hw->readMmConfig16(1, 2, 0, 4), 0x2211);
  EXPECT_EQ(b.hw->readMmConfig16(1, 2, 0, 6), 0x4433);
  EXPECT_EQ(b.hw->readMmConfig16(1, 2, 0, 2), 0x10D3);  // device ID: high half of register 0
  EXPECT_EQ(b.hw->readMmConfig16(1, 2, 0, 0), 0x8086);
}

TEST(HwMmConfig, NarrowWritesKeepTheirNeighbours) {
  struct Case {
    int width;
    uint16_t reg;
    uint32_t value;
    uint32_t after;
  };
  const Case cases[] = {
      {8, 4, 0x80, 0x44332280},     {8, 5, 0x80, 0x44338011},
      {8, 6, 0x80, 0x44802211},
      {8, 7, 0x80, 0x80332211},     {16, 4, 0xBEEF, 0x4433BEEF},
      {16, 6, 0xBEEF, 0xBEEF2211},  {32, 4, 0xCAFEF00D, 0xCAFEF00D},
  };
  // Each case gets a fresh board, so the writes never stack; e.g. byte 80h at register 5 replaces
  // bits 15..8, turning 44332211h into 44338011h.
  for (const Case& c : cases) {
    WindowBoard b;
    bool ok = c.width == 8    ? b.hw->writeMmConfig8(1, 2, 0, c.reg, uint8_t(c.value))
              : c.width == 16 ? b.hw->writeMmConfig16(1, 2, 0, c.reg, uint16_t(c.value))
                              : b.hw->writeMmConfig32(1, 2, 0, c.reg, c.value);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b.reg4(), c.after) << "width " << c.width << " register " << c.reg;
  }
}

TEST(HwMmConfig, WithoutBaseReadsAllBitsSetAndWritesNothing) {
  WindowBoard b;
  b.hw->mmConfigBase = None;
  b.hw->mmConfigAddress = 0x12345678;
  // With the FS limit at zero any memory access would fault, so the calls below can only pass if
  // none of them touches memory; the unchanged mmConfigAddress shows the address was not formed
  // either.
  b.board.cpu().fsLimit = 0;  // any memory access would fault
  EXPECT_FALSE(b.hw->formMmConfigAddress(1, 2, 0, 4));
  EXPECT_EQ(b.hw->readMmConfig8(1, 2, 0, 4), 0xFF);
  EXPECT_EQ(b.hw->readMmConfig16(1, 2, 0, 4), 0xFFFF);
  EXPECT_EQ(b.hw->readMmConfig32(1, 2, 0, 4), 0xFFFFFFFFu);
  EXPECT_FALSE(b.hw->writeMmConfig8(1, 2, 0, 4, 0));
  EXPECT_FALSE(b.hw->writeMmConfig16(1, 2, 0, 4, 0));
  EXPECT_FALSE(b.hw->writeMmConfig32(1, 2, 0, 4, 0));
  std::vector<uint32_t> ext(1024, 0);
  EXPECT_FALSE(b.hw->writeMmExtConfigSpace(1, 2, 0, ext.data()));
  EXPECT_EQ(b.hw->mmConfigAddress, 0x12345678u);
  b.board.cpu().fsLimit = 0xFFFFFFFF;
  // Register 4 still holds its value from construction, so none of the refused writes got through.
  EXPECT_EQ(b.reg4(), 0x44332211u);
}

TEST(HwMmConfig, WholeSpacesAgreeWithMechanismOne) {
  WindowBoard b;
  std::vector<uint32_t> ext(1024);
  // A distinct value per register, so a word landing in the wrong slot would show.
  for (uint32_t i = 0; i < 1024; ++i) ext[i] = 0x9E370001u * i;
  EXPECT_TRUE(b.hw->writeMmExtConfigSpace(1, 2, 0, ext.data()));
  std::vector<uint32_t> viaWindow(1024), small(64), viaPorts(64);
  EXPECT_TRUE(b.hw->readMmExtConfigSpace(1, 2, 0, viaWindow.data()));
  EXPECT_TRUE(b.hw->readMmConfigSpace(1, 2, 0, small.data()));
  b.hw->readConfigSpace(1, 2, 0, viaPorts.data());
  EXPECT_EQ(small, viaPorts);
  EXPECT_EQ(viaWindow[0], 0x10D38086u);  // the IDs are read-only on this board
  // Register 0 is skipped because the write could not change the IDs; every other register must
  // come back as written.
  for (uint32_t i = 1; i < 1024; ++i) EXPECT_EQ(viaWindow[i], ext[i]) << "register " << 4 * i;
}

}  // namespace
