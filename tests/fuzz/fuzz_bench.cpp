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
  sim::BoardSpec spec;
  spec.extendedMemory = 0;
  return spec;
}

BoardBench::BoardBench(const sim::BoardSpec& spec) : board(spec) {
  plat::host::attachBoard(&board);
  hwAccessSlot = new HwAccess;
}

BoardBench::~BoardBench() {
  delete hwAccessSlot;
  hwAccessSlot = nullptr;
  plat::host::attachBoard(nullptr);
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
