// The program's INT 24h and INT 23h handlers in place of DOS's while it
// works on files, and DOS's own back for the pause and at the end
// (handler_entries.S holds the handlers).
#include "intcall.h"
#include "platform/platform.h"
#include "x86.h"

extern "C" void criticalErrorEntry();
extern "C" void breakEntry();

namespace {

const uint8_t BreakVector = 0x23;          // DOS: Ctrl-Break handler
const uint8_t CriticalErrorVector = 0x24;  // DOS: critical error handler

struct Vector {
  uint16_t offset, segment;
};

Vector dosBreak, dosCriticalError;  // DOS's own, while ours are in place
bool taken = false;

Vector getVector(uint8_t vector) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x35;  // DOS: the vector AL in ES:BX
  r.al = vector;
  intcall(0x21, &r, &r);
  return Vector{r.bx, r.es};
}

void setVector(uint8_t vector, Vector to) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x25;  // DOS: the vector AL to DS:DX
  r.al = vector;
  r.ds = to.segment;
  r.dx = to.offset;
  intcall(0x21, &r, nullptr);
}

Vector ours(void (*entry)()) {
  return Vector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry)), x86::getcs()};
}

uint8_t readBreakSeen() {
  uint8_t seen;
  asm volatile("movb %%cs:breakSeen, %0" : "=q"(seen) : : "memory");
  return seen;
}

void clearBreakSeen() { asm volatile("movb $0, %%cs:breakSeen" : : : "memory"); }

}  // namespace

namespace plat {

void takeInterruptHandlers() {
  if (taken) return;
  dosBreak = getVector(BreakVector);
  dosCriticalError = getVector(CriticalErrorVector);
  clearBreakSeen();
  setVector(BreakVector, ours(breakEntry));
  setVector(CriticalErrorVector, ours(criticalErrorEntry));
  taken = true;
}

void releaseInterruptHandlers() {
  if (!taken) return;
  setVector(BreakVector, dosBreak);
  setVector(CriticalErrorVector, dosCriticalError);
  taken = false;
}

bool breakRequested() { return readBreakSeen() != 0; }

}  // namespace plat
