// Runs pcsim as a user does, in a folder of its own, and reads what it left:
// exit status, its own output and error lines, and the JSON report.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/files.h"

namespace testsupport {

struct PcsimResult {
  int status = -1;
  std::string out, err;   // pcsim's own standard output and error
  nlohmann::json report;  // null when pcsim wrote none
};

class PcsimWorkspace {
 public:
  // pcsim: the emulator to run; programs: the folder putProgram copies from.
  explicit PcsimWorkspace(std::string pcsim, std::string programs = "");
  const std::string& dir() const { return folder_.path(); }
  std::string drive() const { return dir() + "/drive"; }
  // Where a path of the drive (without "C:", a leading backslash or none) lies on the host.
  std::string hostPath(const std::string& dosName) const;
  // Copies a test program (from the programs folder) or any host file to the drive.
  void putProgram(const std::string& name, const std::string& dosName);
  void putFile(const std::string& hostFrom, const std::string& dosName);
  void putBytes(const std::string& dosName, const std::vector<uint8_t>& bytes);
  std::string writeBoard(const std::string& toml);  // path of the board file
  bool exists(const std::string& dosName) const;

  // pcsim --board BOARD --drive DRIVE --report R [options] -- program args
  PcsimResult run(const std::string& board, const std::vector<std::string>& options, const std::string& program,
                  const std::vector<std::string>& args = {});

 private:
  std::string pcsim_, programs_;
  TempFolder folder_;
  int runs_ = 0;
};

}  // namespace testsupport
