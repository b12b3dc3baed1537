// INT 15h AH=87h: the caller's table of six descriptors, of which the BIOS
// fills the table itself, its code and its stack; source and destination are
// ours. A move is at most 8000h words (64 KB).
#include "block_move.h"

#include "cstd.h"
#include "intcall.h"
#include "x86.h"

namespace blockmove {

namespace {

struct __attribute__((packed)) Descriptor {
  uint16_t Limit;   // bits 0-15
  uint16_t Base0;   // base bits 0-15
  uint8_t Base16;   // base bits 16-23
  uint8_t Access;   // 93h: present, data, writable, accessed
  uint8_t Flags;    // limit bits 16-19, granularity: 0 for byte-granular 64 KB
  uint8_t Base24;   // base bits 24-31 (a 386 uses them)
};
static_assert(sizeof(Descriptor) == 8, "a descriptor is 8 bytes");

struct __attribute__((packed)) MoveTable {
  Descriptor Null, Table, Source, Destination, Code, Stack;
};
static_assert(sizeof(MoveTable) == 48, "the block move table has six descriptors");
static_assert(__builtin_offsetof(MoveTable, Source) == 0x10, "source descriptor at 10h");

const uint16_t MaxWords = 0x8000;  // 64 KB per move
const uint8_t DataAccess = 0x93;

MoveTable table;

uint32_t linear(const void* object) {
  return uint32_t{x86::getds()} * 16 + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

void describe(Descriptor& d, uint32_t base) {
  d.Limit = 0xFFFF;
  d.Base0 = static_cast<uint16_t>(base);
  d.Base16 = static_cast<uint8_t>(base >> 16);
  d.Access = DataAccess;
  d.Flags = 0;
  d.Base24 = static_cast<uint8_t>(base >> 24);
}

bool moveWords(uint32_t from, uint32_t to, uint16_t words) {
  memset(&table, 0, sizeof table);
  describe(table.Source, from);
  describe(table.Destination, to);
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x87;  // system: move CX words by the descriptor table ES:SI
  r.cx = words;
  r.si = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&table));
  intcall(0x15, &r, &r);
  return !r.carry() && r.ah == 0;
}

}  // namespace

bool copy(uint32_t from, uint32_t to, uint32_t count) {
  while (count >= 2) {
    uint32_t words = count / 2 > MaxWords ? MaxWords : count / 2;
    if (!moveWords(from, to, static_cast<uint16_t>(words))) return false;
    from += words * 2;
    to += words * 2;
    count -= words * 2;
  }
  if (count == 0) return true;
  uint8_t source[2], target[2];  // the last byte: a word read from each side, one byte merged
  if (!moveWords(from, linear(source), 1) || !moveWords(to, linear(target), 1)) return false;
  target[0] = source[0];
  return moveWords(linear(target), to, 1);
}

}  // namespace blockmove
