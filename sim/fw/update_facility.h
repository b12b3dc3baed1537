// The firmware's update facility (docs/firmware-side.md): at the start after
// a warm restart it takes up KovLumUtility, checks the request and the image
// it names on the boot disk, and flashes the image's firmware record into
// the ROM area. The reference firmware (refbios/) follows the same
// description; the last section there says where the two differ.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/fw/firmware_record.h"
#include "sim/fw/variables.h"

namespace sim {

// What the update facility did with KovLumUtility at the restart.
struct UpdateResult {
  bool applied = false;
  std::string reason;       // empty when applied
  std::string path;         // the request path as text
  uint32_t placeOffset = 0;
  uint16_t flags = 0;
  std::string newVersion;   // the image record's version when applied
};

// What the facility needs of the board.
struct UpdatePlatform {
  // The file at a DOS path on the boot disk into bytes; false with why it
  // could not ("not found", "cannot be opened").
  std::function<bool(const std::string& dosPath, std::vector<uint8_t>& bytes, std::string& why)> readFile;
  // The firmware record in the ROM area now, if it has a valid one.
  std::function<std::optional<FirmwareRecord>()> currentRecord;
  // Writes a new record over the current one.
  std::function<void(const FirmwareRecord& record)> flash;
};

// Nothing when the store holds no request; the request is taken up (removed)
// whatever the outcome, so a bad one does not come back at every start.
std::optional<UpdateResult> runUpdateFacility(VariableStore& store, const UpdatePlatform& platform);

}  // namespace sim
