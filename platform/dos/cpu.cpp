// The processor side of the platform boundary: ports, the interrupt flag,
// the processor mode, big real mode, flat memory through FS, model-specific
// registers and CPUID, each over its instruction wrapper.
#include "platform/platform.h"
#include "x86.h"

namespace plat {

uint8_t inb(uint16_t port) { return x86::inb(port); }
uint16_t inw(uint16_t port) { return x86::inw(port); }
uint32_t inl(uint16_t port) { return x86::inl(port); }
void outb(uint16_t port, uint8_t value) { x86::outb(value, port); }
void outw(uint16_t port, uint16_t value) { x86::outw(value, port); }
void outl(uint16_t port, uint32_t value) { x86::outl(value, port); }

uint32_t saveFlagsDisableInterrupts() {
  uint32_t flags = x86::pushfl();
  x86::cli();
  return flags;
}

void restoreFlags(uint32_t flags) { x86::popfl(flags); }

bool protectedMode() { return (x86::smsw() & x86::MSW_PE) != 0; }

void enterBigRealMode(const void* gdtr) {
  uint32_t flags = saveFlagsDisableInterrupts();
  x86::lgdt(gdtr);
  uint32_t cr0 = x86::readcr0();
  x86::writecr0(cr0 | x86::CR0_PE);
  x86::setfs(0x10);  // the flat data descriptor: base 0, limit 4 GB
  x86::writecr0(cr0 & ~x86::CR0_PE);
  x86::setfs(0);     // real mode: base 0, the cached 4 GB limit stays
  restoreFlags(flags);
}

// Each access loads FS with 0 itself and puts back what was there, so it
// relies only on FS's cached limit.
uint8_t flatRead8(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint8_t v = x86::rdfs8(address);
  x86::setfs(saved);
  return v;
}
uint16_t flatRead16(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint16_t v = x86::rdfs16(address);
  x86::setfs(saved);
  return v;
}
uint32_t flatRead32(uint32_t address) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  uint32_t v = x86::rdfs32(address);
  x86::setfs(saved);
  return v;
}
void flatWrite8(uint32_t address, uint8_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs8(value, address);
  x86::setfs(saved);
}
void flatWrite16(uint32_t address, uint16_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs16(value, address);
  x86::setfs(saved);
}
void flatWrite32(uint32_t address, uint32_t value) {
  uint16_t saved = x86::getfs();
  x86::setfs(0);
  x86::wrfs32(value, address);
  x86::setfs(saved);
}

void rdmsr(uint32_t msr, uint32_t& eax, uint32_t& edx) { x86::rdmsr(msr, eax, edx); }
void wrmsr(uint32_t msr, uint32_t eax, uint32_t edx) { x86::wrmsr(msr, eax, edx); }
void cpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx) {
  x86::cpuid(leaf, eax, ebx, ecx, edx);
}

}  // namespace plat
