// A simulated board whose ROM area holds what a test places there, with the
// process's HwAccess object in its slot, as the driver leaves it before it
// builds a BiosInfo; and the records placed on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"
#include "support/board_bench.h"
#include "text/string.h"

namespace fwtest {

using Bytes = std::vector<uint8_t>;

using RomBoard = testsupport::BoardBench;  // the default board: no firmware record of its own

// A record built by the board model from its fields, sum made 0.
sim::FirmwareRecord record(const std::string& model, const std::string& version = "P2.05",
                           const std::string& date = "2016/03/09", const std::string& minVersion = "2.00");
// The record with its sum made 0 again after a test changed its bytes.
sim::FirmwareRecord resealed(sim::FirmwareRecord r);
Bytes bytesOf(const sim::FirmwareRecord& r);

// A String's text, "" when it holds none.
std::string textOf(const String& s);

}  // namespace fwtest
