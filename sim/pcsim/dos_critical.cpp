// INT 24h and INT 23h from inside DOS calls.
#include "sim/pcsim/dos_critical.h"

#include <cctype>

namespace pcsim {

namespace {
const uint8_t BreakVector = 0x23, CriticalVector = 0x24;
// Offsets in the BIOS segment: DOS's own handlers (never run: DOS deals with
// them itself; the program's return to BreakReturn and CriticalReturn) and
// a block device's header for BP:SI.
const uint16_t DosBreakHandler = 0xE0, DosCriticalHandler = 0xE4;
const uint16_t BlockDeviceHeader = 0xC0;  // 18 bytes; attribute word at +4 clear: a block device
const uint32_t FlagCarry = 0x0001, FlagTrap = 0x0100, FlagInterrupt = 0x0200;
const uint8_t CtrlC = 0x03;  // the character of Ctrl-C and Ctrl-Break in the key buffer
const uint8_t IntLength = 2;  // INT 21h: CD 21
const uint8_t Iret = 0xCF;
}  // namespace

DosCritical::DosCritical(Session& s, Bios& bios) : s_(s), bios_(bios) {}

void DosCritical::installVectors() {
  for (uint16_t at : {DosBreakHandler, DosCriticalHandler, BreakReturn, CriticalReturn}) s_.write8(BiosCodeBase + at, Iret);
  for (uint32_t i = 0; i < 18; ++i) s_.write8(BiosCodeBase + BlockDeviceHeader + i, 0);
  s_.write16(BreakVector * 4u, DosBreakHandler);
  s_.write16(BreakVector * 4u + 2, BiosSegment);
  s_.write16(CriticalVector * 4u, DosCriticalHandler);
  s_.write16(CriticalVector * 4u + 2, BiosSegment);
}

bool DosCritical::programHandles(uint8_t vector) const {
  uint16_t own = vector == BreakVector ? DosBreakHandler : DosCriticalHandler;
  return !(s_.read16(vector * 4u) == own && s_.read16(vector * 4u + 2) == BiosSegment);
}

DosCritical::Caller DosCritical::caller() const {
  auto r16 = [this](int id) { return uint16_t(s_.reg(id)); };
  return Caller{r16(UC_X86_REG_AX), r16(UC_X86_REG_BX), r16(UC_X86_REG_CX), r16(UC_X86_REG_DX),
                r16(UC_X86_REG_SI), r16(UC_X86_REG_DI), r16(UC_X86_REG_BP), r16(UC_X86_REG_DS),
                r16(UC_X86_REG_ES), r16(UC_X86_REG_SS), r16(UC_X86_REG_SP), r16(UC_X86_REG_CS),
                r16(UC_X86_REG_IP), r16(UC_X86_REG_EFLAGS)};
}

void DosCritical::restore(const Caller& c) {
  const std::pair<int, uint16_t> regs[] = {
      {UC_X86_REG_AX, c.ax}, {UC_X86_REG_BX, c.bx}, {UC_X86_REG_CX, c.cx}, {UC_X86_REG_DX, c.dx},
      {UC_X86_REG_SI, c.si}, {UC_X86_REG_DI, c.di}, {UC_X86_REG_BP, c.bp}, {UC_X86_REG_DS, c.ds},
      {UC_X86_REG_ES, c.es}, {UC_X86_REG_SS, c.ss}, {UC_X86_REG_SP, c.sp}};
  for (const auto& [id, v] : regs) s_.setReg(id, v);
  s_.setReg(UC_X86_REG_EFLAGS, (s_.reg(UC_X86_REG_EFLAGS) & ~0xFFFFu) | c.flags);
}

void DosCritical::push16(uint16_t value) {
  uint16_t sp = uint16_t(s_.reg(UC_X86_REG_SP) - 2);
  s_.setReg(UC_X86_REG_SP, sp);
  s_.write16(Session::linear(uint16_t(s_.reg(UC_X86_REG_SS)), sp), value);
}

void DosCritical::enterHandler(uint8_t vector, uint16_t returnOffset) {
  const uint32_t flags = s_.reg(UC_X86_REG_EFLAGS);
  push16(uint16_t(flags));  // INT from inside DOS: FLAGS, CS, IP
  push16(BiosSegment);
  push16(returnOffset);
  handlerSp_ = uint16_t(s_.reg(UC_X86_REG_SP) + 6);
  s_.setReg(UC_X86_REG_EFLAGS, flags & ~(FlagInterrupt | FlagTrap));
  s_.post(Session::Event{Session::Event::Jump, s_.read16(vector * 4u + 2), s_.read16(vector * 4u)});
}

void DosCritical::runCallAgain(const Caller& c) {
  restore(c);
  s_.post(Session::Event{Session::Event::CallAgain, c.cs, uint16_t(c.ip - IntLength)});
}

CriticalAnswer DosCritical::raise(const CriticalError& e) {
  if (decided_) {  // the call runs again after the program's handler answered
    CriticalAnswer a = *decided_;
    decided_.reset();
    return a;
  }
  if (!programHandles(CriticalVector)) return prompt(e);
  saved_ = caller();
  // The stack as MS-DOS leaves it for the handler: the caller's INT 21h
  // frame, its registers, then the INT 24h frame into DOS.
  for (uint16_t v : {saved_.flags, saved_.cs, saved_.ip, saved_.es, saved_.ds, saved_.bp, saved_.di, saved_.si,
                     saved_.dx, saved_.cx, saved_.bx, saved_.ax})
    push16(v);
  s_.setReg(UC_X86_REG_AX, uint32_t(e.flags) << 8 | e.drive);
  s_.setReg(UC_X86_REG_DI, e.code);
  s_.setReg(UC_X86_REG_BP, BiosSegment);
  s_.setReg(UC_X86_REG_SI, BlockDeviceHeader);
  enterHandler(CriticalVector, CriticalReturn);
  return CriticalAnswer::Waits;
}

// COMMAND.COM's own handler asks the user.
CriticalAnswer DosCritical::prompt(const CriticalError& e) {
  for (;;) {
    if (!prompted_) bios_.teletypeText("\r\n" + e.text + "\r\nAbort, Retry, Ignore, Fail?");
    prompted_ = true;
    std::optional<uint16_t> key = s_.key(true, "the critical-error prompt (" + e.text + ")");
    if (!key) return CriticalAnswer::Waits;  // the call runs again once the key is there, or the run ended
    prompted_ = false;
    char answer = char(std::toupper(uint8_t(*key)));
    bios_.teletypeText(std::string(1, char(uint8_t(*key))) + "\r\n");
    switch (answer) {
      case 'A':  // the program ends: termination type 2 (critical error), code 0
        s_.exit(0);
        return CriticalAnswer::Abort;
      case 'I':
        return CriticalAnswer::Ignore;
      case 'F':
        return CriticalAnswer::Fail;
      default:  // Retry (the fault stays) or a key DOS does not take: asked again
        continue;
    }
  }
}

bool DosCritical::breakAtCall() {
  if (std::optional<uint16_t> k = s_.board.peekKey()) {
    if (uint8_t(*k) != CtrlC) return false;  // DOS looks at the first key only
    s_.board.popKey();
  } else if (s_.typedKeyReady() && uint8_t(s_.typedKeys.front()) == CtrlC) {
    s_.typedKeys.pop_front();
  } else {
    return false;
  }
  bios_.teletypeText("^C\r\n");
  if (!programHandles(BreakVector)) {
    s_.exit(0);  // DOS's own handler ends the program
    return true;
  }
  saved_ = caller();
  push16(saved_.flags);  // the caller's INT 21h frame stays under the handler's
  push16(saved_.cs);
  push16(saved_.ip);
  enterHandler(BreakVector, BreakReturn);
  return true;
}

bool DosCritical::handlerReturned(uint32_t linear) {
  if (linear == BiosCodeBase + CriticalReturn) {
    uint8_t action = uint8_t(s_.reg(UC_X86_REG_AX));
    switch (action) {
      case 0: decided_ = CriticalAnswer::Ignore; break;
      case 1: decided_.reset(); break;  // Retry: the call meets the fault again
      case 2: s_.exit(0); return true;  // Abort
      default: decided_ = CriticalAnswer::Fail; break;
    }
    runCallAgain(saved_);
    return true;
  }
  if (linear == BiosCodeBase + BreakReturn) {
    uint16_t sp = uint16_t(s_.reg(UC_X86_REG_SP));
    // RETF leaves the flags word: MS-DOS drops it and ends the program when
    // the carry is set. IRET (or RETF 2) comes back with SP as it was.
    if (sp == uint16_t(handlerSp_ - 2) && (s_.reg(UC_X86_REG_EFLAGS) & FlagCarry)) {
      s_.exit(0);
      return true;
    }
    Caller c = caller();  // the registers as the handler left them
    c.ss = saved_.ss;
    c.sp = saved_.sp;
    c.flags = saved_.flags;
    c.cs = saved_.cs;
    c.ip = saved_.ip;
    runCallAgain(c);
    return true;
  }
  return false;
}

}  // namespace pcsim
