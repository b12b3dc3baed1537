// The firmware information record that the program finds on a board that a
// pcsim board file describes. The board file is read and checked by the
// board-file library, as pcsim reads it (a board pcsim refuses is refused
// here with the same line); the ROM area E0000h-FFFFFh is then laid out as
// the board model lays it out (erased flash, the record built from
// [firmware], the ACPI root pointer and tables that fall in it, the
// [[memory]] regions last) and searched as the program searches it (every
// "$CN1368$" in ascending order, the first whose 64 bytes sum to 0). A
// record that an earlier pcsim run flashed into the board's nvram file is
// not seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board_outcome.h"
#include "firmware/bios_info_record.h"
#include "sim/board_spec.h"

namespace pack {

struct BoardRecord {
  std::optional<BiosInfoRecord> record;  // none: the board carries no valid record
  uint32_t address = 0;
  BoardForecast forecast;                // what the board does with the request
};

// path is a board file, or a folder that BOARDCAP.EXE captured. False with
// one line naming the file and the problem.
bool readBoardRecord(const std::string& path, BoardRecord& board, std::string& error);
// The record on a board that the board-file library read, and the forecast.
BoardRecord boardRecordOf(const sim::BoardSpec& boardSpec);

}  // namespace pack
