// The ROM area E0000h..FFFFFh: the firmware's flash as the processor sees
// it, read-only (a write through the processor changes nothing) and erased
// (all bits set) until the firmware's images and tables are placed in it.
#pragma once

#include <cstdint>

#include "sim/hw/memory_bus.h"

namespace sim {

class RomArea {
 public:
  explicit RomArea(MemoryBus& bus) : bus_(bus) { bus.storage().addChunk(RomBase, RomSize, false, 0xFF); }
  static bool contains(uint32_t address, uint32_t size) {
    return address >= RomBase && uint64_t(address) + size <= uint64_t(RomBase) + RomSize;
  }
  // Writes through the protection, as the flash's own programming does.
  void flash(uint32_t address, const void* src, size_t count) { bus_.storage().place(address, src, count); }

 private:
  MemoryBus& bus_;
};

}  // namespace sim
