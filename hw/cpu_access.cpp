// Model-specific registers, CPUID, and the firmware's keyboard buffer.
#include "hw/hw_access.h"
#include "platform/platform.h"

namespace {

const uint32_t NbCfgMsr = 0xC001001F;        // AMD northbridge configuration (NB_CFG)
const uint32_t EnableCf8ExtCfg = 1u << 14;   // high half bit 14: NB_CFG bit 46
const uint32_t NbCfgBit50 = 1u << 18;        // high half bit 18: NB_CFG bit 50

}  // namespace

bool HwAccess::readMsr(CpuRegisters& regs) {
  plat::rdmsr(regs.ecx, regs.eax, regs.edx);
  return true;
}

bool HwAccess::writeMsr(const CpuRegisters& regs) {
  plat::wrmsr(regs.ecx, regs.eax, regs.edx);
  return true;
}

// Only EAX selects the leaf; ECX is not set, so no subleaf is chosen.
bool HwAccess::cpuid(CpuRegisters& regs) {
  plat::cpuid(regs.eax, regs.eax, regs.ebx, regs.ecx, regs.edx);
  return true;
}

// Lets mechanism #1 carry register bits 11..8 in address bits 27..24.
bool HwAccess::enableCf8ExtConfig() {
  CpuRegisters regs = {0, 0, NbCfgMsr, 0};
  readMsr(regs);
  regs.edx |= EnableCf8ExtCfg;
  return writeMsr(regs);
}

bool HwAccess::clearNbCfgBit50() {
  CpuRegisters regs = {0, 0, NbCfgMsr, 0};
  readMsr(regs);
  regs.edx &= ~NbCfgBit50;
  return writeMsr(regs);
}

uint16_t HwAccess::pushKeystroke(uint16_t keyCode) { return plat::pushKeystroke(keyCode); }
