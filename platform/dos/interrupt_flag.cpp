// The interrupt flag around the A20 sequence and the switch into protected
// mode: a hardware interrupt taken while PE is set would go through the
// real-mode vector table read as an IDT and bring the machine down. A file
// of its own, so that a test build can put one without CLI in its place
// and show what the masking prevents.
#include "platform/platform.h"
#include "x86.h"

namespace plat {

uint32_t saveFlagsDisableInterrupts() {
  uint32_t flags = x86::pushfl();
  x86::cli();
  return flags;
}

void restoreFlags(uint32_t flags) { x86::popfl(flags); }

}  // namespace plat
