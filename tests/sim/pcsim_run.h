// Runs pcsim as a user does, in a folder of its own, and reads what it left:
// exit status, its own output and error lines, and the JSON report.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"

namespace pcsimtest {

struct Result {
  int status = -1;
  std::string out, err;  // pcsim's own standard output and error
  nlohmann::json report;
};

class Workspace {
 public:
  Workspace();
  const std::string& dir() const { return folder_.path(); }
  std::string drive() const { return dir() + "/drive"; }
  // Copies a built test program (SIM_DOS_DIR) or any host file to the drive.
  void putProgram(const std::string& name, const std::string& dosName);
  void putFile(const std::string& hostFrom, const std::string& dosName);
  void putBytes(const std::string& dosName, const std::vector<uint8_t>& bytes);
  std::string writeBoard(const std::string& toml);  // path of the board file
  bool exists(const std::string& dosName) const;

  // pcsim --board BOARD --drive DRIVE --report R [options] -- program args
  Result run(const std::string& board, const std::vector<std::string>& options, const std::string& program,
             const std::vector<std::string>& args = {});

 private:
  testsupport::TempFolder folder_;
  int runs_ = 0;
};

std::string hex8(uint32_t v);  // as the test programs print: 8 lower-case digits

}  // namespace pcsimtest
