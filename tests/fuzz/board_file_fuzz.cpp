// The board-file loader over arbitrary text.
//
// Input: the text of a board file, in a folder that also holds ROM.BIN (a
// valid firmware record behind 16 erased bytes), BIG.BIN (128 KB + 1) and
// CFG.BIN (4 KB + 1) for [[memory]] and config keys to name; the loader
// keeps every file within what the board takes where it puts it. A file the board-file library refuses gives one line; a
// board it takes is one the board model builds without complaint, and
// pennaro-pack's layout of the same board's ROM area finds the firmware
// record that lies first in the built board's, with the model and versions
// the program reads.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_record.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"
#include "sim/board.h"
#include "sim/board_toml.h"
#include "sim/fw/firmware_record.h"

namespace {

// The first 64 bytes in E0000h-FFFFFh, in ascending order, that form a
// valid record, read from the board's memory as the processor sees it.
std::optional<std::vector<uint8_t>> firstRecord(sim::Board& board) {
  std::vector<uint8_t> rom(0x20000);
  for (uint32_t i = 0; i < rom.size(); ++i) rom[i] = board.memory().read8(0xE0000 + i);
  for (size_t at = 0; at + 64 <= rom.size(); ++at) {
    sim::FirmwareRecord r;
    std::memcpy(&r, &rom[at], sizeof r);
    if (sim::recordValid(r)) return std::vector<uint8_t>(rom.begin() + long(at), rom.begin() + long(at) + 64);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::DriveFolder folder;
  static const bool romWritten = [] {
    sim::FirmwareRecord r;
    std::string error;
    sim::buildFirmwareRecord(sim::FirmwareSpec{"ROM-BOARD", "P1.07A", "2015/11/23", "1.00", 0xF8000}, r, error);
    std::vector<uint8_t> rom(16, 0xFF);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    rom.insert(rom.end(), p, p + sizeof r);
    folder.write("ROM.BIN", rom);
    // One byte over what a ROM image at E0000h and a configuration space
    // may hold: the loader refuses them before they are read, wherever the
    // board puts them.
    folder.write("BIG.BIN", std::vector<uint8_t>(0x20001, 0xFF));
    folder.write("CFG.BIN", std::vector<uint8_t>(4097, 0x00));
    return true;
  }();
  (void)romWritten;
  std::string text(reinterpret_cast<const char*>(data), size);

  sim::BoardSpec desc;
  std::string error;
  if (!sim::parseBoardText(text, folder.root(), desc, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::fprintf(stderr, "refused with [%s]\n", error.c_str());
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  // A board taken holds no file beyond its bounds: a region that starts in
  // the ROM area ends at its top, every region below 4 GB, a function's
  // configuration space at most 4 KB.
  for (const sim::RawRegion& r : desc.memory) {
    uint64_t end = uint64_t(r.address) + r.bytes.size();
    FUZZ_CHECK(end <= 0x100000000ull);
    FUZZ_CHECK(r.address < 0xE0000 || r.address >= 0x100000 || end <= 0x100000);
  }
  for (const sim::PciDeviceSpec& p : desc.pciDevices) FUZZ_CHECK(p.config.size() <= 4096);
  desc.nvramFile.clear();  // no store from an earlier run flashes the record
  std::unique_ptr<sim::Board> board;
  try {
    board = std::make_unique<sim::Board>(desc);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the loader took a board the model refuses: %s\n", e.what());
    FUZZ_CHECK(false);
  }

  pack::BoardRecord seen = pack::boardRecordOf(desc);
  std::optional<std::vector<uint8_t>> first = firstRecord(*board);
  FUZZ_CHECK(first.has_value() == seen.record.has_value());
  if (!first) return 0;
  // What the program reads of the board's record; the free text and the
  // sum that makes it valid may differ.
  sim::FirmwareRecord b;
  std::memcpy(&b, first->data(), sizeof b);
  const BiosInfoRecord& p = *seen.record;
  FUZZ_CHECK(std::memcmp(b.modelName, p.ModelName, sizeof b.modelName) == 0);
  FUZZ_CHECK(b.phaseCode == p.PhaseCode && b.majorVersion == p.MajorVersion && b.minorVersion == p.MinorVersion &&
             b.revision == p.Revison && b.minMajor == p.MinMajor && b.minMinor == p.MinMinor);
  return 0;
}
