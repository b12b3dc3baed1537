// Checks of the firmware image appended to the program's own file: the
// image's information record against the running firmware, and the
// Place_Offset record. The file searches keep to the data behind the load
// image that the file's MZ header declares, so the marker texts in the
// program's own data are never taken for records.
#pragma once

#include <stdint.h>

#include "app/place_offset.h"
#include "app/scan_window.h"
#include "platform/platform.h"
#include "text/string.h"

enum ModelCheckResult : int16_t {
  Supported = 0,      // the running model, version not below the minimum
  VersionTooOld = 1,  // the running model, version below the minimum
  OtherModel = 2,     // another model, or no record
  ReadError = 3,      // file form only: a read failed before the scan was done
  NoData = -1,        // block form only: no block
};

// Scans the appended data for the first "$C" that opens a record signature
// and compares that record with the running firmware; writes its lines to
// the standard output stream. A failing read ends the scan with ReadError
// before any line about a record is written. The file's read position is
// left where the scan stopped. Every block read also goes to tap, when given
// (a copy made while the file is read).
ModelCheckResult checkModelInFile(plat::File* file, int16_t minMajor, int16_t minMinor,
                                  String currentModel, CopyTap* tap = nullptr);

enum class PlaceOffsetSearch : uint8_t {
  Found,      // the record is in the caller's buffer
  Missing,    // the appended data holds none
  ReadError,  // a read failed before the scan was done
};
// Scans the appended data for the first "$" that opens "$OFFSET$" and copies
// the 23-byte record, and its file offset into at when at is given; Missing
// and ReadError leave record and at as they were. The read position is left
// where the scan stopped.
PlaceOffsetSearch findPlaceOffsetInFile(plat::File* file, PlaceOffset* record, uint32_t* at = nullptr,
                                        CopyTap* tap = nullptr);
// The 23 bytes directly behind the load image, where pennaro-pack puts the
// record, into record and their offset into at; true when they open with
// "$OFFSET$". The search then finds this record at its first candidate.
bool placeOffsetBehindLoadImage(plat::File* file, PlaceOffset* record, uint32_t* at);
// The same over a block of memory, offset by offset; the version is checked
// against the record's own minimum. No lines are written.
ModelCheckResult checkModelInBlock(const uint8_t* block, uint32_t size, String currentModel);
bool findPlaceOffsetInBlock(const uint8_t* block, uint32_t size, PlaceOffset* record);

// The image's model text matches the current model: both upper-cased, then
// without blanks and tabs around them, are the same text.
bool sameModel(const String& currentModel, const String& imageModel);
