// The board's memory as the core sees it: RAM and ROM mapped in place, the
// devices' ranges and the gaps as device memory, and 1 MB and up as the
// A20 line has it.
#include <algorithm>

#include "sim/pcsim/emulator.h"

namespace pcsim {

// The board's RAM and ROM chunks are mapped in place, so the board and the
// CPU see the same bytes; the configuration window is device memory; every
// gap reads all bits set and ignores writes. The first megabyte is mapped
// once; what lies above it follows the A20 line (mapUpperMemory).
void Emulator::mapMemory() {
  std::vector<Range> used;
  for (sim::MemoryChunk& c : s_.board.memory().chunks()) {
    if (c.base >= OneMegabyte) continue;
    uint64_t size = std::min<uint64_t>(c.bytes.size(), OneMegabyte - c.base);
    uint32_t prot = c.writable ? UC_PROT_ALL : (UC_PROT_READ | UC_PROT_EXEC);
    uc_mem_map_ptr(uc_, c.base, size, prot, c.bytes.data());
    used.push_back({c.base, size});
  }
  std::sort(used.begin(), used.end(), [](const Range& a, const Range& b) { return a.base < b.base; });
  uint64_t at = 0;
  for (const Range& r : used) {
    if (r.base > at) uc_mmio_map(uc_, at, r.base - at, onAbsentRead, this, onAbsentWrite, this);
    at = std::max(at, r.base + r.size);
  }
  if (at < OneMegabyte) uc_mmio_map(uc_, at, OneMegabyte - at, onAbsentRead, this, onAbsentWrite, this);
  mapUpperMemory();
}

void Emulator::mapUpperMemory() {
  for (const Range& r : upper_) uc_mem_unmap(uc_, r.base, r.size);
  upper_.clear();
  upperA20_ = s_.board.a20();
  if (!upperA20_) {
    uc_mmio_map(uc_, OneMegabyte, Top - OneMegabyte, onWrappedRead, this, onWrappedWrite, this);
    upper_.push_back({OneMegabyte, Top - OneMegabyte});
    return;
  }
  std::vector<Range> used;
  for (sim::MemoryChunk& c : s_.board.memory().chunks()) {
    uint64_t end = c.base + c.bytes.size();
    if (end <= OneMegabyte) continue;
    uint64_t base = std::max<uint64_t>(c.base, OneMegabyte);
    uint32_t prot = c.writable ? UC_PROT_ALL : (UC_PROT_READ | UC_PROT_EXEC);
    uc_mem_map_ptr(uc_, base, end - base, prot, c.bytes.data() + (base - c.base));
    used.push_back({base, end - base});
  }
  for (const sim::MmioRange& r : s_.board.memoryBus().ranges()) {
    if (r.base < OneMegabyte) continue;
    uc_mmio_map(uc_, r.base, r.size, onDeviceRead, r.device, onDeviceWrite, r.device);
    used.push_back({r.base, r.size});
  }
  std::sort(used.begin(), used.end(), [](const Range& a, const Range& b) { return a.base < b.base; });
  uint64_t at = OneMegabyte;
  for (const Range& r : used) {
    if (r.base > at) {
      uc_mmio_map(uc_, at, r.base - at, onAbsentRead, this, onAbsentWrite, this);
      upper_.push_back({at, r.base - at});
    }
    at = std::max(at, r.base + r.size);
  }
  if (at < Top) {
    uc_mmio_map(uc_, at, Top - at, onAbsentRead, this, onAbsentWrite, this);
    upper_.push_back({at, Top - at});
  }
  upper_.insert(upper_.end(), used.begin(), used.end());
}

bool Emulator::onWriteProtected(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  RomWrite w{uint32_t(address), {}};
  for (int i = 0; i < size; ++i) w.old.push_back(e.s_.board.memory().read8(uint32_t(address + i)));
  e.romWrites_.push_back(w);
  ++e.s_.romWrites;
  return true;
}

// A device's range on the memory bus (the configuration window), byte by byte.
uint64_t Emulator::onDeviceRead(uc_engine*, uint64_t offset, unsigned size, void* device) {
  sim::MmioDevice& d = *static_cast<sim::MmioDevice*>(device);
  uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) v |= uint64_t(d.mmioRead8(uint32_t(offset + i))) << (8 * i);
  return v;
}

void Emulator::onDeviceWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* device) {
  sim::MmioDevice& d = *static_cast<sim::MmioDevice*>(device);
  for (unsigned i = 0; i < size; ++i) d.mmioWrite8(uint32_t(offset + i), uint8_t(value >> (8 * i)));
}

uint64_t Emulator::onAbsentRead(uc_engine*, uint64_t, unsigned, void*) { return ~0ull; }
void Emulator::onAbsentWrite(uc_engine*, uint64_t, unsigned, uint64_t, void*) {}

// With A20 off, 1 MB and up: each access goes through the processor's A20
// policy (counted there; the board's reads and writes drop address bit 20).
uint64_t Emulator::onWrappedRead(uc_engine*, uint64_t offset, unsigned size, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  uint64_t address = OneMegabyte + offset;
  e.s_.board.cpu().noteAccess(uint32_t(address), e.s_.board.a20());
  uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) v |= uint64_t(e.s_.board.read8(uint32_t(address + i))) << (8 * i);
  return v;
}

void Emulator::onWrappedWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  uint64_t address = OneMegabyte + offset;
  e.s_.board.cpu().noteAccess(uint32_t(address), e.s_.board.a20());
  for (unsigned i = 0; i < size; ++i) e.s_.board.write8(uint32_t(address + i), uint8_t(value >> (8 * i)));
}

}  // namespace pcsim
