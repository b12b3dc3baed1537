// The board's physical memory as plain storage: page-aligned chunks of RAM
// or ROM; everything else is absent and reads all bits set. What an address
// reaches (A20 gate, configuration window, host windows) is the memory
// bus's business (memory_bus.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

const uint32_t PageSize = 0x1000;         // 4 KB, the unit of every chunk
const uint32_t ConventionalSize = 0xA0000;  // 640 KB
const uint32_t TextBase = 0xB8000;        // colour text memory, 32 KB
const uint32_t TextSize = 0x8000;
const uint32_t RomBase = 0xE0000;         // ROM area E0000h..FFFFFh
const uint32_t RomSize = 0x20000;
const uint32_t ExtendedBase = 0x100000;   // RAM above 1 MB

struct MemoryChunk {
  uint32_t base;               // page-aligned
  std::vector<uint8_t> bytes;  // size is a multiple of PageSize
  bool writable;               // false: ROM, writes through the processor are ignored
  bool contains(uint32_t address) const {
    return address >= base && address - base < bytes.size();
  }
};

class PhysicalMemory {
 public:
  // Adds a chunk; the caller keeps chunks from overlapping.
  void addChunk(uint32_t base, uint32_t size, bool writable, uint8_t fill);
  // Stores raw bytes, creating RAM for the pages that no chunk covers and
  // ignoring write protection (a dump, a generated table, a flashed record).
  void place(uint32_t address, const void* src, size_t count);

  // Byte access as the bus sees it: absent memory reads FFh and ignores
  // writes; ROM ignores writes.
  uint8_t read8(uint32_t address) const;
  void write8(uint32_t address, uint8_t value);
  bool present(uint32_t address) const { return find(address) != nullptr; }

  const std::vector<MemoryChunk>& chunks() const { return chunks_; }
  std::vector<MemoryChunk>& chunks() { return chunks_; }

 private:
  const MemoryChunk* find(uint32_t address) const;
  MemoryChunk* find(uint32_t address);
  std::vector<MemoryChunk> chunks_;
  mutable size_t last_ = 0;  // chunk of the last hit: accesses come in runs
};

}  // namespace sim
