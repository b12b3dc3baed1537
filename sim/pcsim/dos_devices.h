// DOS's character devices on a PC without serial ports or printers (the BIOS
// data area lists none), as MS-DOS behaves there:
//
//   CON     writes go to the screen through the BIOS (teletype at the
//           cursor); reads take a line from the keyboard (the BIOS buffer,
//           then --keys), echoed, ending in CR LF.
//   NUL     swallows every write; a read finds the end at once (0 bytes).
//   CLOCK$  a read gives the 6-byte date and time record (days since
//           1980-01-01, minutes, hours, hundredths, seconds) from the BIOS
//           tick count; a write (setting the clock) is taken and ignored.
//   AUX, COM1..COM4, PRN, LPT1..LPT3
//           no port answers, so a write fails as a critical error
//           (dos_critical.h): DOS asks "Abort, Retry, Ignore, Fail?", or
//           the program's own INT 24h handler answers. Ignore reports the
//           bytes as written, Fail returns error 53h. A read of AUX or COMn
//           fails the same way; a read of a printer gives 0 bytes.
//   a driver's device ([dos] devices)
//           takes every byte written and reads empty.
#pragma once

#include <cstdint>
#include <string>

#include "sim/pcsim/bios.h"
#include "sim/pcsim/dos_critical.h"
#include "sim/pcsim/dos_names.h"
#include "sim/pcsim/session.h"

namespace pcsim {

// Where a write to CON is kept: the program's standard streams stay apart
// in the report; CON opened by name is the screen.
enum class ConRoute : uint8_t { Screen, Stdout, Stderr };

class DosDevices {
 public:
  DosDevices(Session& session, Bios& bios, DosCritical& critical);
  // Each returns true, or false with a DOS error code in error; the run may
  // also end (Abort, or a harness error when a key is wanted and none is
  // left), or the call wait for a key (Session::callWaits(): it runs
  // again and the caller leaves the registers alone).
  bool write(DosDevice device, ConRoute route, const std::string& bytes, uint16_t& done, uint16_t& error);
  bool read(DosDevice device, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);

 private:
  // A critical error of the device (DOS's prompt or the program's handler);
  // true when the answer is Ignore, false with error set on Fail, false
  // with the call waiting or the run ended otherwise.
  bool criticalError(const std::string& what, bool write, uint16_t& error);
  bool readConLine();

  Session& s_;
  Bios& bios_;
  DosCritical& critical_;
  std::string conLine_;  // what a CON read has not yet handed over
  std::string typing_;   // the line being typed, up to its Enter
};

}  // namespace pcsim
