// Runs the driver on the host over a simulated board and a drive folder, and
// crafts the shipped files it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"
#include "support/files.h"

namespace drivertest {

// Lines the program writes to the console, byte for byte as it writes them,
// its spelling and the LF before CR included.
inline const std::string Banner = "Pennaro v1.0.17\n\r";
inline const std::string NotThisPlatform = "This utility is not for this platform!\n\r";
inline const std::string SetOk = "Set Varible Successfully !!\n\r";
inline const std::string SetFail = "Set Varible Fail !!\n\r";

// A shipped file: an MZ load image (whose data holds the marker texts, so a
// scan that starts too early finds them), the 23-byte Place_Offset record,
// then a firmware image with its record.
struct ShippedFile {
  std::string imageModel = "DEMO-BOARD";
  std::string imageVersion = "P2.10";
  std::string imageName = "ABCDEFGHI";  // Place_Offset.ImageName (up to 11 bytes)
  bool withPlaceOffset = true;
  bool valueIsImageOffset = true;  // else placeValue below
  uint32_t placeValue = 0x00001234;  // inside the file (load image 1024 + 23 + image 4096 bytes)
  uint32_t imageSize = 4096;
  std::vector<uint8_t> bytes() const;
  static constexpr uint32_t LoadImageSize = 1024;
};

struct RunResult {
  int exitCode = 0;
  bool restarted = false;
  std::string console;
  std::string out;  // the standard output stream
  int pauses = 0;
};

class DriverRun {
 public:
  DriverRun();
  ~DriverRun();
  sim::BoardSpec desc;  // a board of model DEMO-BOARD, firmware P2.05, minimum 2.00, ACPI
  const std::string& drive() const { return folder_.path(); }  // the host folder that plays drive C:

  void putFile(const std::string& dosPath, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> fileBytes(const std::string& dosPath) const;
  bool exists(const std::string& dosPath) const;

  // Runs the driver with argv[0] = programPath and the options.
  RunResult run(const std::string& programPath, const std::vector<std::string>& options = {});
  sim::Board& board() { return *board_; }

 private:
  testsupport::TempFolder folder_{"pennaro-drive"};
  sim::Board* board_ = nullptr;
};

}  // namespace drivertest
