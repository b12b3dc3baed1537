// PCI functions of the simulated board: a 4 KB configuration space each,
// reached through configuration mechanism #1 (CF8h, CFCh..CFFh) and through
// the memory-mapped window when the board has one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

const uint16_t ConfigAddressPort = 0xCF8;  // mechanism #1 address
const uint16_t ConfigDataPort = 0xCFC;     // CFCh..CFFh: data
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

class PciBus {
 public:
  void add(const PciDeviceSpec& desc);
  // The configuration space of a function, or null when it is absent.
  std::vector<uint8_t>* function(uint8_t bus, uint8_t device, uint8_t function);

  // Register access by coordinates; absent functions read all bits set.
  uint8_t read8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  void write8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value);

  // Mechanism #1. extendedRegisters: address bits 27..24 carry register
  // bits 11..8 (AMD family 10h with EnableCf8ExtCfg); otherwise they are
  // reserved and ignored.
  uint32_t configAddress() const { return address_; }
  void writeAddress(uint32_t value) { address_ = value; }
  uint32_t readData(uint16_t port, unsigned size, bool extendedRegisters);
  void writeData(uint16_t port, unsigned size, uint32_t value, bool extendedRegisters);

  // The memory-mapped window: offset from its base.
  uint8_t ecamRead8(uint32_t offset);
  void ecamWrite8(uint32_t offset, uint8_t value);

  size_t count() const { return functions_.size(); }

 private:
  static uint32_t key(uint8_t bus, uint8_t device, uint8_t function) {
    return (uint32_t(bus) << 8) | (uint32_t(device & 0x1F) << 3) | (function & 7);
  }
  std::map<uint32_t, std::vector<uint8_t>> functions_;
  uint32_t address_ = 0;  // last value written to CF8h
};

}  // namespace sim
