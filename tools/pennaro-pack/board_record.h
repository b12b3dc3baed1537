// The firmware information record that the program finds on a board that a
// pcsim board file describes: the record built from [firmware]'s fields at
// its address, with the [[memory]] regions laid over the ROM area
// E0000h-FFFFFh, searched as the program searches it (every "$CN1368$" in
// ascending order, the first whose 64 bytes sum to 0). The board's other
// keys are pcsim's business and are not read here; a record that an earlier
// pcsim run flashed into the board's nvram file is not seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "firmware/bios_info_record.h"

namespace pack {

struct BoardRecord {
  std::optional<BiosInfoRecord> record;  // none: the board carries no valid record
  uint32_t address = 0;
};

// path is a board file, or a folder that BOARDCAP.EXE captured. False with
// one line naming the file and the problem.
bool readBoardRecord(const std::string& path, BoardRecord& board, std::string& error);
// The same over the text of a board file; folder is where its files lie.
bool boardRecordOf(const std::string& text, const std::string& folder, BoardRecord& board, std::string& error);

}  // namespace pack
