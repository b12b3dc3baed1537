// CPUID answers and model-specific registers of the simulated processor.
#include "sim/cpu.h"

#include <cstring>

namespace sim {

Cpu::Cpu(const CpuSpec& desc) : spec_(desc), msrs_(desc.msrs) {}

CpuidResult Cpu::cpuid(uint32_t leaf) const {
  CpuidResult r{0, 0, 0, 0};
  if (leaf == 0) {
    char v[12] = {};
    std::memcpy(v, spec_.vendor.data(), spec_.vendor.size() < 12 ? spec_.vendor.size() : 12);
    r.eax = 1;  // highest standard leaf
    std::memcpy(&r.ebx, v, 4);      // "Genu"
    std::memcpy(&r.edx, v + 4, 4);  // "ineI"
    std::memcpy(&r.ecx, v + 8, 4);  // "ntel"
  } else if (leaf == 1) {
    // Families above 0Fh show 0Fh in the base field and the rest in the
    // extended family field (bits 27..20); so do models above 0Fh.
    uint32_t family = spec_.family, model = spec_.model;
    uint32_t baseFamily = family > 0xF ? 0xF : family;
    uint32_t extFamily = family > 0xF ? family - 0xF : 0;
    r.eax = (extFamily << 20) | (((model >> 4) & 0xF) << 16) | (baseFamily << 8) |
            ((model & 0xF) << 4) | (spec_.stepping & 0xF);
    r.edx = 0x00000021;  // FPU (bit 0) and MSR (bit 5)
  }
  return r;
}

bool Cpu::readMsr(uint32_t msr, uint64_t& value) {
  auto it = msrs_.find(msr);
  bool ok = it != msrs_.end();
  value = ok ? it->second : 0;
  log_.push_back(MsrAccess{false, msr, value, !ok});
  return ok;
}

bool Cpu::writeMsr(uint32_t msr, uint64_t value) {
  auto it = msrs_.find(msr);
  bool ok = it != msrs_.end();
  if (ok) it->second = value;
  log_.push_back(MsrAccess{true, msr, value, !ok});
  return ok;
}

uint64_t Cpu::msr(uint32_t msr) const {
  auto it = msrs_.find(msr);
  return it == msrs_.end() ? 0 : it->second;
}

}  // namespace sim
