// The register record of the MSR and CPUID operations.
#pragma once

#include <stdint.h>

// MSR operations: ecx names the register (never changed), edx:eax is its
// 64-bit value. CPUID: eax is the leaf on entry; all four come back filled.
struct CpuRegisters {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};
