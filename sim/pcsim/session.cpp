// Registers, conventional memory and output routes of a pcsim run.
#include "sim/pcsim/session.h"

#include "sim/pcsim/bios.h"

#include <cstdio>

namespace pcsim {

std::string hex2(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

namespace {
const uint32_t FlagCarry = 0x0001;  // EFLAGS.CF
const uint32_t FlagZero = 0x0040;   // EFLAGS.ZF
const uint32_t Below1M = 0x100000;

// ANSI colour for a text attribute's foreground (CGA order to ANSI order).
const char* ansiColour(uint8_t attribute) {
  static const char* const Colours[16] = {"30",   "34",   "32",   "36",   "31",   "35",   "33",   "37",
                                           "90",   "94",   "92",   "96",   "91",   "95",   "93",   "97"};
  return Colours[attribute & 0x0F];
}
}  // namespace

Session::Session(sim::Board& b, const Options& o) : board(b), options(o), firmwareBefore(b.firmwareRecord()) {
  conventional_ = b.memory().chunks().front().bytes.data();  // the board's first chunk: 0..9FFFFh
}

void Session::fail(const std::string& reason) {
  if (end != End::Running) return;
  end = End::HarnessError;
  error = locate ? reason + " at " + locate() : reason;
  if (uc) uc_emu_stop(uc);
}

void Session::exit(int code) {
  if (end != End::Running) return;
  end = End::Exit;
  exitCode = code;
  if (uc) uc_emu_stop(uc);
}

void Session::restart() {
  if (end != End::Running) return;
  end = End::Restart;
  if (uc) uc_emu_stop(uc);
}

std::optional<uint16_t> Session::key(bool remove, const std::string& waiter) {
  auto fromBuffer = [this, remove] { return remove ? board.popKey() : board.peekKey(); };
  if (auto k = fromBuffer()) return k;
  sim::KeyboardController& kbc = board.kbc();
  if (!kbc.keyWaiting()) {
    if (!typedKeyReady() && !waiter.empty() && terminalKey && typedKeys.empty()) {
      if (std::optional<char> typed = terminalKey()) typedKeys = keyCodes(std::string(1, *typed));
    }
    if (!typedKeyReady()) {
      if (!waiter.empty())
        fail(waiter + " waits for a key and --keys has none left (give the keys typed with --keys, such as "
                      "--keys \" \", or run pcsim at a terminal without --keys)");
      return std::nullopt;
    }
    uint16_t next = typedKeys.front();
    typedKeys.pop_front();
    if (!kbc.present()) {
      board.pushKey(next);
      return fromBuffer();
    }
    kbc.press(next);  // the controller's IRQ1 goes up
  }
  post(Event{Event::KeyPressed});
  return std::nullopt;
}

void Session::post(const Event& event) {
  event_ = event;
  if (uc) uc_emu_stop(uc);
}

uint32_t Session::reg(int id) const {
  uint32_t v = 0;
  uc_reg_read(uc, id, &v);
  return v;
}

void Session::setReg(int id, uint32_t value) { uc_reg_write(uc, id, &value); }

void Session::setCarry(bool on) {
  uint32_t f = reg(UC_X86_REG_EFLAGS);
  setReg(UC_X86_REG_EFLAGS, on ? f | FlagCarry : f & ~FlagCarry);
}

void Session::setZero(bool on) {
  uint32_t f = reg(UC_X86_REG_EFLAGS);
  setReg(UC_X86_REG_EFLAGS, on ? f | FlagZero : f & ~FlagZero);
}

void Session::dosError(uint16_t code) {
  setReg(UC_X86_REG_AX, code);
  setCarry(true);
}

uint8_t Session::read8(uint32_t a) const { return a < sim::ConventionalSize ? conventional_[a] : board.memory().read8(a % Below1M); }
uint16_t Session::read16(uint32_t a) const { return uint16_t(read8(a) | read8(a + 1) << 8); }

void Session::write8(uint32_t a, uint8_t v) {
  if (a < sim::ConventionalSize) conventional_[a] = v;
}

void Session::write16(uint32_t a, uint16_t v) {
  write8(a, uint8_t(v));
  write8(a + 1, uint8_t(v >> 8));
}

std::string Session::readAsciiz(uint32_t a, size_t max) const {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    char c = char(read8(uint32_t(a + i)));
    if (!c) break;
    s += c;
  }
  return s;
}

void Session::writeConsole(char c, uint8_t attribute) {
  console += c;
  if (!echo || c == '\r') return;  // the host terminal ends lines with the line feed alone
  clearProgress();
  if (colour && c != '\n') std::fprintf(stdout, "\033[%sm%c\033[0m", ansiColour(attribute), c);
  else std::fputc(c, stdout);
  std::fflush(stdout);
  atLineStart_ = c == '\n';
}

void Session::consoleNewRow() {
  if (echo && !atLineStart_) {
    clearProgress();
    std::fputc('\n', stdout);
    atLineStart_ = true;
  }
}

void Session::writeStdout(const std::string& bytes) {
  stdoutText += bytes;
  if (!echo || bytes.empty()) return;
  clearProgress();
  for (char c : bytes)
    if (c != '\r') std::fputc(c, stdout);
  std::fflush(stdout);
  atLineStart_ = bytes.back() == '\n';
}

void Session::writeStderr(const std::string& bytes) {
  stderrText += bytes;
  if (echo) {
    clearProgress();
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }
}

// Without escape sequences: a carriage return, the text, and blanks over
// what a longer line before it left.
void Session::showProgress(const std::string& text) {
  if (!atLineStart_) return;  // the program's unfinished line stays as it is
  std::string line = text;
  if (line.size() < progressWidth_) line.append(progressWidth_ - line.size(), ' ');
  std::fprintf(stderr, "\r%s\r", line.c_str());
  std::fflush(stderr);
  progressWidth_ = line.size();
}

void Session::clearProgress() {
  if (!progressWidth_) return;
  std::fprintf(stderr, "\r%s\r", std::string(progressWidth_, ' ').c_str());
  std::fflush(stderr);
  progressWidth_ = 0;
}

}  // namespace pcsim
