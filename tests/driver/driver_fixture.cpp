#include "driver_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/driver.h"
#include "app/globals.h"
#include "app/mz_header.h"
#include "platform/host/host.h"
#include "sim/platform/machine.h"
#include "sim/fw/firmware_record.h"

namespace fs = std::filesystem;

namespace drivertest {

std::vector<uint8_t> ShippedFile::bytes() const {
  std::vector<uint8_t> file(LoadImageSize, 0x90);
  MzHeader header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.Signature, "MZ", 2);
  header.LastPageBytes = 0;                        // the last page is full
  header.Pages = LoadImageSize / MzPageBytes;      // pages of the load image
  header.HeaderParagraphs = 2;
  std::memcpy(file.data(), &header, sizeof header);
  // The program's own data holds both marker texts.
  std::memcpy(&file[600], "$CN1368$", 8);
  std::memcpy(&file[700], "$OFFSET$", 8);

  uint32_t imageOffset = LoadImageSize + (withPlaceOffset ? 23 : 0);
  if (withPlaceOffset) {
    file.resize(LoadImageSize + 23);  // the record, zero-filled, behind the load image
    uint8_t* record = &file[LoadImageSize];
    std::memcpy(record, "$OFFSET$", 8);
    uint32_t value = valueIsImageOffset ? imageOffset : placeValue;
    for (int i = 0; i < 4; ++i) record[8 + i] = static_cast<uint8_t>(value >> (8 * i));
    std::memcpy(record + 12, imageName.data(), std::min<size_t>(imageName.size(), 11));
  }
  std::vector<uint8_t> image(imageSize, 0xFF);
  sim::FirmwareSpec fields;
  fields.model = imageModel;
  fields.version = imageVersion;
  sim::FirmwareRecord record{};
  std::string error;
  if (!sim::buildFirmwareRecord(fields, record, error)) ADD_FAILURE() << error;
  std::memcpy(&image[imageSize - 64 - 32], &record, 64);  // near the end, before a trailer
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

DriverRun::DriverRun() {
  desc.firmware = sim::FirmwareSpec{"DEMO-BOARD", "P2.05", "2016/03/09", "2.00", 0xF8000};
  desc.acpi = sim::AcpiSpec{};
}

DriverRun::~DriverRun() {
  plat::host::attachBoard(nullptr);
  delete board_;
}

void DriverRun::putFile(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
  plat::host::setDriveRoot(drive());
  fs::path path = plat::host::hostPathOf(dosPath);
  fs::create_directories(path.parent_path());
  testsupport::writeBytes(path, bytes);
}

std::vector<uint8_t> DriverRun::fileBytes(const std::string& dosPath) const {
  plat::host::setDriveRoot(drive());
  return testsupport::readBytes(plat::host::hostPathOf(dosPath));
}

bool DriverRun::exists(const std::string& dosPath) const {
  plat::host::setDriveRoot(drive());
  return fs::exists(plat::host::hostPathOf(dosPath));
}

RunResult DriverRun::run(const std::string& programPath, const std::vector<std::string>& options) {
  delete board_;
  board_ = new sim::Board(desc);
  plat::host::attachBoard(board_);
  plat::host::setDriveRoot(drive());
  plat::host::resetOutput();

  std::vector<std::string> args{programPath};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  RunResult result;
  try {
    result.exitCode = runPennaro(static_cast<int>(args.size()), argv.data());
  } catch (const plat::host::ProcessEnd& end) {
    result.exitCode = end.exitCode;
    result.restarted = end.restarted;
  }
  // The end of the process takes back open files and memory.
  plat::host::closeAllFiles();
  releaseGlobals();
  result.console = plat::host::output().console;
  result.out = plat::host::output().stdoutText;
  result.pauses = plat::host::output().pauses;
  return result;
}

}  // namespace drivertest
