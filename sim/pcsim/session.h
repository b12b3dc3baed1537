// One pcsim run: the board, the options, what the program wrote, the
// counters, how the run ended, and plain access to the CPU's registers and
// to conventional memory for the DOS and BIOS services.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unicorn/unicorn.h>

#include "sim/board.h"

namespace pcsim {

struct Options {
  std::string boardFile;
  std::map<char, std::string> drives;  // host folder of each drive letter
  char currentDrive = 'C';
  char bootDrive = 'C';     // the drive the machine started from: the firmware reads the request's path there
  std::string stdoutFile;   // DOS path standard output goes to, as the command interpreter's ">" does
  std::string keys;         // keys typed, in order
  std::string reportFile;
  std::string nvramFile;    // overrides the board's [nvram] file
  std::string smiHandler;   // overrides the board's [smi] handler: "ignore", "status=0x8E", ...
  uint64_t maxInstructions = 2000000000;  // then the run is a harness error
  uint64_t keysAfterRead = 0;  // the typed keys come once the program has read this many bytes from files
  std::string program;      // C:\PATH\PROG.EXE
  std::vector<std::string> args;
};

enum class End { Running, Exit, Restart, HarnessError };

// A byte as two upper-case hex digits, as the harness names registers.
std::string hex2(unsigned value);

class Session {
 public:
  Session(sim::Board& board, const Options& options);

  sim::Board& board;
  Options options;
  uc_engine* uc = nullptr;
  // The board's firmware record as the run found it; the board's own is
  // the one after the run (a restart may have flashed another).
  std::optional<sim::FirmwareRecord> firmwareBefore;

  // What the program wrote, each route as written.
  std::string console;      // INT 10h characters; CR LF for a move to the start of a new row
  std::string stdoutText;   // handle 1 and AH=09h
  std::string stderrText;   // handle 2
  bool echo = true;         // show both on pcsim's own output as they come
  bool colour = false;      // ... with the console's attributes as ANSI colours

  std::deque<uint16_t> typedKeys;  // from --keys, after the BIOS buffer
  // Without --keys at a terminal: the next key typed there, for a wait
  // with no typed key left (nullopt when none comes).
  std::function<std::optional<char>()> terminalKey;
  // Called every 2^20 of the program's instructions, for a progress line.
  std::function<void()> progress;

  uint64_t instructions = 0;      // the program's own
  uint64_t biosInstructions = 0;  // in the BIOS's interrupt handlers
  uint64_t timerInterrupts = 0;   // IRQ0 taken by the processor
  uint64_t keyboardInterrupts = 0;  // IRQ1 taken
  uint64_t dosCalls = 0;
  uint64_t dosReadBytes = 0;
  uint64_t dosWriteBytes = 0;  // to files, not devices
  uint64_t diskTransfers = 0;  // BIOS disk calls a DOS kernel makes for those reads and writes (disk_transfers.h)
  // Whether the program's own INT 23h or INT 24h handler was in place when
  // it started the command interpreter's "pause" (null: no pause).
  std::optional<bool> programHandlersAtPause;
  uint64_t romWrites = 0;

  // The last instructions executed, for the report of a harness error.
  static constexpr size_t Trail = 16;
  struct Step {
    uint16_t cs;
    uint32_t linear;
  };
  Step trail[Trail] = {};
  size_t trailNext = 0;

  End end = End::Running;
  int exitCode = 0;
  std::string error;  // harness error, one line

  // The next key from the BIOS buffer for a BIOS or DOS service (remove:
  // taken, else only looked at). With the buffer empty the next typed key
  // goes down: the keyboard controller raises IRQ1 and the service posts
  // KeyPressed (its INT runs again once the BIOS's keyboard handler has
  // stored the key); the service then gets nullopt and returns at once.
  // Without a controller the BIOS reads its keyboard itself and the key
  // comes at once. With no typed key left: nullopt, and for a service that
  // waits the run ends with waiter named; one that only looks carries on
  // without a key.
  std::optional<uint16_t> key(bool remove, const std::string& waiter);

  // What a service hands the processor: posted while the service runs, it
  // stops the core, and the emulator takes it up before the next
  // instruction. The INT a service runs again reaches its handler once more
  // as a second run of the same call (Emulator::InterruptHandler's again).
  struct Event {
    enum Kind {
      KeyPressed,  // a wait pressed a key: the INT runs again after the keyboard interrupt
      Jump,        // into a handler of the program's at cs:ip
      CallAgain,   // back to the INT 21h at cs:ip, which runs again
    } kind;
    uint16_t cs = 0, ip = 0;
  };
  void post(const Event& event);
  std::optional<Event> takeEvent() {
    std::optional<Event> e = event_;
    event_.reset();
    return e;
  }
  // The service call in progress posted an event: it waits (for a key or a
  // handler of the program's) and leaves the registers alone.
  bool callWaits() const { return event_.has_value(); }
  // The next typed key may be taken: --keys-after-read lets the keys come
  // only once the program's reads have delivered that many bytes.
  bool typedKeyReady() const { return !typedKeys.empty() && dosReadBytes >= options.keysAfterRead; }
  // The emulator stopped at linear, where a handler of the program's
  // returns into DOS: DOS goes on (true) or it is no such place (false).
  std::function<bool(uint32_t linear)> dosReturn;

  // Runs when the program jumps to the reset entry, before the firmware
  // starts again: a disk cache loses what it did not write back.
  std::function<void()> beforeRestart;
  // Where the processor is, as "CS:IP (linear): instruction"; set by the emulator.
  std::function<std::string()> locate;
  // Ends the run as a harness error (the first reason wins); the place is added.
  void fail(const std::string& reason);
  void exit(int code);
  void restart();

  // Registers.
  uint32_t reg(int id) const;
  void setReg(int id, uint32_t value);
  void setCarry(bool on);
  void setZero(bool on);
  // DOS error: CF set, AX = code.
  void dosError(uint16_t code);
  void dosOk() { setCarry(false); }

  // Conventional memory (below 1 MB), by segment and offset or linear.
  static uint32_t linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
  uint8_t read8(uint32_t a) const;
  uint16_t read16(uint32_t a) const;
  void write8(uint32_t a, uint8_t v);
  void write16(uint32_t a, uint16_t v);
  std::string readAsciiz(uint32_t a, size_t max = 128) const;

  // Output routes.
  void writeConsole(char c, uint8_t attribute);
  void writeStdout(const std::string& bytes);
  void writeStderr(const std::string& bytes);
  void consoleNewRow();  // the cursor went to another row: a new line on pcsim's output
  // A progress line on stderr (a terminal), shown only where pcsim's own
  // output stands at the start of a line, and taken away again before
  // anything else is written there.
  void showProgress(const std::string& text);
  void clearProgress();
  // Text the console's record takes without showing it again (a line end
  // that a cursor move stands for: consoleNewRow() shows that one).
  void recordConsole(const std::string& text) { console += text; }

 private:
  uint8_t* conventional_;
  std::optional<Event> event_;
  bool atLineStart_ = true;  // pcsim's own output
  size_t progressWidth_ = 0;  // of the progress line on show, 0 for none
};

}  // namespace pcsim
