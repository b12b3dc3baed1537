// Firmware records as an image carries them, for the sim tests that put one
// in a shipped file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/fw/firmware_record.h"

namespace simtest {

// The record of an image of the model and version, dated 2017/01/02, oldest
// image accepted 2.00.
inline std::vector<uint8_t> record(const std::string& model, const std::string& version) {
  sim::FirmwareRecord r;
  std::string error;
  // The record's address on a board plays no part in its bytes.
  EXPECT_TRUE(sim::buildFirmwareRecord({model, version, "2017/01/02", "2.00", 0xF8000}, r, error)) << error;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(p, p + sizeof r);
}

}  // namespace simtest
