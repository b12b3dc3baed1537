// Configuration mechanism #1 on the simulated board: the address double
// word and data port of each access, the packed forms, whole spaces and the
// indirect registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw_board.h"

using hwtest::HwBoard;
using hwtest::pciFunction;

namespace {

struct Formation {
  const char* name;
  uint8_t bus, device, function;
  uint16_t reg;
  int width;
  uint32_t address;  // written to CF8h
  uint16_t port;     // data port read
};

class ConfigFormation : public ::testing::TestWithParam<Formation> {};

// The log is cleared first so that only this access remains: a 4-byte write of the address to
// CF8h, then a read of width/8 bytes at the data port.
TEST_P(ConfigFormation, WritesTheAddressThenReadsTheDataPort) {
  const Formation& c = GetParam();
  HwBoard b;
  b.board.clearPortLog();
  if (c.width == 8) b.hw->readConfig8(c.bus, c.device, c.function, c.reg);
  if (c.width == 16) b.hw->readConfig16(c.bus, c.device, c.function, c.reg);
  if (c.width == 32) b.hw->readConfig32(c.bus, c.device, c.function, c.reg);
  const std::vector<sim::PortAccess>& log = b.board.portLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].write);
  EXPECT_EQ(log[0].port, sim::ConfigAddressPort);
  EXPECT_EQ(log[0].size, 4);
  EXPECT_EQ(log[0].value, c.address);
  EXPECT_FALSE(log[1].write);
  EXPECT_EQ(log[1].port, c.port);
  EXPECT_EQ(log[1].size, c.width / 8);
  EXPECT_EQ(b.hw->configAddress, c.address);
  EXPECT_EQ(b.hw->configDataPort, c.port);
}

// Address = 80000000h | register bits 11..8 << 24 | bus << 16 | device << 11 | function << 8 |
// register & FCh, and the data port = CFCh + (register & 3). For 104h that gives 81000004h; for
// F044h, bits 15..12 drop and bus 1, device 2, function 3 give 80011344h; 0Eh reads port CFEh.
INSTANTIATE_TEST_SUITE_P(
    HwConfig, ConfigFormation,
    ::testing::Values(Formation{"header_type_byte", 0, 0, 0, 0x0E, 8, 0x8000000C, 0xCFE},
                      Formation{"extended_register_104", 0, 0, 0, 0x104, 32, 0x81000004, 0xCFC},
                      Formation{"bus2_dev3_fn1_word_at_2", 2, 3, 1, 0x02, 16, 0x80021900, 0xCFE},
                      Formation{"byte_at_3", 0, 0x18, 3, 0x03, 8, 0x8000C300, 0xCFF},
                      Formation{"all_fields_high", 0xFF, 31, 7, 0xFFC, 32, 0x8FFFFFFC, 0xCFC},
                      Formation{"register_bits_15_to_12_ignored", 1, 2, 3, 0xF044, 32, 0x80011344, 0xCFC}),
    [](const ::testing::TestParamInfo<Formation>& info) { return std::string(info.param.name); });

// The second function, bus 2 device 3 function 1, is the one named 0219h by the packed forms
// below.
sim::BoardSpec oneDevice() {
  sim::BoardSpec desc;
  desc.pciDevices.push_back(pciFunction(0, 0x18, 3, 0x1022, 0x1203, 0x060000));
  desc.pciDevices.push_back(pciFunction(2, 3, 1, 0x8086, 0x1234, 0x0C0300));
  return desc;
}

// Packed = bus << 8 | device << 3 | function: 0219h is 2 << 8 | 3 << 3 | 1, and 00C3h is 18h << 3
// | 3.
TEST(HwConfig, PackedFormsNameTheSameFunction) {
  struct Case {
    uint16_t packed;
    uint8_t bus, device, function;
  };
  const Case cases[] = {{0x00C3, 0, 0x18, 3}, {0x0219, 2, 3, 1}, {0xFFFF, 0xFF, 31, 7}};
  for (const Case& c : cases) {
    HwBoard b(oneDevice());
    uint32_t viaPacked = b.hw->readConfig32(c.packed, 0x40);
    // Saved before the second read, which overwrites configAddress.
    uint32_t packedAddress = b.hw->configAddress;
    uint32_t viaCoordinates = b.hw->readConfig32(c.bus, c.device, c.function, 0x40);
    EXPECT_EQ(packedAddress, b.hw->configAddress) << "packed " << std::hex << c.packed;
    EXPECT_EQ(viaPacked, viaCoordinates);
  }
}

TEST(HwConfig, WritesOfEachWidthReachTheirBytesOnly) {
  HwBoard b(oneDevice());
  sim::PciHost& pci = b.board.pci();
  b.hw->writeConfig32(2, 3, 1, 0x40, 0xAAAAAAAA);
  b.hw->writeConfig8(2, 3, 1, 0x41, 0x11);
  b.hw->writeConfig16(2, 3, 1, 0x42, 0x3322);
  b.hw->writeConfig8(0x0219, 0x44, 0x55);
  b.hw->writeConfig16(0x0219, 0x46, 0x7766);
  b.hw->writeConfig32(0x0219, 0x48, 0x99887766);
  // Bytes 40h..4Bh in ascending order, low byte first for each wider write; register 45h is never
  // written and reads 00h.
  const uint8_t want[12] = {0xAA, 0x11, 0x22, 0x33, 0x55, 0x00, 0x66, 0x77, 0x66, 0x77, 0x88, 0x99};
  // Reads the board's own copy, bypassing the ports, so the check does not rely on the read path
  // under test.
  for (uint16_t i = 0; i < 12; ++i) EXPECT_EQ(pci.read8(2, 3, 1, 0x40 + i), want[i]) << "register " << 0x40 + i;
  EXPECT_EQ(b.hw->readConfig8(2, 3, 1, 0x41), 0x11);
  EXPECT_EQ(b.hw->readConfig16(2, 3, 1, 0x42), 0x3322);
  EXPECT_EQ(b.hw->readConfig16(0x0219, 0x46), 0x7766);
  EXPECT_EQ(b.hw->readConfig8(0x0219, 0x4B), 0x99);
}

