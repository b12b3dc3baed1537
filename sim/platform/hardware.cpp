// The processor and firmware primitives of platform.h on the host, acting on
// the attached simulated board through its processor model (sim/cpu.h).
// machine.h explains the model.
#include <string>

#include "platform/host/host.h"
#include "platform/platform.h"
#include "sim/board.h"
#include "sim/platform/machine.h"

namespace plat::host {
namespace {

struct Window {
  const uint8_t* host = nullptr;  // first host byte shown
};

sim::Board* theBoard = nullptr;
bool v86 = false;
bool interruptsWithoutBoard = true;
Window windows[HostWindows];
uint32_t nextWindow = 0;

const uint32_t FlagsInterrupt = 0x0200;  // EFLAGS.IF
const uint32_t FlagsFixed = 0x0002;      // EFLAGS bit 1 always reads 1
const uint16_t FlatSelector = 0x10;      // the data descriptor the switch loads into FS
const uint32_t ResetFlag = 0x472;        // 0040h:0072h
const uint16_t WarmStart = 0x1234;       // skip the memory test

[[noreturn]] void raise(const sim::SegmentFault& fault, const char* what = "") {
  throw CpuFault(std::string(fault.notPresent ? "#NP: " : "#GP: ") + what + fault.text);
}

// An access through FS: checked against FS's limit, then each byte through
// the board at FS's base, the processor's A20 policy on the way.
uint32_t linearInFs(uint32_t address, unsigned size) {
  sim::Cpu& cpu = theBoard->cpu();
  if (auto fault = cpu.checkOffset(sim::Segment::Fs, address, size)) raise(*fault, "FS ");
  const uint32_t linear = cpu.fsBase + address;
  cpu.noteAccess(linear, theBoard->a20());
  return linear;
}

uint32_t flatRead(uint32_t address, unsigned size) {
  if (!theBoard) return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  const uint32_t linear = linearInFs(address, size);
  uint32_t v = 0;
  for (unsigned i = 0; i < size; ++i) v |= uint32_t(theBoard->read8(linear + i)) << (8 * i);
  return v;
}

void flatWrite(uint32_t address, unsigned size, uint32_t value) {
  if (!theBoard) return;
  const uint32_t linear = linearInFs(address, size);
  for (unsigned i = 0; i < size; ++i) theBoard->write8(linear + i, uint8_t(value >> (8 * i)));
}

}  // namespace

void attachBoard(sim::Board* board) {
  theBoard = board;
  clearHostWindows();
  if (board) board->setOverlay([](uint32_t a) { return hostWindowByte(a); });
}

sim::Board* attachedBoard() { return theBoard; }
void setProtectedMode(bool on) { v86 = on; }

void clearHostWindows() {
  for (Window& w : windows) w = Window();
  nextWindow = 0;
}

uint8_t* hostWindowByte(uint32_t linear) {
  if (linear < HostWindowBase || linear >= HostWindowBase + HostWindows * HostWindowSize) return nullptr;
  const Window& w = windows[(linear - HostWindowBase) / HostWindowSize];
  if (!w.host) return nullptr;
  return const_cast<uint8_t*>(w.host) + (linear - HostWindowBase) % HostWindowSize;
}

}  // namespace plat::host

