// A simulated board with the process's HwAccess object in its slot, as the
// driver leaves it before the ACPI directory or the SMI service is built.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "acpi/acpi_tables.h"
#include "hw/hw_access.h"
#include "platform/host/machine.h"
#include "sim/board.h"

namespace acpitest {

class BoardBench {
 public:
  explicit BoardBench(const sim::BoardSpec& desc = sim::BoardSpec()) : board(desc) {
    plat::host::attachBoard(&board);
    hwAccessSlot = new HwAccess;
  }
  ~BoardBench() {
    delete hwAccessSlot;
    hwAccessSlot = nullptr;
    plat::host::attachBoard(nullptr);
  }
  BoardBench(const BoardBench&) = delete;
  BoardBench& operator=(const BoardBench&) = delete;

  void place(uint32_t address, const std::vector<uint8_t>& bytes) { board.placeBytes(address, bytes); }

  sim::Board board;
};

// A directory entry as a value, for comparing whole directories.
struct Entry {
  uint32_t address;
  uint32_t length;
  bool operator==(const Entry& o) const { return address == o.address && length == o.length; }
};
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << std::hex << "{" << e.address << "h, " << e.length << "h}" << std::dec;
}

inline std::vector<Entry> directoryOf(const AcpiTables& tables) {
  std::vector<Entry> out;
  for (int16_t i = 0; i < tables.entries->count(); ++i) {
    const AcpiTableEntry* e = static_cast<const AcpiTableEntry*>(tables.entries->at(i));
    out.push_back({e->address, e->length});
  }
  return out;
}

}  // namespace acpitest
