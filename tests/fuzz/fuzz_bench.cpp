#include "fuzz_bench.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_input.h"
#include "hw/hw_access.h"
#include "platform/host/host.h"
#include "sim/platform/machine.h"

namespace fuzz {

sim::BoardSpec leanSpec() {
  sim::BoardSpec desc;
  desc.extendedMemory = 0;
  return desc;
}

SharedBoard::SharedBoard(const sim::BoardSpec& desc, bool withHwAccess) : board_(desc) {
  built_ = board_.memory().chunks();
  plat::host::attachBoard(&board_);
  if (withHwAccess) hwAccessSlot = new HwAccess;
  // The descriptor table that HwAccess loaded FS from lived on its stack;
  // the window showing it would show whatever is there now. The inputs
  // read 80000h-9FFFFh as the board's own memory instead.
  plat::host::clearHostWindows();
}

SharedBoard::~SharedBoard() {
  delete hwAccessSlot;
  hwAccessSlot = nullptr;
  plat::host::attachBoard(nullptr);
}

// The A20 gate and the flat FS that HwAccess set up stay as they are, as
// they would on the machine between two uses of the same object.
void SharedBoard::reset() {
  std::vector<sim::MemoryChunk>& chunks = board_.memory().chunks();
  chunks.resize(built_.size());  // RAM that placed regions added goes
  for (size_t i = 0; i < chunks.size(); ++i) chunks[i].bytes = built_[i].bytes;
  board_.clearPortLog();
  board_.variables().clear();
}

DriveFolder::DriveFolder() {
  const char* named = std::getenv("PENNARO_FUZZ_DRIVE");
  if (named && *named) {
    root_ = named;
    // Made here and removed by the destructor: a folder already there is
    // someone else's.
    FUZZ_CHECK(std::filesystem::create_directory(root_));
  } else {
    temp_ = std::make_unique<testsupport::TempFolder>("pennaro-fuzz");
    root_ = temp_->path();
  }
  plat::host::setDriveRoot(root_);
}

DriveFolder::~DriveFolder() {
  if (temp_) return;
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void DriveFolder::write(const std::string& relative, const std::vector<uint8_t>& bytes) {
  std::filesystem::path path = root() + "/" + relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  FUZZ_CHECK(out.is_open());
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
