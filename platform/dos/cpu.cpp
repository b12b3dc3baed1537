// The processor side of the platform boundary: ports, the processor mode,
// big real mode, model-specific registers and CPUID, each over its
// instruction wrapper (flat memory: include/flat_access.h; the interrupt
// flag: interrupt_flag.cpp).
#include "intcall.h"
#include "platform/platform.h"
#include "x86.h"

namespace plat {

uint8_t inb(uint16_t port) { return x86::inb(port); }
uint16_t inw(uint16_t port) { return x86::inw(port); }
uint32_t inl(uint16_t port) { return x86::inl(port); }
void outb(uint16_t port, uint8_t value) { x86::outb(port, value); }
void outw(uint16_t port, uint16_t value) { x86::outw(port, value); }
void outl(uint16_t port, uint32_t value) { x86::outl(port, value); }

bool protectedMode() { return (x86::smsw() & x86::MswPe) != 0; }

bool flatLimitMayBeLost() { return intcallServiceRan != 0; }

void enterBigRealMode(const void* gdtr) {
  intcallServiceRan = 0;
  uint32_t flags = saveFlagsDisableInterrupts();
  x86::lgdt(gdtr);
  uint32_t cr0 = x86::readcr0();
  x86::writecr0(cr0 | x86::Cr0Pe);
  x86::setfs(0x10);  // the flat data descriptor: base 0, limit 4 GB
  x86::writecr0(cr0 & ~x86::Cr0Pe);
  x86::setfs(0);     // real mode: base 0, the cached 4 GB limit stays
  restoreFlags(flags);
}

void rdmsr(uint32_t msr, uint32_t& eax, uint32_t& edx) { x86::rdmsr(msr, eax, edx); }
void wrmsr(uint32_t msr, uint32_t eax, uint32_t edx) { x86::wrmsr(msr, eax, edx); }
void cpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx) {
  x86::cpuid(leaf, eax, ebx, ecx, edx);
}

bool hasCpuid() {
  uint32_t flags = x86::pushfl();
  x86::popfl(flags ^ x86::FlagsId);
  uint32_t toggled = x86::pushfl();
  x86::popfl(flags);
  return ((toggled ^ flags) & x86::FlagsId) != 0;
}

}  // namespace plat
