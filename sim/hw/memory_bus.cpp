// Address decoding on the memory bus.
#include "sim/hw/memory_bus.h"

namespace sim {

void MemoryBus::claim(uint32_t base, uint64_t size, MmioDevice& device) {
  ranges_.push_back(MmioRange{base, size, &device});
}

// Ranges are searched in claim order, so an earlier range shadows any later one that overlaps it.
const MmioRange* MemoryBus::find(uint32_t address) const {
  for (const MmioRange& r : ranges_)
    if (r.contains(address)) return &r;
  return nullptr;
}

uint8_t MemoryBus::read8(uint32_t a) {
  // An overlay that returns a pointer takes the access ahead of every range and all storage. A
  // null pointer falls through to them.
  if (overlay_) {
    if (uint8_t* p = overlay_(a)) return *p;
  }
  if (const MmioRange* r = find(a)) return r->device->mmioRead8(a - r->base);
  return storage_.read8(a);
}

void MemoryBus::write8(uint32_t a, uint8_t v) {
  if (overlay_) {
    if (uint8_t* p = overlay_(a)) {
      *p = v;
      return;
    }
  }
  // The device receives the offset from its range's base, not the bus address.
  if (const MmioRange* r = find(a)) return r->device->mmioWrite8(a - r->base, v);
  storage_.write8(a, v);
}

}  // namespace sim
