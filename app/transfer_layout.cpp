// Read buffers kept within one 64 KB page of physical memory.
#include "app/transfer_layout.h"

#include "cstd.h"
#include "platform/platform.h"

namespace {

const uint32_t BufferAlignment = 16;
const uint32_t SideAlignment = 4;
const uint32_t WholePage = 0x10000;  // a room that no block reaches: the boundary ignored

uint32_t alignUp(uintptr_t address, uint32_t offset, uint32_t alignment) {
  uint32_t misaligned = static_cast<uint32_t>((address + offset) % alignment);
  return misaligned ? offset + alignment - misaligned : offset;
}

// The buffer at or after from, the side data behind the buffer and guard,
// all before end; the buffer and guard also before limit. Capacity 0 when
// nothing fits.
TransferLayout bufferFirst(uintptr_t address, uint32_t from, uint32_t limit, uint32_t end, uint16_t wanted,
                           uint16_t guard, uint16_t sideBytes) {
  TransferLayout l = {0, 0, 0};
  uint32_t window = alignUp(address, from, BufferAlignment);
  uint32_t top = limit < end ? limit : end;
  // The side data needs up to 3 bytes of alignment behind the guard.
  uint32_t sideRoom = sideBytes ? sideBytes + SideAlignment - 1 : 0;
  if (end < sideRoom || top > end - sideRoom) top = end < sideRoom ? 0 : end - sideRoom;
  if (top < window + guard + 1u) return l;
  uint32_t capacity = top - window - guard;
  if (capacity > wanted) capacity = wanted;
  l.window = static_cast<uint16_t>(window);
  l.capacity = static_cast<uint16_t>(capacity);
  l.side = static_cast<uint16_t>(alignUp(address, window + capacity + guard, SideAlignment));
  return l;
}

// The side data at the block's start and the buffer at or after from.
TransferLayout sideFirst(uintptr_t address, uint32_t from, uint32_t end, uint16_t wanted, uint16_t guard,
                         uint16_t sideBytes) {
  TransferLayout l = {0, 0, 0};
  uint32_t side = alignUp(address, 0, SideAlignment);
  uint32_t start = side + sideBytes > from ? side + sideBytes : from;
  uint32_t window = alignUp(address, start, BufferAlignment);
  if (end < window + guard + 1u) return l;
  uint32_t capacity = end - window - guard;
  if (capacity > wanted) capacity = wanted;
  l.window = static_cast<uint16_t>(window);
  l.capacity = static_cast<uint16_t>(capacity);
  l.side = static_cast<uint16_t>(side);
  return l;
}

}  // namespace

TransferLayout layOutTransfer(uintptr_t address, uint32_t room, uint16_t size, uint16_t wanted,
                              uint16_t guard, uint16_t sideBytes) {
  TransferLayout below = bufferFirst(address, 0, room, size, wanted, guard, sideBytes);
  if (room >= size) return below;  // the block lies within one page
  TransferLayout above = sideFirst(address, room, size, wanted, guard, sideBytes);
  return above.capacity > below.capacity ? above : below;
}

uint8_t* allocateTransfer(uint16_t wanted, uint16_t minimum, uint16_t usable, uint16_t guard, uint16_t sideBytes,
                          TransferLayout* layout) {
  const uint32_t slop = BufferAlignment - 1 + (sideBytes ? SideAlignment - 1 : 0);
  for (uint32_t capacity = wanted;; capacity /= 2) {
    if (capacity < minimum) return nullptr;
    uint32_t size = sideBytes + slop + capacity + guard;
    if (size > 0xFFFF) continue;
    uint8_t* block = new (std::nothrow) uint8_t[size];
    if (block == nullptr) continue;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uint16_t want = static_cast<uint16_t>(capacity), whole = static_cast<uint16_t>(size);
    *layout = layOutTransfer(at, plat::bytesToDmaBoundary(block), whole, want, guard, sideBytes);
    // Too little on either side of a boundary: the transfers cross it.
    if (layout->capacity < usable) *layout = layOutTransfer(at, WholePage, whole, want, guard, sideBytes);
    return block;
  }
}
