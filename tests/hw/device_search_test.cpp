// The device search on the simulated board: by ID and by class, with an
// index, multi-function and single-function devices, and the wildcards.
#include <gtest/gtest.h>

#include <string>

#include "hw_board.h"

using hwtest::HwBoard;
using hwtest::pciFunction;

namespace {

const uint16_t None = HwAccess::NoDevice;

// 0:00.0 host bridge; 0:02 multi-function with functions 0, 1 and 3; 0:05
// single-function although function 1 answers; 1:00.0 network controller.
sim::BoardSpec searchBoard() {
  sim::BoardSpec desc;
  desc.pciDevices = {
      pciFunction(0, 0, 0, 0x8086, 0x29C0, 0x060000),
      pciFunction(0, 2, 0, 0x8086, 0x1234, 0x0C0300, 0x80),
      pciFunction(0, 2, 1, 0x8086, 0x1234, 0x0C0310),
      pciFunction(0, 2, 3, 0x8086, 0x5678, 0x0C0320),
      pciFunction(0, 5, 0, 0x1002, 0x4390, 0x010185),
      pciFunction(0, 5, 1, 0x8086, 0x1234, 0x0C0330),
      pciFunction(1, 0, 0, 0x10EC, 0x8168, 0x020000),
  };
  return desc;
}

struct FindCase {
  const char* name;
  uint32_t wanted;
  uint8_t index;
  uint8_t mode;
  uint16_t packed;
};

class FindDevice : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindDevice, ReturnsThePackedCoordinatesOfTheIndexthMatch) {
  const FindCase& c = GetParam();
  HwBoard b(searchBoard());
  EXPECT_EQ(b.hw->findDevice(c.wanted, c.index, c.mode), c.packed);
  if (c.mode == 0) {
    EXPECT_EQ(b.hw->findDeviceById(c.wanted, c.index), c.packed);
  } else if (c.mode == 1) {
    EXPECT_EQ(b.hw->findDeviceByClass(c.wanted, c.index), c.packed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HwDeviceSearch, FindDevice,
    ::testing::Values(FindCase{"id_first", 0x12348086, 0, 0, 0x0010},
                      FindCase{"id_second_is_function_1", 0x12348086, 1, 0, 0x0011},
                      FindCase{"id_single_function_device_not_examined", 0x12348086, 2, 0, None},
                      FindCase{"any_device_of_vendor", 0xFFFF8086, 3, 0, 0x0013},
                      FindCase{"device_id_of_any_vendor", 0x8168FFFF, 0, 0, 0x0100},
                      FindCase{"all_ones_matches_absent_function", 0xFFFFFFFF, 0, 0, 0x0012},
                      FindCase{"class_any_interface", 0x0C03FF, 2, 1, 0x0013},
                      FindCase{"class_fewer_matches_than_index", 0x0C03FF, 3, 1, None},
                      FindCase{"class_exact_on_bus_1", 0x020000, 0, 1, 0x0100},
                      FindCase{"class_any_subclass_and_interface", 0x01FFFF, 0, 1, 0x0028},
                      FindCase{"class_all_ones_matches_absent_function", 0xFFFFFF, 0, 1, 0x0012},
                      FindCase{"unknown_mode", 0x12348086, 0, 2, None}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(HwDeviceSearch, DefaultIndexIsTheFirstMatch) {
  HwBoard b(searchBoard());
  EXPECT_EQ(b.hw->findDeviceById(0x12348086), 0x0010);
  EXPECT_EQ(b.hw->findDeviceByClass(0x0C03FF), 0x0010);
}

struct MatchCase {
  uint8_t mode;
  uint32_t wanted;
  uint8_t match;
};

// Against 0:02.3, ID 56788086h, class 0C0320h.
TEST(HwDeviceSearch, MatchDeviceWildcards) {
  const MatchCase cases[] = {
      {0, 0x56788086, 1}, {0, 0x5678FFFF, 1}, {0, 0xFFFF8086, 1}, {0, 0xFFFFFFFF, 0}, {0, 0x56798086, 0},
      {0, 0x56788087, 0}, {1, 0x0C0320, 1},   {1, 0x0C03FF, 1},   {1, 0x0CFF20, 1},   {1, 0xFF0320, 1},
      {1, 0x0CFFFF, 1},   {1, 0xFF03FF, 1},   {1, 0xFFFF20, 1},   {1, 0xFFFFFF, 0},   {1, 0x0C0321, 0},
      {1, 0x0D03FF, 0},   {1, 0x010C0320, 0}, {2, 0x56788086, 0},
  };
  HwBoard b(searchBoard());
  for (const MatchCase& c : cases)
    EXPECT_EQ(b.hw->matchDevice(0, 2, 3, c.wanted, c.mode), c.match) << "mode " << int(c.mode) << " wanted " << std::hex
                                                                     << c.wanted;
}

}  // namespace
