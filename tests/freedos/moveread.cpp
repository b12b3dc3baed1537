// MOVEREAD.EXE [/S]: stays resident and routes every DOS read from a handle
// through the BIOS block move (INT 15h AH=87h), as a disk cache in extended
// memory delivers its blocks: DOS reads into the caller's buffer, the bytes
// go out to a staging area at 8 MB, the buffer is overwritten, and the bytes
// come back by a second move. A program under it meets the BIOS's switches
// to protected mode and back between its DOS calls, as on a machine with
// such a cache; a move that did not deliver shows in the data it reads.
// /S prints what the resident copy has done. Exit code 0; 1 when it is
// already resident (or, with /S, is not); 2 for a bad command line.
#include "block_move.h"
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"  // dos::pspSegment
#include "text/say.h"
#include "x86.h"

extern "C" {
void moveReadEntry();
extern const char moveReadSignature[8];
extern uint16_t previousDos[2];  // in the code segment: offset, segment
extern uint16_t residentData;
extern char __bss_end[];
void routeRead(uint32_t segment, uint32_t offset, uint32_t count);
}

namespace {

const uint32_t Staging = 0x800000;  // 8 MB: no DOS without a memory manager uses it
const uint8_t Overwrite = 0xCC;     // what the buffer holds between the two moves
const uint16_t FillPiece = 0x8000;
const char Signature[] = "MOVEREAD";  // in front of the hook's entry

struct Counters {
  uint32_t reads, bytes, failed;
};
Counters counters;

unsigned long ul(uint32_t v) { return v; }

// count bytes of value from a linear address below 1 MB, in pieces that
// stay inside one segment.
void fill(uint32_t linear, uint8_t value, uint32_t count) {
  while (count > 0) {
    uint32_t piece = count > FillPiece ? FillPiece : count;
    uint16_t segment = static_cast<uint16_t>(linear >> 4);
    uint32_t offset = linear & 0xF, n = piece;
    asm volatile("pushw %%es; movw %w2, %%es; rep stosb %%al, %%es:(%%edi); popw %%es"
                 : "+D"(offset), "+c"(n)
                 : "r"(segment), "a"(value)
                 : "memory");
    linear += piece;
    count -= piece;
  }
}

// A word of the code segment, where the hook keeps its own.
void setCodeWord(uint16_t* at, uint16_t v) { asm volatile("movw %0, %%cs:(%1)" : : "r"(v), "r"(at) : "memory"); }

struct Vector {
  uint16_t offset, segment;
};

Vector dosVector() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x3521;  // DOS: the vector 21h in ES:BX
  intcall(0x21, &r, &r);
  return Vector{r.bx, r.es};
}

// The segment of the resident copy's code, 0 when INT 21h does not lead to one.
uint16_t residentCode() {
  Vector v = dosVector();
  if (v.offset != reinterpret_cast<uintptr_t>(&moveReadEntry)) return 0;
  x86::setgs(v.segment);
  for (uint16_t i = 0; i < sizeof Signature - 1; ++i)
    if (x86::rdgs8(reinterpret_cast<uintptr_t>(moveReadSignature) + i) != static_cast<uint8_t>(Signature[i])) return 0;
  return v.segment;
}

int report() {
  uint16_t code = residentCode();
  if (code == 0) {
    say("moveread: not resident");
    return 1;
  }
  x86::setgs(code);
  uint16_t data = x86::rdgs16(reinterpret_cast<uintptr_t>(&residentData));
  x86::setgs(data);
  Counters c;
  for (uint16_t i = 0; i < sizeof c; ++i)
    reinterpret_cast<uint8_t*>(&c)[i] = x86::rdgs8(reinterpret_cast<uintptr_t>(&counters) + i);
  say("moveread: %lu reads, %lu bytes moved out and back, %lu failed", ul(c.reads), ul(c.bytes), ul(c.failed));
  return 0;
}

int install() {
  if (residentCode() != 0) {
    say("moveread: already resident");
    return 1;
  }
  Vector dos = dosVector();
  setCodeWord(&previousDos[0], dos.offset);
  setCodeWord(&previousDos[1], dos.segment);
  setCodeWord(&residentData, x86::getds());
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x2521;  // DOS: the vector 21h to DS:DX
  r.ds = x86::getcs();
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&moveReadEntry));
  intcall(0x21, &r, nullptr);
  say("moveread: DOS reads go through INT 15h AH=87h, by %08lXh", ul(Staging));
  // Resident: the PSP, the code and the data up to the end of the BSS
  // (the hook's stack is in it); the heap and the start-up stack go back.
  uint32_t keep = x86::getds() - dos::pspSegment() + (reinterpret_cast<uintptr_t>(__bss_end) + 15) / 16;
  dos::initRegs(r);
  r.ax = 0x3100;  // DOS: end, keeping DX paragraphs, exit code 0
  r.dx = static_cast<uint16_t>(keep);
  intcall(0x21, &r, nullptr);
  return 1;
}

}  // namespace

extern "C" void routeRead(uint32_t segment, uint32_t offset, uint32_t count) {
  uint32_t buffer = segment * 16 + offset;
  ++counters.reads;
  counters.bytes += count;
  if (!blockmove::copy(buffer, Staging, count)) {
    ++counters.failed;
    return;
  }
  fill(buffer, Overwrite, count);
  if (!blockmove::copy(Staging, buffer, count)) ++counters.failed;
}

int main(int argc, char** argv) {
  if (argc == 1) return install();
  if (argc == 2 && (strcmp(argv[1], "/S") == 0 || strcmp(argv[1], "/s") == 0)) return report();
  say("Usage: MOVEREAD [/S]   (/S: what the resident copy has done)");
  return 2;
}
