// The firmware side of the platform boundary: the keyboard service, the
// BIOS's A20 switch, linear addresses for the SMI handler, the software SMI
// and the warm restart.
#include "intcall.h"
#include "platform/platform.h"
#include "x86.h"

namespace {

const uint32_t ResetFlag = 0x472;     // BIOS data area word 0040h:0072h
const uint16_t WarmStart = 0x1234;    // reset flag: skip the memory test
const uint16_t ResetSegment = 0xFFFF; // the reset entry FFFFh:0000h
const uint16_t ResetOffset = 0x0000;

}  // namespace

namespace plat {

uint16_t pushKeystroke(uint16_t keyCode) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x05;  // BIOS keyboard: store keystroke CX in the buffer
  r.cx = keyCode;
  intcall(0x16, &r, &r);
  return r.ax;
}

bool biosEnableA20() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.eflags &= ~x86::FlagsIf;  // interrupts stay off, as around the other gates
  r.ax = 0x2401;              // BIOS: enable A20 gate
  intcall(0x15, &r, &r);
  return !r.carry() && r.ah == 0;
}

// Data and stack share one segment (DS = SS), so one sum serves both.
uint32_t linearAddress(const void* object) {
  return uint32_t{x86::getds()} * 16 + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

void softwareSmi(uint16_t port, uint16_t ax, uint32_t ebx, uint32_t esi) {
  x86::outbLoaded(port, ax, ebx, esi);
}

void warmRestart() {
  flatWrite16(ResetFlag, WarmStart);
  x86::lret(ResetSegment, ResetOffset);
}

}  // namespace plat
