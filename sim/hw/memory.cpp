// Chunked physical memory of the simulated board.
#include "sim/hw/memory.h"

#include <cstring>

namespace sim {

void PhysicalMemory::addChunk(uint32_t base, uint32_t size, bool writable, uint8_t fill) {
  chunks_.push_back(MemoryChunk{base, std::vector<uint8_t>(size, fill), writable});
}

// The chunk of the previous hit is tried first. Otherwise chunks are scanned in the order they
// were added, and the first chunk that contains the address wins.
const MemoryChunk* PhysicalMemory::find(uint32_t address) const {
  if (last_ < chunks_.size() && chunks_[last_].contains(address)) return &chunks_[last_];
  for (size_t i = 0; i < chunks_.size(); ++i) {
    if (chunks_[i].contains(address)) {
      last_ = i;
      return &chunks_[i];
    }
  }
  return nullptr;
}

MemoryChunk* PhysicalMemory::find(uint32_t address) {
  return const_cast<MemoryChunk*>(static_cast<const PhysicalMemory*>(this)->find(address));
}

uint8_t PhysicalMemory::read8(uint32_t address) const {
  const MemoryChunk* c = find(address);
  return c ? c->bytes[address - c->base] : 0xFF;  // absent: the bus floats high
}

void PhysicalMemory::write8(uint32_t address, uint8_t value) {
  MemoryChunk* c = find(address);
  if (c && c->writable) c->bytes[address - c->base] = value;
}

void PhysicalMemory::place(uint32_t address, const void* src, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  uint64_t a = address;
  const uint64_t end = a + count;
  // The address is kept in 64 bits so that address plus count cannot wrap. Bytes that would land
  // past FFFFFFFFh are dropped.
  while (a < end && a <= 0xFFFFFFFFu) {
    MemoryChunk* c = find(static_cast<uint32_t>(a));
    if (!c) {
      // Cover the run of absent pages from here with one new RAM chunk.
      uint64_t first = a & ~uint64_t(PageSize - 1);
      // The new chunk steps page by page until it meets a covered page or passes the end. For
      // example, with a = 1234h, end = 3100h and nothing present, first is 1000h and last stops at
      // 4000h, giving a 3000h-byte chunk filled with FFh.
      uint64_t last = first;
      while (last < end && last <= 0xFFFFFFFFu && !find(static_cast<uint32_t>(last))) last += PageSize;
      addChunk(static_cast<uint32_t>(first), static_cast<uint32_t>(last - first), true, 0xFF);
      // addChunk appends, so the new chunk is the last one.
      c = &chunks_.back();
    }
    uint64_t chunkEnd = uint64_t(c->base) + c->bytes.size();
    // The copy stops at whichever comes first, the chunk's end or the source's end. The loop then
    // goes on into the next chunk.
    uint64_t n = (end < chunkEnd ? end : chunkEnd) - a;
    std::memcpy(&c->bytes[a - c->base], p, n);
    p += n;
    a += n;
  }
}

}  // namespace sim
