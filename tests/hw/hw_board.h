// A simulated board with the one HwAccess object built on it, as the driver
// builds it at start.
#pragma once

#include <cstdint>

#include "hw/hw_access.h"
#include "sim/board.h"
#include "support/board_bench.h"

namespace hwtest {

struct HwBoard : testsupport::BoardBench {
  using BoardBench::BoardBench;
  HwAccess* const hw = hwAccessSlot;  // the bench's object, for the tests to call
};

// One PCI function with the given identity, class and header type.
inline sim::PciDeviceSpec pciFunction(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendor,
                                      uint16_t deviceId, uint32_t classCode, uint8_t headerType = 0) {
  sim::PciDeviceSpec d;
  d.bus = bus;
  d.device = device;
  d.function = function;
  d.vendor = vendor;
  d.deviceId = deviceId;
  d.classCode = classCode;
  d.headerType = headerType;
  return d;
}

}  // namespace hwtest
