// An MCB is the paragraph before its block: 'M' (another follows) or 'Z'
// (the last), the owner's PSP (0: free) and the block's size in paragraphs.
#include "dos_memory.h"

#include "memory_map.h"
#include "real_mode.h"

namespace dosmemory {

namespace {

const int MaxBlocks = 1000;  // a chain longer than this is taken as destroyed

struct Mcb {
  uint16_t at;
  char type;
  uint16_t owner, size;
};

Mcb readMcb(uint16_t at) {
  uint32_t a = qmap::linear(at, 0);
  return Mcb{at, static_cast<char>(far::read8(a)), far::read16(a + 1), far::read16(a + 3)};
}

void writeMcb(const Mcb& m) {
  uint32_t a = qmap::linear(m.at, 0);
  far::write8(a, static_cast<uint8_t>(m.type));
  far::write16(a + 1, m.owner);
  far::write16(a + 3, m.size);
  far::fill(a + 5, 0, 11);
}

bool valid(const Mcb& m) { return m.type == 'M' || m.type == 'Z'; }
uint16_t next(const Mcb& m) { return static_cast<uint16_t>(m.at + m.size + 1); }

// The block whose data starts at segment.
bool walk(uint16_t segment, Mcb& found, uint16_t& error) {
  uint16_t at = qmap::FirstMcb;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = readMcb(at);
    if (!valid(m)) {
      error = ErrBlocksDestroyed;
      return false;
    }
    if (static_cast<uint16_t>(m.at + 1) == segment) {
      found = m;
      return true;
    }
    if (m.type == 'Z') break;
    at = next(m);
  }
  error = ErrBadBlock;
  return false;
}

void coalesce() {
  uint16_t at = qmap::FirstMcb;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = readMcb(at);
    if (m.type != 'M') return;
    Mcb following = readMcb(next(m));
    if (m.owner == 0 && following.owner == 0 && valid(following)) {
      m.size = static_cast<uint16_t>(m.size + following.size + 1);
      m.type = following.type;
      writeMcb(m);
      continue;  // the merged block may meet another free one
    }
    at = following.at;
  }
}

uint16_t largestFree() {
  uint16_t best = 0, at = qmap::FirstMcb;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = readMcb(at);
    if (!valid(m)) break;
    if (m.owner == 0 && m.size > best) best = m.size;
    if (m.type != 'M') break;
    at = next(m);
  }
  return best;
}

// Cuts m to paras paragraphs; the rest becomes a free block behind it.
void split(Mcb& m, uint16_t paras) {
  if (m.size <= paras) return;
  writeMcb(Mcb{static_cast<uint16_t>(m.at + paras + 1), m.type, 0, static_cast<uint16_t>(m.size - paras - 1)});
  m.type = 'M';
  m.size = paras;
}

}  // namespace

void init(uint16_t topSegment) {
  writeMcb(Mcb{qmap::FirstMcb, 'Z', 0, static_cast<uint16_t>(topSegment - qmap::FirstMcb - 1)});
}

uint16_t allocate(uint16_t paras, uint16_t owner, uint16_t& error, uint16_t& largest) {
  coalesce();
  uint16_t at = qmap::FirstMcb;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = readMcb(at);
    if (!valid(m)) {
      error = ErrBlocksDestroyed;
      largest = 0;
      return 0;
    }
    if (m.owner == 0 && m.size >= paras) {
      split(m, paras);
      m.owner = owner;
      writeMcb(m);
      return static_cast<uint16_t>(at + 1);
    }
    if (m.type == 'Z') break;
    at = next(m);
  }
  error = ErrNoMemory;
  largest = largestFree();
  return 0;
}

bool release(uint16_t segment, uint16_t& error) {
  Mcb m;
  if (!walk(segment, m, error)) return false;
  m.owner = 0;
  writeMcb(m);
  return true;
}

bool resize(uint16_t segment, uint16_t paras, uint16_t& error, uint16_t& largest) {
  coalesce();
  Mcb m;
  if (!walk(segment, m, error)) {
    largest = 0;
    return false;
  }
  uint32_t room = m.size;
  Mcb following{};
  if (m.type == 'M') {
    following = readMcb(next(m));
    if (following.owner == 0) room += following.size + 1u;
  }
  if (paras > room) {  // the block stays as it was
    error = ErrNoMemory;
    largest = static_cast<uint16_t>(room);
    return false;
  }
  if (paras > m.size) {  // the free neighbour is taken in
    m.size = static_cast<uint16_t>(room);
    m.type = following.type;
  }
  split(m, paras);
  writeMcb(m);
  coalesce();
  return true;
}

void setOwner(uint16_t segment, uint16_t owner) {
  Mcb m;
  uint16_t error;
  if (walk(segment, m, error)) {
    m.owner = owner;
    writeMcb(m);
  }
}

void releaseAll(uint16_t owner) {
  uint16_t at = qmap::FirstMcb;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = readMcb(at);
    if (!valid(m)) return;
    if (m.owner == owner) {
      m.owner = 0;
      writeMcb(m);
    }
    if (m.type == 'Z') break;
    at = next(m);
  }
  coalesce();
}

}  // namespace dosmemory
