// The one way into DOS and the BIOS: a software interrupt with every
// register taken from a BiosRegs image and every register after it stored
// back. The caller's registers, DS and ES survive whatever the service
// clobbers. initRegs presets the carry flag, so a service that does nothing
// reads as a failure.
#pragma once

#include <stdint.h>

#include "x86.h"

namespace dos {

// Laid out in the order PUSHAD stores the registers, then ES, DS, EFLAGS.
struct BiosRegs {
  union {
    struct { uint32_t edi, esi, ebp, esp_, ebx, edx, ecx, eax; };
    struct { uint16_t di, hdi, si, hsi, bp, hbp, sp_, hsp, bx, hbx, dx, hdx, cx, hcx, ax, hax; };
    struct {
      uint8_t dil_[4], sil_[4], bpl_[4], spl_[4];
      uint8_t bl, bh, hbx8_[2], dl, dh, hdx8_[2], cl, ch, hcx8_[2], al, ah, hax8_[2];
    };
  };
  uint16_t es, ds;
  uint32_t eflags;

  bool carry() const { return (eflags & x86::FlagsCf) != 0; }
};
static_assert(sizeof(BiosRegs) == 40, "BiosRegs mirrors PUSHAD, ES, DS and EFLAGS");
static_assert(__builtin_offsetof(BiosRegs, eax) == 28 && __builtin_offsetof(BiosRegs, ah) == 29,
              "EAX is the last PUSHAD slot");
static_assert(__builtin_offsetof(BiosRegs, es) == 32 && __builtin_offsetof(BiosRegs, eflags) == 36,
              "segments and flags follow the general registers");

// All zero, DS and ES our data segment, interrupts on, carry set.
inline void initRegs(BiosRegs& r) {
  r = BiosRegs{};
  r.ds = r.es = x86::getds();
  r.eflags = x86::FlagsIf | x86::FlagsCf;
}

}  // namespace dos

// INT intNo with *in loaded; *out (may be null, may equal in) receives the
// registers and flags the service returned. Supports the vectors the
// runtime uses: 10h, 15h, 16h, 21h and 2Fh.
extern "C" void intcall(uint8_t intNo, const dos::BiosRegs* in, dos::BiosRegs* out);

// Set to 1 after every service intcall has run; cleared when FS is given its
// flat limit (a service may leave 64 KB segment limits behind).
extern "C" uint8_t intcallServiceRan;
