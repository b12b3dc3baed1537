// A shipped file read as the program and the firmware will read it: its MZ
// header, the Place_Offset record and the image's firmware information
// record found as the program's searches find them, and what those searches
// pass over: a record hidden behind a "$" or "$C" that opens a candidate, or
// one cut off by the end of the file. The reader behind pennaro-pack verify
// and list; its searches are held against the program's own in the tests
// and the fuzz target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/place_offset.h"
#include "firmware/bios_info_record.h"

namespace pack {

// A record signature that a search stopped at, or passed over.
struct Found {
  uint32_t at = 0;                  // file offset of the signature
  std::optional<uint32_t> hiddenBy; // passed over: the candidate whose bytes covered it
  bool cutOff = false;              // fewer bytes than the record's size lie behind it
};

struct MzFacts {
  std::string problem;       // empty when the header is sane and within the file
  bool isMz = false;         // opens with "MZ"
  uint32_t loadEnd = 0;      // the bytes the header declares: the header and the load image
  uint32_t headerBytes = 0;
  uint16_t relocations = 0;
};

struct ShippedFacts {
  uint64_t size = 0;
  MzFacts mz;
  // The program's Place_Offset search, from the end of the load image.
  std::optional<Found> placeOffset;        // the record the search returns
  PlaceOffset placeOffsetRecord{};
  std::optional<Found> placeOffsetPassed;  // the first "$OFFSET$" behind the load image, when the search missed it
  // The program's model-check scan, from the end of the load image.
  std::optional<Found> imageRecord;        // the candidate the scan takes
  BiosInfoRecord imageRecordBytes{};       // the program's buffer after the candidate was read
  std::optional<Found> imageRecordPassed;  // the first "$CN1368$" behind the load image, when the scan missed it
  // The firmware: the first "$CN1368$" at or behind Place_Offset.Value.
  std::optional<Found> firmwareRecord;
  BiosInfoRecord firmwareRecordBytes{};
};

ShippedFacts readShippedFile(const std::vector<uint8_t>& bytes);

// The MZ header alone: sane and within the file. The searches start at
// loadEnd when the file opens with "MZ" (as the program's do), else at 0.
MzFacts readMzHeader(const std::vector<uint8_t>& bytes);

}  // namespace pack