namespace plat {
using host::theBoard;

uint8_t inb(uint16_t port) { return theBoard ? uint8_t(theBoard->in(port, 1)) : 0xFF; }
uint16_t inw(uint16_t port) { return theBoard ? uint16_t(theBoard->in(port, 2)) : 0xFFFF; }
uint32_t inl(uint16_t port) { return theBoard ? theBoard->in(port, 4) : 0xFFFFFFFFu; }
void outb(uint16_t port, uint8_t value) { if (theBoard) theBoard->out(port, 1, value); }
void outw(uint16_t port, uint16_t value) { if (theBoard) theBoard->out(port, 2, value); }
void outl(uint16_t port, uint32_t value) { if (theBoard) theBoard->out(port, 4, value); }

uint32_t saveFlagsDisableInterrupts() {
  bool& flag = theBoard ? theBoard->cpu().interruptsEnabled : host::interruptsWithoutBoard;
  uint32_t flags = host::FlagsFixed | (flag ? host::FlagsInterrupt : 0);
  flag = false;
  return flags;
}

void restoreFlags(uint32_t flags) {
  bool& flag = theBoard ? theBoard->cpu().interruptsEnabled : host::interruptsWithoutBoard;
  flag = (flags & host::FlagsInterrupt) != 0;
}

bool protectedMode() { return host::v86; }

bool flatLimitMayBeLost() { return host::serviceSinceFlatLimit(); }

// The switch as the DOS platform makes it: LGDT, CR0.PE on, FS loaded with
// 10h, CR0.PE off, FS loaded with 0 (base 0, the cached limit stays).
void enterBigRealMode(const void* gdtr) {
  if (host::v86) throw host::CpuFault("#GP: LGDT under a V86 monitor");
  host::serviceSinceFlatLimit() = false;
  if (!theBoard) return;
  const uint8_t* image = static_cast<const uint8_t*>(gdtr);
  uint16_t limit = uint16_t(image[0] | image[1] << 8);
  uint32_t base = uint32_t(image[2]) | uint32_t(image[3]) << 8 | uint32_t(image[4]) << 16 | uint32_t(image[5]) << 24;
  sim::Cpu& cpu = theBoard->cpu();
  const uint32_t oldBase = cpu.fsBase, oldLimit = cpu.fsLimit;
  const uint8_t oldAccess = cpu.fsAccess;
  auto read = [](uint32_t address) { return theBoard->read8(address); };
  if (auto fault = cpu.loadFsProtected(host::FlatSelector, base, limit, read)) host::raise(*fault);
  // The flat segment serves flatWrite* as well as flatRead*: a descriptor
  // that only reads (a readable code segment, read-only data) is refused
  // here, where the program chose it, rather than at its first write.
  if (!cpu.fsWritable()) {
    cpu.fsBase = oldBase;
    cpu.fsLimit = oldLimit;
    cpu.fsAccess = oldAccess;
    throw host::CpuFault("#GP: descriptor 10h is not a writable data segment");
  }
  cpu.loadFsReal(0);
  // The table was the caller's stack copy and dies on return: its window
  // must not go on showing a dead frame in conventional memory.
  host::clearHostWindows();
}

uint8_t flatRead8(uint32_t address) { return uint8_t(host::flatRead(address, 1)); }
uint16_t flatRead16(uint32_t address) { return uint16_t(host::flatRead(address, 2)); }
uint32_t flatRead32(uint32_t address) { return host::flatRead(address, 4); }
void flatWrite8(uint32_t address, uint8_t value) { host::flatWrite(address, 1, value); }
void flatWrite16(uint32_t address, uint16_t value) { host::flatWrite(address, 2, value); }
void flatWrite32(uint32_t address, uint32_t value) { host::flatWrite(address, 4, value); }

void rdmsr(uint32_t msr, uint32_t& eax, uint32_t& edx) {
  uint64_t v = 0;
  if (theBoard && !theBoard->cpu().readMsr(msr, v)) throw host::CpuFault("#GP: RDMSR of an absent register");
  eax = uint32_t(v);
  edx = uint32_t(v >> 32);
}

void wrmsr(uint32_t msr, uint32_t eax, uint32_t edx) {
  if (theBoard && !theBoard->cpu().writeMsr(msr, uint64_t(edx) << 32 | eax))
    throw host::CpuFault("#GP: WRMSR of an absent register");
}

void cpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx) {
  sim::CpuidResult r{0, 0, 0, 0};
  if (theBoard) r = theBoard->cpu().cpuid(leaf);
  eax = r.eax;
  ebx = r.ebx;
  ecx = r.ecx;
  edx = r.edx;
}

// The simulated processor always answers CPUID (from the board's CpuSpec).
bool hasCpuid() { return true; }

uint16_t pushKeystroke(uint16_t keyCode) {
  // INT 16h AH=05h: AL 00h stored, 01h buffer full; AH comes back as it went.
  bool stored = theBoard && theBoard->pushKey(keyCode);
  return uint16_t(0x0500 | (stored ? 0x00 : 0x01));
}

// INT 15h AX=2401h: the board's BIOS switches A20 on when it has the service.
bool biosEnableA20() {
  uint8_t al = 0;
  uint16_t bx = 0;
  return theBoard && theBoard->biosA20Service(1, al, bx);
}

uint32_t linearAddress(const void* object) {
  const uint8_t* p = static_cast<const uint8_t*>(object);
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  for (uint32_t i = 0; i < host::HostWindows; ++i) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(host::windows[i].host);
    if (h && at >= h && at - h < host::HostWindowReach)
      return host::HostWindowBase + i * host::HostWindowSize + uint32_t(at - h);
  }
  uint32_t i = host::nextWindow;
  host::nextWindow = (host::nextWindow + 1) % host::HostWindows;
  host::windows[i].host = p;
  return host::HostWindowBase + i * host::HostWindowSize;
}

void softwareSmi(uint16_t port, uint16_t ax, uint32_t ebx, uint32_t esi) {
  if (!theBoard) return;
  sim::SmiRegisters regs;
  regs.eax = ax;
  regs.ebx = ebx;
  regs.esi = esi;
  regs.edx = port;
  theBoard->out(port, 1, uint8_t(ax), &regs);  // OUT DX, AL
}

void warmRestart() {
  if (theBoard) {
    // The reset flag goes to the BIOS data area through the real-mode
    // segment 0040h, not through FS.
    theBoard->write8(host::ResetFlag, uint8_t(host::WarmStart));
    theBoard->write8(host::ResetFlag + 1, uint8_t(host::WarmStart >> 8));
    theBoard->warmRestart(host::driveRoot());
  }
  throw host::ProcessEnd{-1, true};
}

}  // namespace plat
