// A simulated board whose ROM area holds what a test places there, with the
// process's HwAccess object in its slot, as the driver leaves it before it
// builds a BiosInfo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hw/hw_access.h"
#include "sim/board.h"

namespace fwtest {

using Bytes = std::vector<uint8_t>;

class RomBoard {
 public:
  RomBoard();  // no firmware record of the board's own
  ~RomBoard();
  RomBoard(const RomBoard&) = delete;
  RomBoard& operator=(const RomBoard&) = delete;

  void place(uint32_t address, const Bytes& bytes) { board.placeBytes(address, bytes); }

  sim::Board board;
};

// A record built by the board model from its fields, sum made 0.
sim::FirmwareRecord record(const std::string& model, const std::string& version = "P2.05",
                           const std::string& date = "2016/03/09", const std::string& minVersion = "2.00");
// The record with its sum made 0 again after a test changed its bytes.
sim::FirmwareRecord resealed(sim::FirmwareRecord r);
Bytes bytesOf(const sim::FirmwareRecord& r);

}  // namespace fwtest