TEST(HwConfig, AbsentFunctionReadsAllBitsSet) {
  HwBoard b(oneDevice());
  EXPECT_EQ(b.hw->readConfig32(0, 5, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.hw->readConfig16(0, 5, 0, 2), 0xFFFF);
  EXPECT_EQ(b.hw->readConfig8(0, 5, 0, 0x0E), 0xFF);
}

TEST(HwConfig, WholeSpacesRoundTrip) {
  HwBoard b(oneDevice());
  std::vector<uint32_t> space(64);
  for (uint32_t i = 0; i < 64; ++i) space[i] = 0x01010101u * i;
  b.hw->writeConfigSpace(2, 3, 1, space.data());
  std::vector<uint32_t> back(64);
  b.hw->readConfigSpace(0x0219, back.data());
  // Register 0 is compared against a live read, because the IDs ignore the write.
  EXPECT_EQ(back[0], b.hw->readConfig32(2, 3, 1, 0));  // the IDs are read-only on this board
  for (uint32_t i = 1; i < 64; ++i) EXPECT_EQ(back[i], space[i]) << "register " << 4 * i;

  // The extended space is walked in order up to register FFCh.
  std::vector<uint32_t> ext(1024);
  b.board.clearPortLog();
  b.hw->readExtConfigSpace(2, 3, 1, ext.data());
  EXPECT_EQ(b.board.portReads(0xCFC), 1024u);
  // Each register logs an address write and then a data read, so entry 2 × 1023 is the last
  // address: 80000000h | 0F000000h | 021900h | FCh = 8F0219FCh.
  EXPECT_EQ(b.board.portLog()[2 * 1023].value, 0x8F0219FCu);
  b.board.clearPortLog();
  b.hw->writeExtConfigSpace(2, 3, 1, ext.data());
  EXPECT_EQ(b.board.portWrites(0xCFC), 1024u);
  b.board.clearPortLog();
  b.hw->writeConfigSpace(0x0219, space.data());
  // The packed whole-space form writes each of the 64 registers once.
  EXPECT_EQ(b.board.portWrites(0xCFC), 64u);
}

// The pair at 60h/64h of bus 0, device 18h, function 2.
struct IndirectBoard : HwBoard {
  IndirectBoard() : HwBoard(desc()) {}
  static sim::BoardSpec desc() {
    sim::BoardSpec s;
    s.pciDevices.push_back(pciFunction(0, 0x18, 2, 0x1022, 0x1202, 0x060000));
    return s;
  }
  // Register r of that function as the board holds it, not through the ports.
  uint32_t reg(uint16_t r) {
    sim::PciHost& pci = board.pci();
    // Assembles the four bytes low byte first, as the ports would return them.
    return uint32_t(pci.read8(0, 0x18, 2, r)) | uint32_t(pci.read8(0, 0x18, 2, r + 1)) << 8 |
           uint32_t(pci.read8(0, 0x18, 2, r + 2)) << 16 | uint32_t(pci.read8(0, 0x18, 2, r + 3)) << 24;
  }
};

TEST(HwConfigIndirect, WriteStoresDataThenOffsetWithWriteBit) {
  IndirectBoard b;
  b.board.clearPortLog();
  b.hw->writeConfigIndirect(0x60, 0x1234, 0xCAFEF00D);
  EXPECT_EQ(b.reg(0x64), 0xCAFEF00Du);
  // The offset register ends up as the offset with bit 30 set, 1234h | 40000000h, while the data
  // register holds the value.
  EXPECT_EQ(b.reg(0x60), 0x40001234u);
  // This board never sets the done bit: the poll gave up after a bounded
  // number of reads.
  EXPECT_GT(b.board.portReads(0xCFC), 0u);
  EXPECT_LE(b.board.portReads(0xCFC), 100000u);
}

TEST(HwConfigIndirect, ReadGivesTheDataOnceDoneAndAllBitsSetWhenNeverDone) {
  IndirectBoard b;
  b.hw->writeConfig32(0, 0x18, 2, 0x64, 0x5A5A1234);
  // An offset whose done bit reads back set completes at once.
  EXPECT_EQ(b.hw->readConfigIndirect(0x60, 0x80000010), 0x5A5A1234u);
  EXPECT_EQ(b.reg(0x60), 0x80000010u);
  b.board.clearPortLog();
  // An offset without bit 31 never completes on this board, so the read gives up and returns all
  // bits set.
  EXPECT_EQ(b.hw->readConfigIndirect(0x60, 0x00000010), 0xFFFFFFFFu);
  EXPECT_LE(b.board.portReads(0xCFC), 100000u);
}

}  // namespace
