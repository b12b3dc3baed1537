// I/O ports: the primitives, port blocks, index/data pairs and their
// blocks, and the short wait on the refresh bit of port 61h.
#include "hw/hw_access.h"
#include "platform/platform.h"

namespace {

const uint16_t FullBlock = 256;          // count, or end index, of the forms without one
const uint16_t SystemControlB = 0x61;    // port B of the system board
const uint8_t RefreshToggle = 0x10;      // port 61h bit 4: flips with every memory refresh

// The refresh bit flips about every 15 us; a port read takes about 1 us, so
// 1000 reads cover it many times over. A board whose bit never moves ends
// the wait instead of hanging it.
const uint16_t RefreshWaitReads = 1000;

}  // namespace

uint8_t HwAccess::inPort8(uint16_t port) { return plat::inb(port); }
uint16_t HwAccess::inPort16(uint16_t port) { return plat::inw(port); }
uint32_t HwAccess::inPort32(uint16_t port) { return plat::inl(port); }
void HwAccess::outPort8(uint16_t port, uint8_t value) { plat::outb(port, value); }
void HwAccess::outPort16(uint16_t port, uint16_t value) { plat::outw(port, value); }
void HwAccess::outPort32(uint16_t port, uint32_t value) { plat::outl(port, value); }

namespace {

bool skipped(uint16_t i, uint16_t skipCount, const uint16_t* skipList) {
  for (uint16_t s = 0; s < skipCount; ++s) {
    if (skipList[s] == i) return true;
  }
  return false;
}

}  // namespace

void HwAccess::readPortBlock(uint16_t port, void* destination, uint32_t count) {
  readPortBlock(port, destination, count, 0, nullptr);
}

void HwAccess::readPortBlock(uint16_t port, void* destination, uint32_t count, uint16_t skipCount,
                             const uint16_t* skipList) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t low = static_cast<uint16_t>(i);
    out[i] = skipped(low, skipCount, skipList) ? 0 : inPort8(static_cast<uint16_t>(port + low));
  }
}

void HwAccess::readPortBlock(uint16_t port, void* destination, uint16_t skipCount, const uint16_t* skipList) {
  readPortBlock(port, destination, FullBlock, skipCount, skipList);
}

void HwAccess::writePortBlock(uint16_t port, const void* source, uint32_t count) {
  writePortBlock(port, source, count, 0, nullptr);
}

void HwAccess::writePortBlock(uint16_t port, const void* source, uint32_t count, uint16_t skipCount,
                              const uint16_t* skipList) {
  const uint8_t* in = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t low = static_cast<uint16_t>(i);
    if (!skipped(low, skipCount, skipList)) outPort8(static_cast<uint16_t>(port + low), in[i]);
  }
}

void HwAccess::writePortBlock(uint16_t port, const void* source, uint16_t skipCount,
                              const uint16_t* skipList) {
  writePortBlock(port, source, FullBlock, skipCount, skipList);
}

uint8_t HwAccess::readIndexed8(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
  outPort8(indexPort, index);
  return inPort8(dataPort);
}

// The higher indexes are read first.
uint16_t HwAccess::readIndexed16(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
  uint16_t high = readIndexed8(indexPort, dataPort, static_cast<uint8_t>(index + 1));
  return static_cast<uint16_t>(high << 8 | readIndexed8(indexPort, dataPort, index));
}

uint32_t HwAccess::readIndexed32(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
  uint32_t value = 0;
  for (int n = 3; n >= 0; --n) value = value << 8 | readIndexed8(indexPort, dataPort, static_cast<uint8_t>(index + n));
  return value;
}

void HwAccess::writeIndexed8(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint8_t value) {
  outPort8(indexPort, index);
  outPort8(dataPort, value);
}

void HwAccess::writeIndexed16(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint16_t value) {
  writeIndexed8(indexPort, dataPort, index, static_cast<uint8_t>(value));
  writeIndexed8(indexPort, dataPort, static_cast<uint8_t>(index + 1), static_cast<uint8_t>(value >> 8));
}

void HwAccess::writeIndexed32(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint32_t value) {
  for (int n = 0; n < 4; ++n) {
    writeIndexed8(indexPort, dataPort, static_cast<uint8_t>(index + n), static_cast<uint8_t>(value >> (8 * n)));
  }
}

void HwAccess::readIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, void* destination,
                                uint16_t end) {
  readIndexedBlock(indexPort, dataPort, first, destination, end, 0, nullptr);
}

void HwAccess::readIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, void* destination,
                                uint16_t end, uint16_t skipCount, const uint16_t* skipList) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (uint16_t i = first; i < end; ++i) {
    *out++ = skipped(i, skipCount, skipList) ? 0 : readIndexed8(indexPort, dataPort, static_cast<uint8_t>(i));
  }
}

void HwAccess::readIndexedBlock(uint16_t indexPort, uint16_t dataPort, void* destination) {
  readIndexedBlock(indexPort, dataPort, 0, destination, FullBlock, 0, nullptr);
}

void HwAccess::readIndexedBlock(uint16_t indexPort, uint16_t dataPort, void* destination, uint16_t skipCount,
                                const uint16_t* skipList) {
  readIndexedBlock(indexPort, dataPort, 0, destination, FullBlock, skipCount, skipList);
}

void HwAccess::writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const void* source,
                                 uint16_t end) {
  writeIndexedBlock(indexPort, dataPort, first, source, end, 0, nullptr);
}

void HwAccess::writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const void* source,
                                 uint16_t end, uint16_t skipCount, const uint16_t* skipList) {
  const uint8_t* in = static_cast<const uint8_t*>(source);
  for (uint16_t i = first; i < end; ++i, ++in) {
    if (!skipped(i, skipCount, skipList)) writeIndexed8(indexPort, dataPort, static_cast<uint8_t>(i), *in);
  }
}

void HwAccess::writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, const void* source) {
  writeIndexedBlock(indexPort, dataPort, 0, source, FullBlock, 0, nullptr);
}

void HwAccess::writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, const void* source, uint16_t skipCount,
                                 const uint16_t* skipList) {
  writeIndexedBlock(indexPort, dataPort, 0, source, FullBlock, skipCount, skipList);
}

// Each change of the bit is awaited for at most RefreshWaitReads reads; once
// one wait has given up, the rest would too, and the whole wait ends.
bool HwAccess::waitRefreshToggles(uint16_t count) {
  if (count == 0) return true;
  uint8_t last = inPort8(SystemControlB) & RefreshToggle;
  for (uint16_t n = 0; n < count; ++n) {
    uint16_t reads = 0;
    uint8_t now;
    do {
      if (reads++ == RefreshWaitReads) return false;
      now = inPort8(SystemControlB) & RefreshToggle;
    } while (now == last);
    last = now;
  }
  return true;
}
