// The image searches as plain byte-at-a-time reads through the platform's
// buffered file, step by step as the algorithm is written: the yardstick
// that the block-read searches must match in every result, line and final
// read position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/image_checks.h"
#include "platform/platform.h"

namespace imagetest {

// Offset of the first byte behind the load image that the file's MZ header
// declares; 0 for a file without one.
uint32_t referenceAppendedStart(plat::File* file);

// The lines that the check writes go to lines, each ended by "\n". A read
// that fails (plat::readFailed, not the end of the file) ends either scan
// with ReadError.
ModelCheckResult referenceCheckModel(plat::File* file, int16_t minMajor, int16_t minMinor,
                                     const std::string& currentModel, std::string& lines);
PlaceOffsetSearch referenceFindPlaceOffset(plat::File* file, uint8_t record[23]);

}  // namespace imagetest

namespace imagetest {

// One stop of a scan: where the candidate began and the bytes read for it.
struct Candidate {
  uint32_t at;
  std::string bytes;
  bool operator==(const Candidate& o) const { return at == o.at && bytes == o.bytes; }
};

// Every candidate from start to the end of the file, each followed by a read
// of take bytes: for pairs, a first byte followed by second (a mismatch lets
// that byte be read again); for single bytes, every mark.
std::vector<Candidate> referencePairTrace(plat::File* file, uint32_t start, uint8_t first,
                                          uint8_t second, uint16_t take, uint32_t& endPosition);
std::vector<Candidate> referenceByteTrace(plat::File* file, uint32_t start, uint8_t mark,
                                          uint16_t take, uint32_t& endPosition);

}  // namespace imagetest
