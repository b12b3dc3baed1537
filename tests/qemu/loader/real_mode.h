// The instructions the loader needs beyond the DOS runtime's x86.h: memory
// outside the loader's segment by linear address (below 1 MB plus 64 KB;
// GS takes the paragraph, the offset the remaining 0-15 bytes), and HLT.
// Apart from these and the assembly files, the loader holds no assembly.
#pragma once

#include <stdint.h>

namespace far {

inline uint16_t select(uint32_t linear) {
  uint16_t segment = static_cast<uint16_t>(linear >> 4);
  asm volatile("movw %0, %%gs" : : "rm"(segment) : "memory");
  return static_cast<uint16_t>(linear & 0xF);
}
inline uint8_t read8(uint32_t linear) {
  uint32_t offset = select(linear);
  uint8_t v;
  asm volatile("movb %%gs:(%1), %0" : "=q"(v) : "r"(offset) : "memory");
  return v;
}
inline uint16_t read16(uint32_t linear) {
  uint32_t offset = select(linear);
  uint16_t v;
  asm volatile("movw %%gs:(%1), %0" : "=r"(v) : "r"(offset) : "memory");
  return v;
}
inline void write8(uint32_t linear, uint8_t v) {
  uint32_t offset = select(linear);
  asm volatile("movb %0, %%gs:(%1)" : : "q"(v), "r"(offset) : "memory");
}
inline void write16(uint32_t linear, uint16_t v) {
  uint32_t offset = select(linear);
  asm volatile("movw %0, %%gs:(%1)" : : "r"(v), "r"(offset) : "memory");
}

// By segment and offset, where a linear address cannot say it: FFFFh:0010h
// and up reach above 1 MB when A20 is on.
inline uint8_t readAt(uint16_t segment, uint16_t offset) {
  uint8_t v;
  asm volatile("movw %1, %%gs; movb %%gs:(%2), %0" : "=q"(v) : "rm"(segment), "r"(uint32_t{offset}) : "memory");
  return v;
}
inline void writeAt(uint16_t segment, uint16_t offset, uint8_t v) {
  asm volatile("movw %0, %%gs; movb %1, %%gs:(%2)" : : "rm"(segment), "q"(v), "r"(uint32_t{offset}) : "memory");
}

inline void copyIn(uint32_t linear, void* to, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) static_cast<uint8_t*>(to)[i] = read8(linear + i);
}
inline void copyOut(const void* from, uint32_t linear, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) write8(linear + i, static_cast<const uint8_t*>(from)[i]);
}
inline void fill(uint32_t linear, uint8_t value, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) write8(linear + i, value);
}

// Stops the processor for good: interrupts off, HLT.
[[noreturn]] inline void halt() {
  for (;;) asm volatile("cli; hlt");
}

}  // namespace far
