// Critical errors (INT 24h) and Ctrl-Break (INT 23h) as MS-DOS meets them.
//
// A disk or device that fails in a DOS call is a critical error. With DOS's
// own handler in the vector table (the command interpreter's), DOS asks
// "Abort, Retry, Ignore, Fail?" on the screen and takes the next key: Abort
// ends the program (exit code 0), Retry tries again, Ignore carries on as if
// the transfer had worked (a read leaves the buffer as it was), Fail makes
// the call fail with error 53h. When the program has put a handler of its
// own there (AH=25h), DOS calls it as MS-DOS does: AH the error's flags, AL
// the drive, DI the error code, BP:SI a device header, and on the stack the
// return into DOS, then the caller's AX BX CX DX SI DI BP DS ES and the
// frame of its INT 21h; the handler's AL is the answer (0 Ignore, 1 Retry,
// 2 Abort, 3 Fail), and DOS goes on with the caller's registers.
//
// Ctrl-Break (^C among the typed keys) is seen at the start of the
// program's next DOS call, as with BREAK=ON: DOS writes "^C" and calls INT
// 23h with the caller's registers. DOS's own handler ends the program
// (exit code 0). A handler of the program's that returns with IRET, or
// with RETF and the carry clear, has the call run again; one that returns
// with RETF and the carry set ends the program as DOS's does.
//
// The program's handlers return to places in the BIOS segment where the
// emulator stops (handlerReturned), and the DOS call then runs again with
// the handler's answer, as DOS goes on inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/pcsim/bios.h"
#include "sim/pcsim/session.h"

namespace pcsim {

const uint16_t ErrFailOnInt24 = 0x53;

struct CriticalError {
  std::string text;  // DOS's line before its question: "Data error reading drive C"
  uint8_t flags;     // AH: bit 7 not a disk; bits 3-5 Fail, Retry, Ignore allowed; bits 1-2 area; bit 0 write
  uint8_t drive;     // AL: 0 for A:
  uint8_t code;      // DI: 04h data error, 0Ah write fault, 0Bh read fault
};

enum class CriticalAnswer : uint8_t { Ignore, Retry, Abort, Fail, Waits };

class DosCritical {
 public:
  DosCritical(Session& session, Bios& bios);
  // DOS's own handlers of INT 23h and 24h into the vector table.
  void installVectors();
  // The answer to a critical error of the DOS call in progress. Waits: the
  // program's handler or a key is wanted first, and the call runs again
  // afterwards (the caller leaves the registers alone); Abort has ended the
  // program.
  CriticalAnswer raise(const CriticalError& error);
  // At the start of a DOS call: true when Ctrl-Break was typed, which is
  // then dealt with (the call itself does not run now).
  bool breakAtCall();
  // The emulator stopped at linear: true when it is where a handler of the
  // program's returns into DOS, which then goes on.
  bool handlerReturned(uint32_t linear);
  // Whether the vector holds the program's handler rather than DOS's own.
  bool programHandles(uint8_t vector) const;

 private:
  struct Caller {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, ss, sp, cs, ip, flags;
  };
  Caller caller() const;
  void restore(const Caller& c);
  void push16(uint16_t value);
  // Enters the program's handler of vector as an INT from DOS does, with
  // the return into DOS at returnOffset of the BIOS segment.
  void enterHandler(uint8_t vector, uint16_t returnOffset);
  // Runs the interrupted INT 21h of the caller again.
  void runCallAgain(const Caller& c);
  CriticalAnswer prompt(const CriticalError& error);

  Session& s_;
  Bios& bios_;
  std::optional<CriticalAnswer> decided_;  // the program's handler's answer, for the call run again
  Caller saved_{};        // the caller at its INT 21h
  uint16_t handlerSp_ = 0;  // SP when the handler has returned with IRET
  bool prompted_ = false;   // DOS's question stands and waits for its answer
};

}  // namespace pcsim
