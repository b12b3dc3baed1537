// Crafted program files for the image checks: an MZ load image, then the
// appended data, written into a drive folder and opened through the platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/bios_info_record.h"
#include "platform/platform.h"
#include "support/files.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// A load image of loadSize bytes (at least 28) whose MZ header declares
// exactly that size. From 119 bytes on, its body holds a whole record of
// plantedModel and a whole "$OFFSET$" record, so a search that strays into
// the load image finds them.
Bytes loadImage(uint32_t loadSize, const char* plantedModel = "PLANTED");

// A firmware information record; the sum is made 0.
BiosInfoRecord makeRecord(const char* model, uint8_t major, uint8_t minor, uint8_t minMajor = 0,
                          uint8_t minMinor = 0);
// The record's model field given as raw bytes (up to 32), the rest NUL.
BiosInfoRecord makeRecordRaw(const Bytes& modelField, uint8_t major, uint8_t minor);
Bytes bytesOf(const BiosInfoRecord& record);
// A 23-byte "$OFFSET$" record.
Bytes placeOffsetBytes(uint32_t value, const char* imageName);

Bytes text(const char* s);  // the characters, no terminator
Bytes filler(size_t count, uint8_t byte = 0x5A);  // 'Z': neither "$" nor "C"
Bytes concat(const std::vector<Bytes>& pieces);

// A folder that plays drive C: for one test, removed afterwards.
class Drive {
 public:
  Drive();
  ~Drive();
  // Writes bytes as \NAME and opens it for reading; the file is closed by the
  // Drive's destructor or by close().
  plat::File* open(const Bytes& bytes, const std::string& name = "PROG.EXE");
  std::string folder() const { return folder_.path(); }

 private:
  testsupport::TempFolder folder_;
  std::vector<plat::File*> files_;
};

}  // namespace imagetest
