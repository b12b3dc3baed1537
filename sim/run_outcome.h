// The one line pcsim and pennaro-host end a run with: how the run ended,
// what the board's update facility did at the restart, and the firmware
// before and after.
#pragma once

#include <optional>
#include <string>

#include "sim/board.h"

namespace sim {

struct RunEnd {
  enum Kind { Exit, Restart, HarnessError } kind;
  int exitCode = 0;  // for Exit
  // The board's nvram store could not be saved (the board's saveError()):
  // nothing the run changed in it is kept, an update included.
  std::string storeError;
};

struct Outcome {
  std::string text;  // "exit code 1; no update; firmware DEMO-BOARD P2.05 (2016/03/09)"
  bool good;         // exit code 0, or the update applied
  bool bad;          // a harness error, an update refused, or an exit code other than 0
};

Outcome runOutcome(const RunEnd& end, const std::optional<UpdateResult>& update,
                   const std::optional<FirmwareRecord>& before, const std::optional<FirmwareRecord>& after);

// The line as the tool prints it: in green or red (ANSI) when colour is on.
std::string outcomeLine(const char* tool, const Outcome& outcome, bool colour);

}  // namespace sim
