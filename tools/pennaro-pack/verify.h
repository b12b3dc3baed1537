// pennaro-pack verify: a shipped file checked as the program and the
// firmware will see it, optionally against a board description, with the
// SHA-256 of the image and of the whole file; as text or as one JSON object.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board_record.h"
#include "shipped_reader.h"

namespace pack {

struct Check {
  const char* id;     // in the JSON object
  const char* label;  // in the text
  bool ok;
  std::string detail;
};

struct Verdict {
  std::vector<Check> checks;
  // With a board: "would schedule" (with the conditions the board file
  // leaves open) or the program's last message.
  std::optional<std::string> outcome;
  std::vector<std::string> notChecked;  // with a board: what the outcome does not take into account
};

// The checks of a shipped file; with boardFile (read into board), those of
// the board and the program's outcome on it.
Verdict judgeShippedFile(const ShippedFacts& facts, const std::string& boardFile, const BoardRecord& board);

struct VerifyOptions {
  std::string file;   // the shipped file
  std::string board;  // a pcsim board file; empty for none
  bool json = false;
};

// Returns 0 when every check holds, 1 when one fails or a file cannot be
// read (one line on err).
int verifyShippedFile(const VerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pack
