#include "board_record.h"

#include <cstring>
#include <vector>

#include "sim/fw/acpi_tables.h"
#include "sim/board_toml.h"
#include "sim/fw/firmware_record.h"

namespace pack {
namespace {

const uint32_t RomBase = 0xE0000;  // the ROM area the program searches
const uint32_t RomSize = 0x20000;  // up to and including FFFFFh

// Copies the part of bytes at address that falls in the ROM area.
void place(std::vector<uint8_t>& rom, uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint64_t a = uint64_t(address) + i;
    if (a >= RomBase && a < RomBase + RomSize) rom[a - RomBase] = bytes[i];
  }
}

}  // namespace

BoardRecord boardRecordOf(const sim::BoardSpec& boardSpec) {
  std::vector<uint8_t> rom(RomSize, 0xFF);  // erased flash
  if (boardSpec.firmware) {
    sim::FirmwareRecord record;
    std::string error;
    if (sim::buildFirmwareRecord(*boardSpec.firmware, record, error)) {  // the library checked it
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
      place(rom, boardSpec.firmware->recordAddress, std::vector<uint8_t>(p, p + sizeof record));
    }
  }
  if (boardSpec.acpi) {
    sim::AcpiLayout l = sim::acpiLayout(*boardSpec.acpi);
    place(rom, l.rsdp, sim::makeRsdp(l.rsdt, boardSpec.acpi->rsdpRevision));
    place(rom, l.rsdt, sim::makeRsdt({l.fadt}));
    place(rom, l.fadt, sim::makeFadt(l.facs, l.dsdt, boardSpec.acpi->smiCmd));
    place(rom, l.facs, sim::makeFacs());
    place(rom, l.dsdt, sim::makeDsdt());
  }
  for (const sim::RawRegion& r : boardSpec.memory) place(rom, r.address, r.bytes);

  BoardRecord board;
  for (uint32_t at = 0; at + sizeof(BiosInfoRecord) <= RomSize; ++at) {
    if (!isValidBiosInfoRecord(&rom[at])) continue;
    BiosInfoRecord record;
    std::memcpy(&record, &rom[at], sizeof record);
    board.record = record;
    board.address = RomBase + at;
    break;
  }
  board.forecast = forecastBoard(boardSpec);
  return board;
}

bool readBoardRecord(const std::string& path, BoardRecord& board, std::string& error) {
  sim::BoardSpec boardSpec;
  if (!sim::loadBoardFile(path, boardSpec, error)) return false;
  board = boardRecordOf(boardSpec);
  return true;
}

}  // namespace pack
