// The DOS services (INT 21h, INT 20h) the program uses: console and file
// I/O over the drive folders and the character devices, memory blocks, the
// command interpreter's "pause" through EXEC (it inherits the program's
// standard output, redirected or not), and the end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "sim/pcsim/bios.h"
#include "sim/pcsim/dos_critical.h"
#include "sim/pcsim/dos_devices.h"
#include "sim/pcsim/dos_drives.h"
#include "sim/pcsim/dos_files.h"
#include "sim/pcsim/dos_memory.h"
#include "sim/pcsim/session.h"

namespace pcsim {

const uint16_t FirstMcb = 0x0100;    // DOS and the command interpreter live below
const uint16_t ParentPsp = 0x0080;   // the command interpreter that started the program
const char* const Comspec = "C:\\COMMAND.COM";

class Dos {
 public:
  Dos(Session& session, Bios& bios);
  // again: the INT runs once more for a call that waited (a key, a handler).
  void int21(bool again = false);
  void int20() { s_.exit(0); }
  void int2f();
  DosMemory& memory() { return memory_; }
  const DosDrives& drives() const { return drives_; }
  DosFiles& files() { return files_; }
  DosCritical& critical() { return critical_; }
  void setPsp(uint16_t psp) { psp_ = psp; }
  uint16_t psp() const { return psp_; }  // the running program's

 private:
  void exec();
  std::string path() const;  // DS:DX

  Session& s_;
  Bios& bios_;
  DosMemory memory_;
  DosDrives drives_;
  DosCritical critical_;
  DosDevices devices_;
  DosFiles files_;
  uint16_t psp_ = 0;
  uint16_t childReturn_ = 0;  // AH termination type, AL code
  bool pausePrompted_ = false;  // "pause" wrote its prompt and waits for the key
};

}  // namespace pcsim
