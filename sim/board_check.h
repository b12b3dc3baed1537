// A board description checked as a whole before a board is built from it:
// values in the ranges a real machine has them, and the generated firmware
// record, root pointer and ACPI tables, the raw memory regions and the
// configuration window each in a place of its own below 4 GB (raw regions
// may share bytes they agree on).
#pragma once

#include <string>

#include "sim/board_spec.h"

namespace sim {

// False with one line naming the key and the problem. A description that
// passes builds a Board without an exception.
bool checkBoardSpec(const BoardSpec& desc, std::string& error);

}  // namespace sim
