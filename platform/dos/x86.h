// One inline wrapper per processor instruction that the DOS runtime uses,
// each named after its instruction, with the flag constants beside them.
// Apart from the start-up (start.S) and the interrupt call (intcall.S) no
// other file holds assembly.
#pragma once

#include <stdint.h>

namespace x86 {

const uint32_t Cr0Pe = 0x00000001;   // CR0 bit 0: protection enable
const uint16_t MswPe = 0x0001;       // machine status word bit 0: protected or V86 mode
const uint32_t FlagsCf = 0x00000001;     // EFLAGS carry: DOS and the BIOS report errors in it
const uint32_t FlagsIf = 0x00000200;     // EFLAGS interrupt enable
const uint32_t FlagsId = 0x00200000;     // EFLAGS bit 21: changeable only where CPUID exists

// Some processors guard model-specific registers behind an access code in
// ESI and EDI; every RDMSR and WRMSR here carries these two values.
const uint32_t MsrAccessEsi = 0x00000000;  // no code of its own
const uint32_t MsrAccessEdi = 0x9C5A203A;  // AMD's key for protected MSRs

// ---- Ports.
inline uint8_t inb(uint16_t port) {
  uint8_t v;
  asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
  return v;
}
inline uint16_t inw(uint16_t port) {
  uint16_t v;
  asm volatile("inw %1, %0" : "=a"(v) : "Nd"(port));
  return v;
}
inline uint32_t inl(uint16_t port) {
  uint32_t v;
  asm volatile("inl %1, %0" : "=a"(v) : "Nd"(port));
  return v;
}
// The port (or address) first and the value last, as across the platform
// boundary (plat::outb).
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }
inline void outw(uint16_t port, uint16_t v) { asm volatile("outw %0, %1" : : "a"(v), "Nd"(port)); }
inline void outl(uint16_t port, uint32_t v) { asm volatile("outl %0, %1" : : "a"(v), "Nd"(port)); }

// OUT DX, AL with AX, EBX and ESI loaded for whoever answers the port: the
// firmware's SMI handler runs before the next instruction and may write any
// memory the registers point at.
inline void outbLoaded(uint16_t port, uint16_t ax, uint32_t ebx, uint32_t esi) {
  asm volatile("outb %%al, %%dx" : : "a"(ax), "d"(port), "b"(ebx), "S"(esi) : "memory");
}

// ---- Segment registers.
inline uint16_t getcs() {
  uint16_t s;
  asm volatile("movw %%cs, %0" : "=rm"(s));
  return s;
}
inline uint16_t getds() {
  uint16_t s;
  asm volatile("movw %%ds, %0" : "=rm"(s));
  return s;
}
inline uint16_t getfs() {
  uint16_t s;
  asm volatile("movw %%fs, %0" : "=rm"(s));
  return s;
}
inline void setfs(uint16_t s) { asm volatile("movw %0, %%fs" : : "rm"(s) : "memory"); }
inline void setgs(uint16_t s) { asm volatile("movw %0, %%gs" : : "rm"(s) : "memory"); }

// ---- Memory through FS (flat, 32-bit offsets) and GS (a far segment).
// The address goes in a register: it is an offset in another segment, never
// a pointer into ours.
inline uint8_t rdfs8(uint32_t addr) {
  uint8_t v;
  asm volatile("movb %%fs:(%1), %0" : "=q"(v) : "r"(addr) : "memory");
  return v;
}
inline uint16_t rdfs16(uint32_t addr) {
  uint16_t v;
  asm volatile("movw %%fs:(%1), %0" : "=r"(v) : "r"(addr) : "memory");
  return v;
}
inline uint32_t rdfs32(uint32_t addr) {
  uint32_t v;
  asm volatile("movl %%fs:(%1), %0" : "=r"(v) : "r"(addr) : "memory");
  return v;
}
inline void wrfs8(uint32_t addr, uint8_t v) {
  asm volatile("movb %0, %%fs:(%1)" : : "q"(v), "r"(addr) : "memory");
}
inline void wrfs16(uint32_t addr, uint16_t v) {
  asm volatile("movw %0, %%fs:(%1)" : : "r"(v), "r"(addr) : "memory");
}
inline void wrfs32(uint32_t addr, uint32_t v) {
  asm volatile("movl %0, %%fs:(%1)" : : "r"(v), "r"(addr) : "memory");
}
inline uint8_t rdgs8(uint32_t offset) {
  uint8_t v;
  asm volatile("movb %%gs:(%1), %0" : "=q"(v) : "r"(offset) : "memory");
  return v;
}
inline uint16_t rdgs16(uint32_t offset) {
  uint16_t v;
  asm volatile("movw %%gs:(%1), %0" : "=r"(v) : "r"(offset) : "memory");
  return v;
}

// ---- Flags.
inline uint32_t pushfl() {
  uint32_t f;
  asm volatile("pushfl; popl %0" : "=rm"(f));
  return f;
}
inline void popfl(uint32_t f) { asm volatile("pushl %0; popfl" : : "g"(f) : "memory", "cc"); }
inline void cli() { asm volatile("cli" : : : "memory"); }

// ---- x87 control word (precision control in bits 8-9).
const uint16_t FpuPrecisionMask = 0x0300;
const uint16_t FpuPrecisionDouble = 0x0200;  // round every result to 53 bits
inline uint16_t fnstcw() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline void fldcw(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

// ---- Mode.
inline uint16_t smsw() {  // unlike a read of CR0, allowed in V86 mode
  uint16_t msw;
  asm volatile("smsw %0" : "=r"(msw));
  return msw;
}
inline void lgdt(const void* image) {  // the 6-byte limit and base image
  asm volatile("lgdtl %0" : : "m"(*static_cast<const uint8_t(*)[6]>(image)));
}
inline uint32_t readcr0() {
  uint32_t v;
  asm volatile("movl %%cr0, %0" : "=r"(v));
  return v;
}
// MOV CR0 and the near jump behind it that flushes the prefetched
// instructions decoded under the old mode.
inline void writecr0(uint32_t v) { asm volatile("movl %0, %%cr0; jmp 1f; 1:" : : "r"(v) : "memory"); }

// ---- Model-specific registers and identification.
inline void rdmsr(uint32_t msr, uint32_t& lo, uint32_t& hi) {
  asm volatile("rdmsr" : "=a"(lo), "=d"(hi) : "c"(msr), "S"(MsrAccessEsi), "D"(MsrAccessEdi));
}
inline void wrmsr(uint32_t msr, uint32_t lo, uint32_t hi) {
  asm volatile("wrmsr" : : "c"(msr), "a"(lo), "d"(hi), "S"(MsrAccessEsi), "D"(MsrAccessEdi)
               : "memory");
}
inline void cpuid(uint32_t leaf, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "0"(leaf));
}
// The time stamp counter (a Pentium's; a 386 or 486 faults on it). Only
// the test programs read it.
inline void rdtsc(uint32_t& lo, uint32_t& hi) { asm volatile("rdtsc" : "=a"(lo), "=d"(hi)); }

// ---- Control transfer: a far return to seg:off (RETF pops IP, then CS).
[[noreturn]] inline void lret(uint16_t seg, uint16_t off) {
  asm volatile("pushw %0; pushw %1; lretw" : : "ri"(seg), "ri"(off) : "memory");
  __builtin_unreachable();
}

}  // namespace x86
