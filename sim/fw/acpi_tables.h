// ACPI structures as byte strings with correct checksums: the board's
// generated set (RSDP, RSDT, FADT, FACS, DSDT), and the pieces a test needs
// to lay out a set of its own, broken ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct AcpiSpec {
  uint16_t smiCmd = 0xB2;             // FADT SMI_CMD
  uint32_t rsdpAddress = 0xF6000;     // 16-byte boundary in E0000h..FFFFFh
  uint32_t tablesAddress = 0xFE0000;  // RSDT, FADT, FACS, DSDT follow each other from here
  uint8_t rsdpRevision = 0;           // 0: 20-byte root pointer; 2: 36 bytes
};

using Bytes = std::vector<uint8_t>;

// A root pointer to rsdt, checksummed (and extended-checksummed for revision 2).
Bytes makeRsdp(uint32_t rsdtAddress, uint8_t revision);
// A table: header with signature and length, then body; checksummed.
Bytes makeTable(const char signature[4], const Bytes& body);
// An RSDT listing the addresses in order.
Bytes makeRsdt(const std::vector<uint32_t>& entries);
// An ACPI 1.0 FADT (116 bytes).
Bytes makeFadt(uint32_t facs, uint32_t dsdt, uint32_t smiCmd);
Bytes makeFacs();
Bytes makeDsdt();  // an empty definition block

// Where the generated set puts each structure.
struct AcpiLayout {
  uint32_t rsdp, rsdt, fadt, facs, dsdt;
};
AcpiLayout acpiLayout(const AcpiSpec& desc);

}  // namespace sim
