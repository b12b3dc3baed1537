// The memory bus: what a physical address reaches. RAM and ROM are storage
// (memory.h) that their devices lay down when they are built; a device with
// registers behind addresses (the PCI configuration window) claims a range
// of its own. An address neither covers reads all bits set. The bus sees
// physical addresses: what the processor does with address bit 20 while
// the A20 line is off is its own policy (sim/cpu.h), applied before an
// access reaches the bus; the firmware's SMI handler reaches the bus
// directly. A host overlay (the host platform's windows onto its own
// objects) comes before everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/hw/memory.h"

namespace sim {

// A device behind a range of addresses; offset counts from the range's base.
class MmioDevice {
 public:
  virtual ~MmioDevice() = default;
  virtual uint8_t mmioRead8(uint32_t offset) = 0;
  virtual void mmioWrite8(uint32_t offset, uint8_t value) = 0;
};

struct MmioRange {
  uint32_t base;
  uint64_t size;
  MmioDevice* device;
  bool contains(uint32_t address) const { return address >= base && address - base < size; }
};

class MemoryBus {
 public:
  MemoryBus() = default;
  MemoryBus(const MemoryBus&) = delete;
  MemoryBus& operator=(const MemoryBus&) = delete;

  // RAM and ROM, as their devices lay them down.
  PhysicalMemory& storage() { return storage_; }
  const PhysicalMemory& storage() const { return storage_; }
  // A device's range (up to 4 GB); the caller keeps ranges from overlapping storage.
  void claim(uint32_t base, uint64_t size, MmioDevice& device);
  const std::vector<MmioRange>& ranges() const { return ranges_; }

  uint8_t read8(uint32_t address);
  void write8(uint32_t address, uint8_t value);

  using Overlay = std::function<uint8_t*(uint32_t address)>;
  void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

 private:
  const MmioRange* find(uint32_t address) const;

  PhysicalMemory storage_;
  std::vector<MmioRange> ranges_;
  Overlay overlay_;
};

}  // namespace sim
