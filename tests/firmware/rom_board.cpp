/*
 * Builds records through the board model, reseals edited ones, and turns records and Strings into
 * bytes and text.
 */
#include "rom_board.h"

#include <gtest/gtest.h>

namespace fwtest {

sim::FirmwareRecord record(const std::string& model, const std::string& version, const std::string& date,
                           const std::string& minVersion) {
  sim::FirmwareRecord r{};
  std::string error;
  EXPECT_TRUE(sim::buildFirmwareRecord({model, version, date, minVersion, 0xF8000}, r, error)) << error;
  return r;
}

sim::FirmwareRecord resealed(sim::FirmwareRecord r) {
  r.checkSum = 0;
  // checkSum is zeroed first so the sum leaves it out; rest summing 37h gives C9h, wrapping the
  // total to 0.
  r.checkSum = static_cast<uint8_t>(0x100 - sim::byteSum(&r, sizeof r));
  return r;
}

Bytes bytesOf(const sim::FirmwareRecord& r) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

}  // namespace fwtest
