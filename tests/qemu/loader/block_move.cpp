// INT 15h AH=87h: the caller's table of six descriptors, of which the BIOS
// fills the table itself, its code and its stack; source and destination are
// ours. A move is at most 8000h words (64 KB).
//
// Each move leaves the A20 gate as it found it, as the moves of a DOS memory
// manager do. SeaBIOS saves and restores only the fast gate (port 92h bit 1)
// around a move, and QEMU's A20 line follows whichever gate was written
// last, the keyboard controller's or the fast one (a real chipset ORs the
// two): a program that opened A20 through the keyboard controller while the
// fast gate was clear would find it closed after its next DOS file call.
#include "block_move.h"

#include "bios.h"
#include "cstd.h"
#include "memory_map.h"
#include "real_mode.h"
#include "x86.h"  // inb, outb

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

const uint16_t FastGate = 0x92;  // system control port A
const uint8_t FastGateA20 = 0x02;
const uint8_t FastGateReset = 0x01;
const uint16_t WrapOffset = 0x0500;  // 0000h:0500h, free; FFFFh:0510h is the same byte when A20 is off

MoveTable table;

bool a20On() {
  uint8_t low = far::readAt(0, WrapOffset);
  far::writeAt(0xFFFF, WrapOffset + 0x10, static_cast<uint8_t>(~low));
  bool on = far::readAt(0, WrapOffset) == low;
  far::writeAt(0xFFFF, WrapOffset + 0x10, low);
  return on;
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
  bool a20 = a20On();
  biosCall(0x15, &r);
  if (a20 && !a20On())
    x86::outb(FastGate, static_cast<uint8_t>((x86::inb(FastGate) & ~FastGateReset) | FastGateA20));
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
  if (!moveWords(from, qmap::linear(source), 1) || !moveWords(to, qmap::linear(target), 1)) return false;
  target[0] = source[0];
  return moveWords(qmap::linear(target), to, 1);
}

uint32_t extendedBytes() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x88;  // system: extended memory size in KB, in AX
  biosCall(0x15, &r);
  return r.carry() ? 0 : uint32_t{r.ax} * 1024;
}

}  // namespace blockmove
