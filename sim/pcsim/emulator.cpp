// Unicorn set-up, the run, and the hooks through which the board answers
// the CPU (what goes to the processor model: emulator_cpu.cpp; the memory
// map: emulator_memory.cpp; interrupts: emulator_interrupts.cpp).
#include "sim/pcsim/emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pcsim {

namespace {
const uint32_t ResetVector = 0xFFFF0;  // FFFFh:0000h
const uint16_t FninitControlWord = 0x037F;
const uint8_t IntOpcode = 0xCD;          // INT n: two bytes
const uint64_t ProgressEvery = (1u << 20) - 1;  // mask: the progress line every 2^20 instructions
const uint8_t HltOpcode = 0xF4;

std::string hex(uint64_t v, int digits) {
  char s[24];
  std::snprintf(s, sizeof s, "%0*llX", digits, static_cast<unsigned long long>(v));
  return s;
}
}  // namespace

Emulator::Emulator(Session& s) : s_(s) {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) return;
  s_.uc = uc_;
  s_.locate = [this] { return where(); };
  mapMemory();
  // A PC would reset the processor: the program loses its run.
  s_.board.onProcessorReset([this] { s_.fail("processor reset through port 92h (bit 0 written as 1)"); });
  uc_hook h;
  uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onIn), this, 1, 0, UC_X86_INS_IN);
  uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onOut), this, 1, 0, UC_X86_INS_OUT);
  uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onCpuid), this, 1, 0, UC_X86_INS_CPUID);
  uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onWriteProtected), this, 1, 0);
  // The core stops before it executes the reset entry: the warm restart.
  // So does it where a handler of the program's returns into DOS.
  uint64_t exits[] = {ResetVector, BiosCodeBase + BreakReturn, BiosCodeBase + CriticalReturn};
  uc_ctl_exits_enable(uc_);
  uc_ctl_set_exits(uc_, exits, 3);
  ok_ = true;
}

Emulator::~Emulator() {
  s_.board.onProcessorReset({});
  if (uc_) uc_close(uc_);
  s_.uc = nullptr;
  s_.locate = nullptr;
}

void Emulator::run(const StartState& st) {
  struct {
    int id;
    uint32_t value;
  } regs[] = {{UC_X86_REG_CS, st.cs}, {UC_X86_REG_SS, st.ss}, {UC_X86_REG_DS, st.ds}, {UC_X86_REG_ES, st.es},
              {UC_X86_REG_FS, 0},     {UC_X86_REG_GS, 0},     {UC_X86_REG_EAX, st.ax}, {UC_X86_REG_EBX, st.bx},
              {UC_X86_REG_ECX, st.cx}, {UC_X86_REG_EDX, st.dx}, {UC_X86_REG_ESI, st.si}, {UC_X86_REG_EDI, st.di},
              {UC_X86_REG_EBP, st.bp}, {UC_X86_REG_ESP, st.sp}, {UC_X86_REG_EFLAGS, 0x0202}};
  for (const auto& r : regs) s_.setReg(r.id, r.value);
  s_.setReg(UC_X86_REG_EIP, st.ip);
  // The coprocessor as the BIOS's start-up leaves it (FNINIT): 64-bit
  // precision, rounding to nearest, exceptions masked. The core's own reset
  // value, 0, would round every x87 result to 24 bits.
  s_.setReg(UC_X86_REG_FPCW, FninitControlWord);
  uint64_t begin = Session::linear(st.cs, st.ip);
  s_.board.pit().start(s_.instructions);
  while (s_.end == End::Running) {
    uc_err e = uc_emu_start(uc_, begin, Top, 0, 0);
    if (s_.end != End::Running) break;
    if (e == UC_ERR_OK && s_.dosReturn && s_.dosReturn(currentLinear()) && s_.end != End::Running) break;
    if (std::optional<Session::Event> event = s_.takeEvent()) {  // a service stopped the core for it
      if (!take(*event)) break;
      begin = currentLinear();
      continue;
    }
    if (a20Changed_) {  // the line moved: the instruction not yet executed sees the new view
      a20Changed_ = false;
      mapUpperMemory();
      resumeAt(currentInsn_);
      begin = currentLinear();
      continue;
    }
    if (interruptDue_) {
      interruptDue_ = false;
      resumeAt(currentInsn_);  // the instruction not yet executed
      deliverInterrupt();
      begin = currentLinear();
      continue;
    }
    if (e == UC_ERR_OK && currentLinear() == ResetVector) {
      if (s_.beforeRestart) s_.beforeRestart();
      s_.board.warmRestart(s_.options.drives.at(s_.options.bootDrive));  // the firmware reads from the boot drive
      s_.restart();
      break;
    }
    if (e != UC_ERR_OK) {
      s_.fail(std::string(uc_strerror(e)));
      break;
    }
    // The core stopped by itself behind a HLT. With interrupts enabled and
    // the timer running, the next tick wakes the processor.
    uint32_t at = currentLinear();
    bool halted = at > 0 && s_.board.memory().read8(at - 1) == HltOpcode;
    sim::Pit& pit = s_.board.pit();
    if (halted && (s_.reg(UC_X86_REG_EFLAGS) & FlagIf) && pit.running() && !s_.board.pic().masked(sim::IrqTimer)) {
      pit.skipToZero(s_.instructions);
      if (s_.board.pic().pending()) {
        deliverInterrupt();
        begin = currentLinear();
        continue;
      }
    }
    s_.fail("the processor halted");
  }
}

