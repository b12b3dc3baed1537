#include "host_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "capture/boardcap.h"
#include "platform/host/host.h"
#include "sim/platform/machine.h"
#include "sim/board_toml.h"

namespace fs = std::filesystem;

namespace capturetest {

HostCapture::HostCapture(const sim::BoardSpec& board) : board_(board) { makeFolder("\\CAP"); }

void HostCapture::makeFolder(const std::string& dosFolder) const { fs::create_directories(hostPath(dosFolder)); }

HostCapture::~HostCapture() { plat::host::attachBoard(nullptr); }

std::string HostCapture::hostPath(const std::string& dosFolder) const {
  std::string p = drive();
  for (char c : dosFolder) p += c == '\\' ? '/' : c;
  return p;
}

CaptureResult HostCapture::run(const std::vector<std::string>& args) {
  plat::host::attachBoard(&board_);
  plat::host::setDriveRoot(drive());
  plat::host::resetOutput();
  std::vector<std::string> all{"C:\\BOARDCAP.EXE"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  CaptureResult r;
  try {
    r.exitCode = runBoardcap(static_cast<int>(all.size()), argv.data());
  } catch (const plat::host::ProcessEnd& end) {
    r.exitCode = end.exitCode;
  }
  plat::host::closeAllFiles();
  r.out = plat::host::output().stdoutText;
  return r;
}

std::vector<std::string> HostCapture::files(const std::string& dosFolder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(hostPath(dosFolder), ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

sim::BoardSpec sampleBoard(const std::string& file) {
  sim::BoardSpec board;
  std::string error;
  EXPECT_TRUE(sim::loadBoardFile(std::string(PENNARO_BOARDS_DIR) + "/" + file, board, error)) << error;
  board.nvramFile.clear();
  return board;
}

}  // namespace capturetest
