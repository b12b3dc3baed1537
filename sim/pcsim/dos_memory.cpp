// The MCB chain.
#include "sim/pcsim/dos_memory.h"

namespace pcsim {

DosMemory::DosMemory(Session& s, uint16_t firstMcb) : s_(s), first_(firstMcb) {
  write(Mcb{first_, 'Z', 0, uint16_t(MemoryTop - first_ - 1)});
}

DosMemory::Mcb DosMemory::read(uint16_t at) const {
  uint32_t a = uint32_t(at) * 16;
  return Mcb{at, char(s_.read8(a)), s_.read16(a + 1), s_.read16(a + 3)};
}

void DosMemory::write(const Mcb& m) {
  uint32_t a = uint32_t(m.at) * 16;
  s_.write8(a, uint8_t(m.type));
  s_.write16(a + 1, m.owner);
  s_.write16(a + 3, m.size);
  for (int i = 5; i < 16; ++i) s_.write8(a + i, 0);
}

// Walks the chain; finds the block whose data starts at target.
bool DosMemory::walk(uint16_t target, Mcb& found, uint16_t& error) const {
  uint16_t at = first_;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = read(at);
    if (m.type != 'M' && m.type != 'Z') {
      error = ErrBlocksDestroyed;
      return false;
    }
    if (uint16_t(m.at + 1) == target) {
      found = m;
      return true;
    }
    if (m.type == 'Z') break;
    at = uint16_t(at + m.size + 1);
  }
  error = target ? ErrBadBlock : 0;
  return false;
}

void DosMemory::coalesce() {
  uint16_t at = first_;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = read(at);
    if (m.type == 'Z') return;
    Mcb next = read(uint16_t(at + m.size + 1));
    if (m.owner == 0 && next.owner == 0 && (next.type == 'M' || next.type == 'Z')) {
      m.size = uint16_t(m.size + next.size + 1);
      m.type = next.type;
      write(m);
      continue;  // the merged block may meet another free one
    }
    at = next.at;
  }
}

uint16_t DosMemory::largestFree() {
  uint16_t best = 0, at = first_;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = read(at);
    if (m.owner == 0 && m.size > best) best = m.size;
    if (m.type != 'M') break;
    at = uint16_t(at + m.size + 1);
  }
  return best;
}

uint16_t DosMemory::allocate(uint16_t paras, uint16_t owner, uint16_t& error, uint16_t& largest) {
  coalesce();
  uint16_t at = first_;
  for (int n = 0; n < MaxBlocks; ++n) {
    Mcb m = read(at);
    if (m.type != 'M' && m.type != 'Z') {
      error = ErrBlocksDestroyed;
      largest = 0;
      return 0;
    }
    if (m.owner == 0 && m.size >= paras) {
      if (m.size > paras) {  // the rest stays free behind a new MCB
        write(Mcb{uint16_t(at + paras + 1), m.type, 0, uint16_t(m.size - paras - 1)});
        m.type = 'M';
        m.size = paras;
      }
      m.owner = owner;
      write(m);
      return uint16_t(at + 1);
    }
    if (m.type == 'Z') break;
    at = uint16_t(at + m.size + 1);
  }
  error = ErrNoMemory;
  largest = largestFree();
  return 0;
}

bool DosMemory::release(uint16_t segment, uint16_t& error) {
  Mcb m;
  if (!walk(segment, m, error)) return false;
  m.owner = 0;
  write(m);
  return true;
}

bool DosMemory::resize(uint16_t segment, uint16_t paras, uint16_t& error, uint16_t& largest) {
  coalesce();
  Mcb m;
  if (!walk(segment, m, error)) {
    largest = 0;
    return false;
  }
  uint32_t room = m.size;
  Mcb next{};
  bool freeNeighbour = false;
  if (m.type == 'M') {
    next = read(uint16_t(m.at + m.size + 1));
    freeNeighbour = next.owner == 0;
    if (freeNeighbour) room += next.size + 1u;
  }
  if (paras > room) {  // the block stays as it was
    error = ErrNoMemory;
    largest = uint16_t(room);
    return false;
  }
  if (paras > m.size) {  // take the free neighbour in
    m.size = uint16_t(room);
    m.type = next.type;
  }
  if (m.size > paras) {
    write(Mcb{uint16_t(m.at + paras + 1), m.type, 0, uint16_t(m.size - paras - 1)});
    m.type = 'M';
    m.size = paras;
  }
  write(m);
  coalesce();
  return true;
}

void DosMemory::setOwner(uint16_t segment, uint16_t owner) {
  Mcb m;
  uint16_t error;
  if (walk(segment, m, error)) {
    m.owner = owner;
    write(m);
  }
}

}  // namespace pcsim
