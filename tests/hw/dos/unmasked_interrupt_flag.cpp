// The fault the interrupt masking prevents, for a test build only: the
// flags are saved and restored, but interrupts stay enabled across the A20
// sequence and the switch into protected mode.
#include "platform/platform.h"
#include "x86.h"

namespace plat {

uint32_t saveFlagsDisableInterrupts() { return x86::pushfl(); }

void restoreFlags(uint32_t flags) { x86::popfl(flags); }

}  // namespace plat
