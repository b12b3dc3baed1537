// The PCI host bridge and the functions behind it: a 4 KB configuration
// space each, reached through configuration mechanism #1 (CF8h, CFCh..CFFh;
// CF8h only as a double word) and through the memory-mapped window when
// the board has one. Whether mechanism #1 decodes address bits 27..24 as
// register bits 11..8 is an input the board wires (AMD family 10h's
// EnableCf8ExtCfg).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "sim/hw/io_bus.h"
#include "sim/hw/memory_bus.h"
#include "sim/hw/pci_function.h"

namespace sim {

const uint16_t ConfigAddressPort = 0xCF8;  // mechanism #1 address
const uint16_t ConfigDataPort = 0xCFC;     // CFCh..CFFh: data
const uint64_t FourGigabytes = 0x100000000ull;  // the end of the 32-bit address space

class PciHost : public IoDevice, public MmioDevice {
 public:
  PciHost(IoBus& io, MemoryBus& memory, std::optional<uint32_t> windowBase);
  void setExtendedDecode(std::function<bool()> extended) { extended_ = std::move(extended); }
  uint32_t ioRead(uint16_t port, unsigned size) override;
  void ioWrite(uint16_t port, unsigned size, uint32_t value) override;
  uint8_t mmioRead8(uint32_t offset) override { return ecamRead8(offset); }
  void mmioWrite8(uint32_t offset, uint8_t value) override { ecamWrite8(offset, value); }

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
  std::function<bool()> extended_;
};

}  // namespace sim
