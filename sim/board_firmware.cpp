// The board's firmware beside its devices: the record in the ROM area, the
// nvram store, and the warm restart, where the update facility (sim/fw/)
// reads the boot disk (the host folder that plays drive C:).
#include <fstream>
#include <iterator>

#include "sim/board.h"
#include "sim/drive.h"

namespace sim {

namespace {
const uint32_t ResetFlag = 0x472;  // BIOS data area 0040h:0072h
}  // namespace

void Board::warmRestart(const std::string& driveFolder) {
  restart_ = RestartRecord{uint16_t(memory().read8(ResetFlag) | memory().read8(ResetFlag + 1) << 8)};
  variablesAtRestart_ = variables_.all();
  UpdatePlatform platform;
  platform.readFile = [&driveFolder](const std::string& dosPath, std::vector<uint8_t>& bytes, std::string& why) {
    std::string hostPath;
    int dosError = 0;
    if (!resolveDosPath(driveFolder, dosPath, false, hostPath, dosError)) {
      why = "not found";
      return false;
    }
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
      why = "cannot be opened";
      return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  };
  platform.currentRecord = [this] { return firmwareRecord(); };
  platform.flash = [this](const FirmwareRecord& record) { rom_.flash(*recordAddress_, &record, sizeof record); };
  update_ = runUpdateFacility(variables_, platform);
  std::string error;
  saveState(error);
}

std::optional<FirmwareRecord> Board::firmwareRecord() {
  FirmwareRecord r;
  if (recordAddress_) {
    for (size_t i = 0; i < sizeof r; ++i) reinterpret_cast<uint8_t*>(&r)[i] = memory().read8(uint32_t(*recordAddress_ + i));
    if (recordValid(r)) return r;
  }
  // A board from a dump: the first valid record in the ROM area.
  for (uint32_t a = RomBase; a + sizeof r <= RomBase + RomSize; ++a) {
    if (memory().read8(a) != '$') continue;
    for (size_t i = 0; i < sizeof r; ++i) reinterpret_cast<uint8_t*>(&r)[i] = memory().read8(uint32_t(a + i));
    if (recordValid(r)) {
      recordAddress_ = a;
      return r;
    }
  }
  return std::nullopt;
}

bool Board::saveState(std::string& error) {
  if (spec_.nvramFile.empty()) return true;
  NvramState state;
  std::string ignored;
  loadNvram(spec_.nvramFile, state, ignored);  // keeps a record flashed earlier
  state.variables = variables_.all();
  if (update_ && update_->applied) {
    if (auto r = firmwareRecord()) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&*r);
      state.firmwareRecord = std::vector<uint8_t>(p, p + sizeof *r);
    }
  }
  if (saveNvram(spec_.nvramFile, state, error)) return true;
  if (saveError_.empty()) saveError_ = error;
  return false;
}

}  // namespace sim