// IP for a linear address in CS. The core, stopped from a hook, may leave
// IP as the linear address of the place it stopped at.
void Emulator::resumeAt(uint32_t linear) {
  s_.setReg(UC_X86_REG_IP, (linear - (s_.reg(UC_X86_REG_CS) & 0xFFFF) * 16) & 0xFFFF);
}

uint32_t Emulator::currentLinear() const {
  return Session::linear(uint16_t(s_.reg(UC_X86_REG_CS)), uint16_t(s_.reg(UC_X86_REG_IP)));
}

std::string Emulator::where() {
  uint32_t cs = s_.reg(UC_X86_REG_CS), ip = s_.reg(UC_X86_REG_IP);
  uint32_t lin = currentInsn_ ? currentInsn_ : Session::linear(uint16_t(cs), uint16_t(ip));
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = s_.board.memory().read8(lin + i);
  Insn in = decoder_.decode(bytes, lin - cs * 16);  // branch targets as offsets in CS
  return hex(cs, 4) + ":" + hex(lin - cs * 16, 4) + " (" + hex(lin, 5) + "h): " + in.text;
}

const Insn& Emulator::decodeAt(uint32_t linear) {
  if (const Insn* known = decoder_.cached(linear)) return *known;
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = s_.board.memory().read8(linear + i);
  return decoder_.at(linear, bytes);
}

void Emulator::onCode(uc_engine*, uint64_t address, uint32_t, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  Session& s = e.s_;
  if (s.end != End::Running) return;
  for (const RomWrite& w : e.romWrites_)  // ROM ignores writes: undo what got through
    s.board.memory().place(w.address, w.old.data(), w.old.size());
  e.romWrites_.clear();
  if (e.msrFixup_) e.finishMsr();
  if (e.fsLoadPending_) {
    e.updateFsCache();
    e.fsLoadPending_ = false;
  }
  e.currentInsn_ = uint32_t(address);
  if (s.board.a20() != e.upperA20_) {
    e.a20Changed_ = true;
    uc_emu_stop(e.uc_);
    return;
  }
  bool bios = address >= BiosCodeBase && address < BiosCodeEnd;
  if (!bios) s.board.pit().clock(s.instructions);  // the timer counts the program's own instructions
  bool shadow = e.shadow_;  // the instruction after STI, MOV SS or POP SS runs first
  e.shadow_ = false;
  if (!shadow && s.board.pic().pending() && (s.reg(UC_X86_REG_EFLAGS) & FlagIf)) {
    // On a PC the interrupt would now go through the real-mode vector
    // table as if it were an interrupt descriptor table.
    if (s.reg(UC_X86_REG_CR0) & Cr0Pe) return s.fail("hardware interrupt in protected mode");
    e.interruptDue_ = true;
    uc_emu_stop(e.uc_);
    return;
  }
  s.trail[s.trailNext++ % Session::Trail] = Session::Step{uint16_t(s.reg(UC_X86_REG_CS)), uint32_t(address)};
  if (bios) {
    ++s.biosInstructions;
  } else if (e.redoAt_ == address) {
    e.redoAt_ = NoAddress;  // a service's INT run again after a key press counts once
  } else {
    if (s.instructions >= s.options.maxInstructions) {
      s.fail("the instruction limit of " + std::to_string(s.options.maxInstructions) + " was reached");
      return;
    }
    ++s.instructions;
    if ((s.instructions & ProgressEvery) == 0 && s.progress) s.progress();
  }
  const Insn& insn = e.decodeAt(uint32_t(address));
  if (!insn.valid) return s.fail("undecodable instruction");
  if (!insn.on386) return s.fail("an instruction that a 386 lacks");
  if (insn.memCount) e.checkOperands(insn);
  if (s.end != End::Running) return;
  e.fsLoadPending_ = insn.loadsFs;
  e.shadow_ = insn.holdsInterrupts;
  if (insn.rdmsr || insn.wrmsr) e.serveMsr(insn);
}

uint32_t Emulator::onIn(uc_engine*, uint32_t port, int size, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  return e.s_.board.in(uint16_t(port), unsigned(size));
}

void Emulator::onOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  Session& s = e.s_;
  sim::SmiRegisters r;
  r.eax = s.reg(UC_X86_REG_EAX);
  r.ebx = s.reg(UC_X86_REG_EBX);
  r.ecx = s.reg(UC_X86_REG_ECX);
  r.edx = s.reg(UC_X86_REG_EDX);
  r.esi = s.reg(UC_X86_REG_ESI);
  r.edi = s.reg(UC_X86_REG_EDI);
  s.board.out(uint16_t(port), unsigned(size), value, &r);
}

}  // namespace pcsim
