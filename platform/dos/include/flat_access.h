// Flat physical memory through FS with 32-bit offsets, for the DOS build:
// the one definition of each primitive, inline, so that a block copy pays
// no call per byte. Each access loads FS with 0 itself and puts back what
// was there, so it relies only on FS's cached 4 GB limit and leaves FS to
// whoever uses it otherwise.
#pragma once

#include <stdint.h>

#include "platform/dos/x86.h"

namespace plat {

inline uint8_t flatRead8(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint8_t v = x86::rdfs8(address);
  x86::setfs(saved);
  return v;
}
inline uint16_t flatRead16(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint16_t v = x86::rdfs16(address);
  x86::setfs(saved);
  return v;
}
inline uint32_t flatRead32(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint32_t v = x86::rdfs32(address);
  x86::setfs(saved);
  return v;
}
inline void flatWrite8(uint32_t address, uint8_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs8(address, value);
  x86::setfs(saved);
}
inline void flatWrite16(uint32_t address, uint16_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs16(address, value);
  x86::setfs(saved);
}
inline void flatWrite32(uint32_t address, uint32_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs32(address, value);
  x86::setfs(saved);
}

}  // namespace plat
