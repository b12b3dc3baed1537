// One simulated PC ready to run a program: the board from its file, the
// program's bytes from the drive, the CPU core with the BIOS and DOS
// services, and the program loaded as DOS loads it. pcsim and the
// benchmark's runner both start their runs here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/pcsim/bios.h"
#include "sim/pcsim/dos.h"
#include "sim/pcsim/emulator.h"
#include "sim/pcsim/session.h"

namespace pcsim {

const int HarnessError = 2;  // exit status of a run the harness could not carry through
const int Restarted = 100;   // exit status after the program's warm restart

// The input among inputs, or among every file read so far (the board file
// and the files it names), that output names too (links followed); "" when
// none is.
std::string sameAsInput(const std::string& output, const std::vector<std::string>& inputs);

class Machine {
 public:
  // False with error set when the board file, the program or the core fails.
  bool build(const Options& options, std::string& error);

  // Serves the program's software interrupts until it ends. int21, when
  // given, is called in place of the DOS service for INT 21h (it may call
  // dos().int21() itself).
  void run(const std::function<void(bool again)>& int21 = {});

  // The run did not end by the program's exit or restart (session().error says why).
  bool failed() const;
  // The program's exit code, Restarted after a warm restart, or HarnessError.
  int exitStatus() const;

  Session& session() { return *session_; }
  const std::string& programFile() const { return programFile_; }  // the host file the program came from
  const std::string& nvramFile() const { return nvramFile_; }      // "" when the variables are not kept
  Dos& dos() { return *dos_; }
  uint16_t psp() const { return dos_->psp(); }

 private:
  std::unique_ptr<sim::Board> board_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Emulator> emulator_;
  std::unique_ptr<Bios> bios_;
  std::unique_ptr<Dos> dos_;
  StartState start_{};
  std::string programFile_, nvramFile_;
};

}  // namespace pcsim
