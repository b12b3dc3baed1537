// The emulator's side of the board's processor model (sim/cpu.h): the loads
// of FS and the operand checks against a segment's limit, and the
// instructions Unicorn cannot answer from the board itself (RDMSR, WRMSR,
// CPUID).
#include <cstdio>

#include "sim/pcsim/emulator.h"

namespace pcsim {

namespace {
const uint32_t Cr0Pe = 0x1;              // CR0.PE: protected mode
const uint32_t IgnoredMsr = 0xC0011FFF;  // an index the core's own WRMSR passes over

std::string hex8(uint32_t v) {
  char s[12];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}
}  // namespace

// The instruction before this one loaded FS: the processor model takes the
// load as a 386 does, from the descriptor in the table that GDTR names when
// CR0.PE is set. (The core has checked the load already and raised its own
// fault; one it took that the model refuses ends the run all the same.)
void Emulator::updateFsCache() {
  sim::Cpu& cpu = s_.board.cpu();
  uint16_t selector = uint16_t(s_.reg(UC_X86_REG_FS));
  if (!(s_.reg(UC_X86_REG_CR0) & Cr0Pe)) {
    cpu.loadFsReal(selector);
    return;
  }
  uc_x86_mmr gdtr{};
  uc_reg_read(uc_, UC_X86_REG_GDTR, &gdtr);
  auto read = [this](uint32_t address) { return s_.board.read8(address); };
  if (auto fault = cpu.loadFsProtected(selector, uint32_t(gdtr.base), uint16_t(gdtr.limit), read))
    s_.fail(std::string(fault->notPresent ? "segment not present: " : "general protection fault: ") + fault->text);
}

// Unicorn cannot skip an instruction from a code hook, and its own RDMSR and
// WRMSR know nothing of the board. So the board answers before the
// instruction runs and the registers are put right before the next one:
// RDMSR's EDX:EAX get the board's value, and WRMSR runs on a register index
// the core ignores, ECX coming back afterwards.
void Emulator::serveMsr(const Insn& insn) {
  uint32_t msr = s_.reg(UC_X86_REG_ECX);
  sim::Cpu& cpu = s_.board.cpu();
  bool ok;
  if (insn.rdmsr) {
    uint64_t v = 0;
    ok = cpu.readMsr(msr, v);
    msrFixup_ = MsrFixup{true, uint32_t(v), uint32_t(v >> 32), msr};
  } else {
    ok = cpu.writeMsr(msr, uint64_t(s_.reg(UC_X86_REG_EDX)) << 32 | s_.reg(UC_X86_REG_EAX));
    msrFixup_ = MsrFixup{false, 0, 0, msr};
    s_.setReg(UC_X86_REG_ECX, IgnoredMsr);
  }
  if (!ok) {
    s_.fail("general protection fault: " + std::string(insn.rdmsr ? "RDMSR" : "WRMSR") + " of absent register " +
            hex8(msr) + "h");
  }
}

void Emulator::finishMsr() {
  if (msrFixup_->read) {
    s_.setReg(UC_X86_REG_EAX, msrFixup_->eax);
    s_.setReg(UC_X86_REG_EDX, msrFixup_->edx);
  }
  s_.setReg(UC_X86_REG_ECX, msrFixup_->ecx);
  msrFixup_.reset();
}

int Emulator::onCpuid(uc_engine*, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  sim::CpuidResult r = e.s_.board.cpu().cpuid(e.s_.reg(UC_X86_REG_EAX));
  e.s_.setReg(UC_X86_REG_EAX, r.eax);
  e.s_.setReg(UC_X86_REG_EBX, r.ebx);
  e.s_.setReg(UC_X86_REG_ECX, r.ecx);
  e.s_.setReg(UC_X86_REG_EDX, r.edx);
  return 1;  // the board's answer replaces the host processor's
}

namespace {
// Capstone's register names to Unicorn's, for the registers an address uses.
int ucRegister(x86_reg r) {
  switch (r) {
    case X86_REG_EAX: return UC_X86_REG_EAX;
    case X86_REG_EBX: return UC_X86_REG_EBX;
    case X86_REG_ECX: return UC_X86_REG_ECX;
    case X86_REG_EDX: return UC_X86_REG_EDX;
    case X86_REG_ESI: return UC_X86_REG_ESI;
    case X86_REG_EDI: return UC_X86_REG_EDI;
    case X86_REG_EBP: return UC_X86_REG_EBP;
    case X86_REG_ESP: return UC_X86_REG_ESP;
    case X86_REG_AX: return UC_X86_REG_AX;
    case X86_REG_BX: return UC_X86_REG_BX;
    case X86_REG_CX: return UC_X86_REG_CX;
    case X86_REG_DX: return UC_X86_REG_DX;
    case X86_REG_SI: return UC_X86_REG_SI;
    case X86_REG_DI: return UC_X86_REG_DI;
    case X86_REG_BP: return UC_X86_REG_BP;
    case X86_REG_SP: return UC_X86_REG_SP;
    case X86_REG_CS: return UC_X86_REG_CS;
    case X86_REG_DS: return UC_X86_REG_DS;
    case X86_REG_ES: return UC_X86_REG_ES;
    case X86_REG_FS: return UC_X86_REG_FS;
    case X86_REG_GS: return UC_X86_REG_GS;
    case X86_REG_SS: return UC_X86_REG_SS;
    default: return -1;
  }
}

sim::Segment segmentOf(x86_reg r) {
  switch (r) {
    case X86_REG_CS: return sim::Segment::Cs;
    case X86_REG_SS: return sim::Segment::Ss;
    case X86_REG_ES: return sim::Segment::Es;
    case X86_REG_FS: return sim::Segment::Fs;
    case X86_REG_GS: return sim::Segment::Gs;
    default: return sim::Segment::Ds;
  }
}
}  // namespace

// Unicorn keeps no segment limits, and its memory hooks upset far returns in
// 16-bit code; so an operand that can leave 64 KB is checked here, before the
// instruction runs, from its address registers: against the limit of its
// segment in the processor model (FS as the program loaded it).
void Emulator::checkOperands(const Insn& insn) {
  for (uint8_t i = 0; i < insn.memCount; ++i) {
    const MemOperand& m = insn.mem[i];
    uint32_t ea = uint32_t(m.disp);
    if (m.base != X86_REG_INVALID) ea += s_.reg(ucRegister(m.base));
    if (m.index != X86_REG_INVALID) ea += s_.reg(ucRegister(m.index)) * uint32_t(m.scale);
    if (!m.addr32) ea &= 0xFFFF;
    x86_reg seg = m.segment;
    if (seg == X86_REG_INVALID)
      seg = m.base == X86_REG_EBP || m.base == X86_REG_ESP || m.base == X86_REG_BP || m.base == X86_REG_SP
                ? X86_REG_SS : X86_REG_DS;
    if (auto fault = s_.board.cpu().checkOffset(segmentOf(seg), ea, m.size)) {
      s_.fail("general protection fault: " + fault->text);
      return;
    }
  }
}


}  // namespace pcsim
