// The sample board made of raw dumps (boards/dump) as the tests bend it:
// where its ROM and ACPI dumps lie, the root pointer moved within the ROM
// dump, and the SMI command port its dumped FADT names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dumprom {

const uint32_t RomBase = 0xE0000;    // where the ROM dump lies
const uint32_t DumpRsdp = 0xF5A20;   // where the ROM dump holds the root pointer
const uint32_t RsdpSize = 36;
const uint32_t Tables = 0x07FE0000;  // where the ACPI dump lies, the RSDT at its start

// Moves the root pointer in rom (the ROM dump's bytes) to address and fills
// its old place with FFh. Returns the bytes that fall beyond the ROM's end,
// which belong right above it.
inline std::vector<uint8_t> moveRsdp(std::vector<uint8_t>& rom, uint32_t address) {
  const size_t from = DumpRsdp - RomBase;
  const std::vector<uint8_t> rsdp(rom.begin() + from, rom.begin() + from + RsdpSize);
  std::fill(rom.begin() + from, rom.begin() + from + RsdpSize, 0xFF);
  std::vector<uint8_t> above;
  for (size_t i = 0; i < rsdp.size(); ++i) {
    size_t at = address - RomBase + i;
    if (at < rom.size()) {
      rom[at] = rsdp[i];
    } else {
      above.push_back(rsdp[i]);
    }
  }
  return above;
}

// Where the FADT lies in the ACPI dump: the RSDT's first entry.
inline uint32_t fadtOffset(const std::vector<uint8_t>& acpi) {
  uint32_t address = 0;
  for (int i = 3; i >= 0; --i) address = address << 8 | acpi.at(36 + i);
  return address - Tables;
}

// The FADT's SMI_CMD.
inline uint16_t smiCmd(const std::vector<uint8_t>& acpi) {
  const uint32_t fadt = fadtOffset(acpi);
  return uint16_t(acpi.at(fadt + 48) | acpi.at(fadt + 49) << 8);
}

}  // namespace dumprom
