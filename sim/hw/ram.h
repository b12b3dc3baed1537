// RAM: a writable range of storage on the memory bus, every byte at fill
// when the board powers on. The board lays down conventional memory, the
// colour text buffer and the extended memory it has with it.
#pragma once

#include <cstdint>

#include "sim/hw/memory_bus.h"

namespace sim {

class Ram {
 public:
  // size is rounded up to whole pages.
  Ram(MemoryBus& bus, uint32_t base, uint32_t size, uint8_t fill = 0x00) {
    bus.storage().addChunk(base, (size + PageSize - 1) & ~(PageSize - 1), true, fill);
  }
};

}  // namespace sim
