// DOS memory blocks: the chain of 16-byte memory control blocks (MCBs) in
// conventional memory, as DOS keeps it, with first-fit allocation,
// release and resizing.
#pragma once

#include <cstdint>

#include "sim/pcsim/session.h"

namespace pcsim {

const uint16_t MemoryTop = 0xA000;    // first paragraph above 640 KB
const uint16_t ErrBlocksDestroyed = 7;
const uint16_t ErrNoMemory = 8;
const uint16_t ErrBadBlock = 9;

class DosMemory {
 public:
  DosMemory(Session& session, uint16_t firstMcb);

  // Segment of a new block of paras paragraphs, or 0 with error and the
  // largest block that is free.
  uint16_t allocate(uint16_t paras, uint16_t owner, uint16_t& error, uint16_t& largest);
  bool release(uint16_t segment, uint16_t& error);
  bool resize(uint16_t segment, uint16_t paras, uint16_t& error, uint16_t& largest);
  void setOwner(uint16_t segment, uint16_t owner);
  // Calls f(data segment, paragraphs) for each block of owner, in chain order.
  template <typename F>
  void forEachOwnedBy(uint16_t owner, F f) const {
    uint16_t at = first_;
    for (int n = 0; n < MaxBlocks && at < MemoryTop; ++n) {
      Mcb m = read(at);
      if (m.type != 'M' && m.type != 'Z') return;
      if (m.owner == owner) f(uint16_t(at + 1), m.size);
      if (m.type == 'Z') return;
      at = uint16_t(at + m.size + 1);
    }
  }

 private:
  struct Mcb {
    uint16_t at;  // segment of the MCB itself
    char type;    // 'M', or 'Z' for the last
    uint16_t owner;
    uint16_t size;
  };
  Mcb read(uint16_t at) const;
  void write(const Mcb& m);
  bool walk(uint16_t target, Mcb& found, uint16_t& error) const;  // target 0: validate only
  void coalesce();
  uint16_t largestFree();

  static constexpr int MaxBlocks = 4096;  // a chain longer than 640 KB in single paragraphs is broken
  Session& s_;
  uint16_t first_;
};

}  // namespace pcsim
