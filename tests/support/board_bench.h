// A simulated board attached to the host's processor primitives, with the
// process's HwAccess object in its slot, as the driver has them once it has
// started: what the ACPI directory, BiosInfo, the SMI service and the
// hardware access tests build on.
#pragma once

#include <cstdint>
#include <vector>

#include "hw/hw_access.h"
#include "sim/platform/machine.h"
#include "sim/board.h"

namespace testsupport {

class BoardBench {
 public:
  explicit BoardBench(const sim::BoardSpec& desc = sim::BoardSpec()) : board(desc) {
    plat::host::attachBoard(&board);
    hwAccessSlot = new HwAccess;  // built on the attached board: A20, flat FS, configuration window
  }
  // The HwAccess object goes first, while its board is still attached; the
  // board member outlives both.
  ~BoardBench() {
    delete hwAccessSlot;
    hwAccessSlot = nullptr;
    plat::host::attachBoard(nullptr);
  }
  BoardBench(const BoardBench&) = delete;
  BoardBench& operator=(const BoardBench&) = delete;

  void place(uint32_t address, const std::vector<uint8_t>& bytes) { board.placeBytes(address, bytes); }
  // Each region in turn, so a later one overwrites an earlier one it overlaps.
  void place(const std::vector<sim::RawRegion>& regions) {
    for (const sim::RawRegion& r : regions) place(r.address, r.bytes);
  }

  sim::Board board;
};

}  // namespace testsupport
