// The board's processor as the program can observe it: CPUID vendor and
// family, model-specific registers, the flat segment that the program loads
// itself, and the interrupt flag.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

const uint32_t MsrNbCfg = 0xC001001F;     // AMD northbridge configuration
const uint64_t NbCfgExtCfg = 1ull << 46;  // EnableCf8ExtCfg

struct CpuSpec {
  std::string vendor = "GenuineIntel";  // 12 characters
  uint32_t family = 6;
  uint32_t model = 0x0F;
  uint32_t stepping = 0x0B;
  std::map<uint32_t, uint64_t> msrs;  // present registers and their values
};

struct MsrAccess {
  bool write;
  uint32_t msr;
  uint64_t value;  // value read or written
  bool faulted;    // no such register: a real processor raises #GP
};

struct CpuidResult {
  uint32_t eax, ebx, ecx, edx;
};

class Cpu {
 public:
  explicit Cpu(const CpuSpec& desc);
  CpuidResult cpuid(uint32_t leaf) const;
  // False (and logged as faulted) when the register does not exist.
  bool readMsr(uint32_t msr, uint64_t& value);
  bool writeMsr(uint32_t msr, uint64_t value);
  bool hasMsr(uint32_t msr) const { return msrs_.count(msr) != 0; }
  uint64_t msr(uint32_t msr) const;  // current value, 0 when absent

  bool isAmdFamily10h() const { return spec_.vendor == "AuthenticAMD" && spec_.family == 0x10; }
  const CpuSpec& desc() const { return spec_; }
  const std::vector<MsrAccess>& msrLog() const { return log_; }
  void clearMsrLog() { log_.clear(); }

  // FS as the program left it: cached base and limit. Real mode starts
  // with a 64 KB limit; the descriptor load through protected mode raises it.
  uint32_t fsBase = 0;
  uint32_t fsLimit = 0xFFFF;
  bool flatSegmentLoaded() const { return fsBase == 0 && fsLimit == 0xFFFFFFFFu; }
  // What a BIOS block move leaves behind: DS, ES, FS and GS with the
  // real-mode limit of 64 KB. (DS, ES and GS are taken as 64 KB always.)
  void limitDataSegments() { fsLimit = 0xFFFF; }
  bool interruptsEnabled = true;

 private:
  CpuSpec spec_;
  std::map<uint32_t, uint64_t> msrs_;
  std::vector<MsrAccess> log_;
};

}  // namespace sim
