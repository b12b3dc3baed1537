// Firmware images for demos and tests: a file of a given size holding one
// record built from fields.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "record_fields.h"
#include "tools/common/input_file.h"

namespace pack {

using tool::Bytes;

enum class Fill { Erased, Zero, Noise };

struct ImageOptions {
  std::string output;
  uint64_t size = 0;
  RecordFields fields;
  std::optional<uint64_t> recordOffset;  // none: the record's last byte is the image's last
  Fill fill = Fill::Erased;
  uint32_t seed = 1;  // of the noise
};

// Erased flash (FFh), zeros, or pseudo-random bytes from seed. The noise
// holds no "$" followed by "C", so that the program's scan meets nothing
// in it that could hide the record.
Bytes fillerBytes(uint64_t size, Fill fill, uint32_t seed);

int makeImage(const ImageOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pack
