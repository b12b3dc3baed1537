// Interrupts: the services' events, the controller's requests taken as real
// mode takes them, and the INT instructions handed to the services.
#include "sim/pcsim/emulator.h"

namespace pcsim {

namespace {
const char* exceptionName(uint32_t vector) {
  switch (vector) {
    case 0: return "divide error";
    case 1: return "debug exception";
    case 5: return "bound range exceeded";
    case 6: return "invalid opcode";
    case 7: return "no coprocessor";
    case 8: return "double fault";
    case 10: return "invalid TSS";
    case 11: return "segment not present";
    case 12: return "stack fault";
    case 13: return "general protection fault";
    case 14: return "page fault";
    default: return "processor exception";
  }
}
}  // namespace

// A service's event: the processor goes where it says.
bool Emulator::take(const Session::Event& event) {
  if (event.kind == Session::Event::KeyPressed) {  // the INT itself runs again after IRQ1
    resumeAt(currentInsn_);
    runAgainAt(currentInsn_);
    // The service waits with interrupts enabled: whatever the controller
    // presents comes now, the timer before the keyboard.
    if (!s_.board.pic().pending()) {
      s_.fail("the program waits for a key with the keyboard interrupt (IRQ1) held back at the interrupt controller");
      return false;
    }
    deliverInterrupt();
    return true;
  }
  s_.setReg(UC_X86_REG_CS, event.cs);  // into a handler of the program's, or back to its INT 21h
  s_.setReg(UC_X86_REG_IP, event.ip);
  if (event.kind == Session::Event::CallAgain) runAgainAt(currentLinear());
  return true;
}

// The INT at linear runs again: its instruction counts once, and its
// handler hears that it is the same call.
void Emulator::runAgainAt(uint32_t linear) {
  redoAt_ = linear;
  againAt_ = linear;
}

// The processor takes the controller's interrupt as real mode does: FLAGS,
// CS and IP onto the stack, IF and TF cleared, CS:IP from the vector table.
void Emulator::deliverInterrupt() {
  sim::Pic& pic = s_.board.pic();
  std::optional<uint8_t> irq = pic.pending();
  uint8_t vector = pic.acknowledge();
  if (irq == sim::IrqTimer) ++s_.timerInterrupts;
  else if (irq == sim::IrqKeyboard) ++s_.keyboardInterrupts;
  uint32_t flags = s_.reg(UC_X86_REG_EFLAGS);
  uint16_t cs = uint16_t(s_.reg(UC_X86_REG_CS)), ip = uint16_t(s_.reg(UC_X86_REG_IP));
  uint16_t ss = uint16_t(s_.reg(UC_X86_REG_SS)), sp = uint16_t(s_.reg(UC_X86_REG_SP));
  for (uint16_t word : {uint16_t(flags), cs, ip}) {
    sp = uint16_t(sp - 2);
    s_.board.write16(Session::linear(ss, sp), word);
  }
  s_.setReg(UC_X86_REG_SP, sp);
  s_.setReg(UC_X86_REG_EFLAGS, flags & ~(FlagIf | FlagTf));
  s_.setReg(UC_X86_REG_CS, s_.read16(uint32_t(vector) * 4 + 2));
  s_.setReg(UC_X86_REG_IP, s_.read16(uint32_t(vector) * 4));
}

void Emulator::onInterrupt(uc_engine*, uint32_t vector, void* self) {
  Emulator& e = *static_cast<Emulator*>(self);
  Session& s = e.s_;
  if (s.end != End::Running) return;
  // INT n leaves IP behind its two bytes; an exception leaves it at the
  // faulting instruction.
  uint32_t cs = s.reg(UC_X86_REG_CS), ip = s.reg(UC_X86_REG_IP);
  uint32_t at = Session::linear(uint16_t(cs), uint16_t(ip - 2));
  bool software = s.board.memory().read8(at) == 0xCD && s.board.memory().read8(at + 1) == vector;
  if (!software) {
    s.fail(std::string(exceptionName(vector)) + " (exception " + std::to_string(vector) + ")");
    return;
  }
  bool again = at == e.againAt_;
  if (again) e.againAt_ = NoAddress;
  if (e.interrupt_) e.interrupt_(uint8_t(vector), again);
}

}  // namespace pcsim
