// The board bench the ACPI directory is built on, and the directory as
// values for comparing.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "acpi/acpi_tables.h"
#include "support/board_bench.h"

namespace acpitest {

using BoardBench = testsupport::BoardBench;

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
