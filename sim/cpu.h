// The board's processor as the program can observe it: CPUID vendor and
// family, model-specific registers, the interrupt flag, and the one model of
// what the processor does with addresses that both back ends use (pcsim's
// emulator and the board's implementation of platform.h): segment loads and
// the descriptors they read, FS's cached base and limit, the limit checks,
// and the A20 policy.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

const uint32_t A20Bit = 0x100000;          // address bit 20
const uint32_t RealModeLimit = 0xFFFF;     // a segment's limit after reset: 64 KB
const uint8_t RealModeAccess = 0x93;       // present, writable data, accessed

// The segment registers. In real mode the program reaches beyond 64 KB only
// through FS, which it loads itself in protected mode; DS, ES, GS, SS and CS
// keep the real-mode limit.
enum class Segment : uint8_t { Es, Cs, Ss, Ds, Fs, Gs };

// A fault the processor raises: #GP (general protection) or #NP (segment not
// present), and what caused it ("offset 00020000h beyond the segment limit
// 0000FFFFh"). Each back end reports it in its own way.
struct SegmentFault {
  bool notPresent = false;  // #NP; otherwise #GP
  std::string text;
};

// A byte of memory as the processor reads it (a descriptor table entry).
using ReadByte = std::function<uint8_t(uint32_t address)>;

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

  // ---- Segments (cpu_segments.cpp). FS as the program left it: the cached
  // base, limit and access byte. Real mode starts with a 64 KB limit; a load
  // through protected mode takes all three from the descriptor, and a load
  // back in real mode changes only the base.
  uint32_t fsBase = 0;
  uint32_t fsLimit = RealModeLimit;
  uint8_t fsAccess = RealModeAccess;
  bool flatSegmentLoaded() const { return fsBase == 0 && fsLimit == 0xFFFFFFFFu; }
  bool fsWritable() const;
  // MOV FS, POP FS or LFS with CR0.PE clear: the base is the selector * 16.
  void loadFsReal(uint16_t selector);
  // The same with CR0.PE set: the descriptor the selector names in the
  // table at gdtBase (gdtLimit its last byte), read through read, checked
  // as a 386 checks it: beyond the table #GP, not a data or readable code
  // segment #GP, not present #NP; FS keeps what it held on a fault. The null
  // selector loads nothing usable: FS stays as it was.
  std::optional<SegmentFault> loadFsProtected(uint16_t selector, uint32_t gdtBase, uint16_t gdtLimit,
                                              const ReadByte& read);
  uint32_t limit(Segment segment) const { return segment == Segment::Fs ? fsLimit : RealModeLimit; }
  // An access of size bytes at offset in the segment: #GP when any byte
  // lies beyond the segment's limit.
  std::optional<SegmentFault> checkOffset(Segment segment, uint32_t offset, unsigned size) const;
  // What a BIOS block move leaves behind: DS, ES, FS and GS with the
  // real-mode limit of 64 KB. (DS, ES and GS are taken as 64 KB always.)
  void limitDataSegments() { fsLimit = RealModeLimit; }

  // ---- The A20 policy. Address bit 20 reaches the bus only while the A20
  // line is on; with it off an address with bit 20 set (100000h-1FFFFFh,
  // 300000h-3FFFFFh, ...) lands one megabyte lower, as the 8086's addresses
  // wrapped at 1 MB. Every access of the
  // processor's goes through onBus; noteAccess counts, once per access
  // whatever its width, those that lost bit 20 (the run's report shows them).
  static uint32_t onBus(uint32_t address, bool a20Line) { return a20Line ? address : address & ~A20Bit; }
  void noteAccess(uint32_t address, bool a20Line) {
    if (!a20Line && (address & A20Bit)) ++a20Wrapped_;
  }
  uint64_t a20Wrapped() const { return a20Wrapped_; }

  bool interruptsEnabled = true;

 private:
  CpuSpec spec_;
  std::map<uint32_t, uint64_t> msrs_;
  std::vector<MsrAccess> log_;
  uint64_t a20Wrapped_ = 0;
};

}  // namespace sim
