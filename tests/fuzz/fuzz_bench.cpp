#include "fuzz_bench.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "fuzz_input.h"
#include "hw/hw_access.h"
#include "platform/host/host.h"
#include "platform/host/machine.h"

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
  char pattern[] = "/tmp/pennaro-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  plat::host::setDriveRoot(root_);
}

DriveFolder::~DriveFolder() {
  for (const std::string& f : files_) unlink(f.c_str());
  for (const std::string& d : folders_) rmdir(d.c_str());
  rmdir(root_.c_str());
}

void DriveFolder::write(const std::string& relative, const std::vector<uint8_t>& bytes) {
  std::string::size_type slash = relative.find('/');
  if (slash != std::string::npos) {
    std::string folder = root_ + "/" + relative.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) == 0) folders_.push_back(folder);
  }
  std::string path = root_ + "/" + relative;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  files_.push_back(path);
}

}  // namespace fuzz
