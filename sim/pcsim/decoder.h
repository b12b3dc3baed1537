// Decodes the program's instructions (Capstone, 16-bit code) once per
// address: whether a 386 has the instruction, and the facts the emulator
// acts on (FS loads, segment overrides, the model-specific-register
// instructions it serves itself).
#pragma once

#include <cstdint>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

#include <capstone/capstone.h>

namespace pcsim {

// A memory operand that can reach beyond 64 KB or through FS: 32-bit
// addressing or an FS override. Before the instruction runs, the emulator
// checks its offset against the segment's limit in the processor model
// (sim/cpu.h); the A20 line acts on the access itself, in the memory hooks.
struct MemOperand {
  x86_reg segment;  // X86_REG_FS etc.; X86_REG_INVALID: the default (DS, or SS for BP/SP bases)
  x86_reg base, index;
  int scale;
  int64_t disp;
  uint8_t size;     // bytes accessed
  bool addr32;
};

struct Insn {
  bool valid = false;      // decodes at all
  bool on386 = false;      // a 386 (with a 387) executes it
  bool loadsFs = false;    // MOV FS, POP FS, LFS
  bool rdmsr = false, wrmsr = false;
  bool holdsInterrupts = false;  // STI, MOV SS, POP SS: no interrupt before the next instruction
  uint8_t size = 0;
  uint8_t memCount = 0;
  MemOperand mem[2];
  std::string text;        // "mov eax, dword ptr fs:[ebx]"
};

class Decoder {
 public:
  Decoder();
  ~Decoder();
  // bytes holds at least 16 bytes from the instruction's address.
  const Insn& at(uint32_t linear, const uint8_t* bytes);
  // The instruction decoded at linear, or null.
  const Insn* cached(uint32_t linear) const;
  // Decodes without caching (for a report line).
  Insn decode(const uint8_t* bytes, uint32_t linear) const;


 private:
  csh handle_ = 0;
  // Instructions below 1 MB + 64 KB (all real-mode code) by a flat index;
  // the rest in a map.
  static constexpr uint32_t Indexed = 0x110000;
  std::vector<int32_t> index_ = std::vector<int32_t>(Indexed, -1);
  std::deque<Insn> insns_;  // stable addresses
  std::unordered_map<uint32_t, Insn> far_;
};

}  // namespace pcsim
