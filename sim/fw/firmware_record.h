// The firmware information record built from fields, its texts, and the
// search for it in an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/fw/layout.h"

namespace sim {

struct FirmwareSpec {
  std::string model;                // up to 32 characters
  std::string version = "P2.05";    // phase letter, major, '.', two-digit minor, optional revision letter
  std::string date = "2016/03/09";  // year/month/day
  std::string minVersion = "2.00";  // major '.' minor
  uint32_t recordAddress = 0xF8000; // in E0000h..FFFFFh
};

// Fills every field and the check sum. False with a reason for a field that
// does not parse.
bool buildFirmwareRecord(const FirmwareSpec& desc, FirmwareRecord& record, std::string& error);

uint8_t byteSum(const void* data, size_t size);  // 8-bit sum
bool recordValid(const FirmwareRecord& record);  // signature and sum
std::string recordModel(const FirmwareRecord& record);    // up to the first NUL, at most 32
std::string recordVersion(const FirmwareRecord& record);  // "P2.05", "P2.05B"
std::string recordDate(const FirmwareRecord& record);     // "2016/03/09"

// Offset of the first "$CN1368$" at or after from, or -1.
long findRecordSignature(const uint8_t* data, size_t size, size_t from);

}  // namespace sim
