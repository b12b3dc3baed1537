// First-fit allocation over a chain of blocks; see arena.h.
#include "arena.h"

namespace rt {

namespace {

const uint32_t Header = 4;     // bytes in front of each payload
const uint32_t InUse = 1;     // header bit 0; sizes are multiples of 4
const uint32_t MinSplit = 8;  // a remainder smaller than this stays with the block

uint32_t& header(uint8_t* block) { return *reinterpret_cast<uint32_t*>(block); }
uint32_t sizeOf(uint8_t* block) { return header(block) & ~InUse; }
bool inUse(uint8_t* block) { return (header(block) & InUse) != 0; }

uint8_t* alignUp(void* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
}
uint8_t* alignDown(void* p) {
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{3});
}

}  // namespace

void Arena::init(void* begin, void* end) {
  begin_ = alignUp(begin);
  end_ = alignDown(end);
  if (end_ < begin_ + Header) {
    end_ = begin_;
    return;
  }
  header(begin_) = static_cast<uint32_t>(end_ - begin_);
}

void* Arena::allocate(size_t bytes) {
  if (bytes > static_cast<size_t>(end_ - begin_)) return nullptr;
  uint32_t need = (static_cast<uint32_t>(bytes) + 3) / 4 * 4 + Header;
  for (uint8_t* block = begin_; block < end_; block += sizeOf(block)) {
    if (inUse(block)) continue;
    uint8_t* next = block + sizeOf(block);
    while (next < end_ && !inUse(next)) {  // merge the free blocks behind it
      header(block) += sizeOf(next);
      next = block + sizeOf(block);
    }
    uint32_t size = sizeOf(block);
    if (size < need) continue;
    if (size - need >= MinSplit) {
      header(block + need) = size - need;
      size = need;
    }
    header(block) = size | InUse;
    return block + Header;
  }
  return nullptr;
}

void Arena::release(void* payload) {
  if (payload == nullptr) return;
  header(static_cast<uint8_t*>(payload) - Header) &= ~InUse;
}

size_t Arena::freeBytes() const {
  size_t sum = 0;
  for (uint8_t* block = begin_; block < end_; block += sizeOf(block))
    if (!inUse(block)) sum += sizeOf(block) - Header;
  return sum;
}

size_t Arena::largestFree() {
  size_t best = 0;
  for (uint8_t* block = begin_; block < end_; block += sizeOf(block)) {
    if (inUse(block)) continue;
    uint8_t* next = block + sizeOf(block);
    while (next < end_ && !inUse(next)) {
      header(block) += sizeOf(next);
      next = block + sizeOf(block);
    }
    if (sizeOf(block) - Header > best) best = sizeOf(block) - Header;
  }
  return best;
}

}  // namespace rt
