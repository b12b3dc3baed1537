// Single reads and writes of physical memory and block copies, all through
// the flat-segment primitives. Each operation first makes sure that FS
// still has its flat limit.
#include "cstd.h"
#include "hw/hw_access.h"

uint8_t HwAccess::readMem8(uint32_t address) {
  keepFlatLimit();
  return read8(address);
}

uint16_t HwAccess::readMem16(uint32_t address) {
  keepFlatLimit();
  return read16(address);
}

uint32_t HwAccess::readMem32(uint32_t address) {
  keepFlatLimit();
  return read32(address);
}

bool HwAccess::writeMem8(uint32_t address, uint8_t value) {
  keepFlatLimit();
  write8(address, value);
  return true;
}

bool HwAccess::writeMem16(uint32_t address, uint16_t value) {
  keepFlatLimit();
  write16(address, value);
  return true;
}

bool HwAccess::writeMem32(uint32_t address, uint32_t value) {
  keepFlatLimit();
  write32(address, value);
  return true;
}

// Four bytes at a time, ascending, then the last one to three bytes alone:
// the ROM area and the tables read here are memory, where an access of any
// width and alignment reads the same bytes; no access reaches past the
// block. A block that runs past 4 GB goes a byte at a time: its offsets
// wrap to 0, where a wider access across the end would fault on FS's limit.
// The primitives are inline here, FS load and all: the searches of the ROM
// area copy every byte of it through this loop.
bool HwAccess::readMemBlock(uint32_t address, void* destination, uint32_t count) {
  if (count == 0) return true;
  keepFlatLimit();
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t i = 0;
  const bool wraps = count - 1 > 0xFFFFFFFFu - address;
  const uint32_t words = wraps ? 0 : count & ~uint32_t{3};  // the bytes read four at a time
  for (; i != words; i += 4) {
    uint32_t v = read32(address + i);
    __builtin_memcpy(out + i, &v, 4);  // one store, at any alignment
  }
  for (; i != count; ++i) out[i] = read8(address + i);
  return true;
}

bool HwAccess::writeMemBlock(uint32_t address, const void* source, uint32_t count) {
  if (count == 0) return true;
  keepFlatLimit();
  const uint8_t* in = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i) write8(address + i, in[i]);
  return true;
}
