// A PCI function as a board has it: its identity, or its raw configuration
// space as a dump gives it; and the sizes of the spaces.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

const uint32_t ConfigSpaceSize = 0x1000;   // 4 KB per function
const uint32_t EcamSize = 0x10000000;      // 256 buses * 1 MB

struct PciDeviceSpec {
  uint8_t bus = 0;
  uint8_t device = 0;     // 0..31
  uint8_t function = 0;   // 0..7
  uint16_t vendor = 0x8086;
  uint16_t deviceId = 0x29C0;
  uint32_t classCode = 0x060000;  // base class, subclass, programming interface
  uint8_t headerType = 0;         // bit 7: multi-function device
  std::vector<uint8_t> config;    // raw space (up to 4 KB); when given, the fields above are not used
};

}  // namespace sim
