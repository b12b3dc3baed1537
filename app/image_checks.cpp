// The model and version check of the appended firmware image, and the
// search for the Place_Offset record, over the program's file or a block.
#include "app/image_checks.h"

#include "app/mz_header.h"
#include "app/scan_window.h"
#include "cstd.h"
#include "firmware/bios_info_record.h"

const char PlaceOffsetSignature[8] = {'$', 'O', 'F', 'F', 'S', 'E', 'T', '$'};

namespace {

const uint16_t ModelNameBytes = sizeof(BiosInfoRecord::ModelName);

// The record's model name field up to its first NUL, all 32 bytes without one.
String modelText(const BiosInfoRecord& record) {
  return String(record.ModelName, static_cast<int16_t>(ModelNameBytes));
}

const char* textOf(const String& s) { return s.text() ? s.text() : ""; }

}  // namespace

bool sameModel(const String& currentModel, const String& imageModel) {
  return currentModel.upper().trimmed() == imageModel.upper().trimmed();
}

// The scan goes byte by byte in effect: a "$" not followed by "C" lets the
// next byte be looked at again, and a "$C" that opens no record is passed
// over together with the 64 bytes read for it. A short read at the end of
// the file leaves the rest of the read buffer as the last candidate left it.
ModelCheckResult checkModelInFile(plat::File* file, int16_t minMajor, int16_t minMinor,
                                  String currentModel) {
  BiosInfoRecord candidate;
  memset(&candidate, 0, sizeof candidate);
  uint32_t start = appendedDataStart(file);
  plat::stdoutLine("Program is finding ModelName...");
  bool found = false;
  {
    ScanWindow window(file, start, ScanWindow::WholeImageCapacity);
    while (!found && window.findPair('$', 'C')) {
      window.take(&candidate, sizeof candidate);
      found = hasBiosInfoSignature(&candidate);
    }
  }  // the read position stays where the scan stopped
  // A failing read ends the scan as the end of the file would, and may have
  // left the candidate half read: that is no answer about the image.
  if (plat::readFailed(file)) return ReadError;
  if (!found) return OtherModel;

  String imageModel = modelText(candidate);
  plat::stdoutLine(String::format("ROMModelName = %s", textOf(imageModel)).text());
  plat::stdoutLine(String::format("CurrentModelName = %s", textOf(currentModel)).text());
  plat::stdoutLine(String::format("ROMModelName = %s", textOf(imageModel)).text());
  if (!sameModel(currentModel, imageModel)) return OtherModel;

  plat::stdoutLine(String::format("ProjectMajorVersion = %d, ProjectMinorVersion = %d",
                                  candidate.MajorVersion, candidate.MinorVersion)
                       .text());
  plat::stdoutLine(
      String::format("CurBIOSMinMajor = %d, CurBIOSMinMinor = %d", minMajor, minMinor).text());
  bool notOlder = candidate.MajorVersion > minMajor ||
                  (candidate.MajorVersion == minMajor && candidate.MinorVersion >= minMinor);
  return notOlder ? Supported : VersionTooOld;
}

// Every "$" is a candidate; one that opens no record is passed over together
// with the 23 bytes read for it. A candidate read in part because a read
// failed is never taken.
PlaceOffsetSearch findPlaceOffsetInFile(plat::File* file, PlaceOffset* record, uint32_t* at) {
  PlaceOffset candidate;
  memset(&candidate, 0, sizeof candidate);
  uint32_t start = appendedDataStart(file);
  ScanWindow window(file, start);
  while (window.findByte('$')) {
    uint32_t candidateAt = window.position();
    window.take(&candidate, sizeof candidate);
    if (plat::readFailed(file)) return PlaceOffsetSearch::ReadError;
    if (memcmp(candidate.Signature, PlaceOffsetSignature, sizeof PlaceOffsetSignature) == 0) {
      memcpy(record, &candidate, sizeof candidate);
      if (at != nullptr) *at = candidateAt;
      return PlaceOffsetSearch::Found;
    }
  }
  return plat::readFailed(file) ? PlaceOffsetSearch::ReadError : PlaceOffsetSearch::Missing;
}

ModelCheckResult checkModelInBlock(const uint8_t* block, uint32_t size, String currentModel) {
  if (!block) return NoData;
  for (uint32_t offset = 0; size >= sizeof(BiosInfoRecord) && offset <= size - sizeof(BiosInfoRecord);
       ++offset) {
    if (!hasBiosInfoSignature(block + offset)) continue;
    BiosInfoRecord candidate;
    memcpy(&candidate, block + offset, sizeof candidate);
    if (!sameModel(currentModel, modelText(candidate))) continue;
    // Here the record's own minimum is the measure, each number by itself.
    bool older = candidate.MajorVersion < candidate.MinMajor || candidate.MinorVersion < candidate.MinMinor;
    return older ? VersionTooOld : Supported;
  }
  return OtherModel;
}

bool findPlaceOffsetInBlock(const uint8_t* block, uint32_t size, PlaceOffset* record) {
  if (!block) return false;
  for (uint32_t offset = 0; size >= sizeof(PlaceOffset) && offset <= size - sizeof(PlaceOffset);
       ++offset) {
    if (memcmp(block + offset, PlaceOffsetSignature, sizeof PlaceOffsetSignature) != 0) continue;
    memcpy(record, block + offset, sizeof(PlaceOffset));
    return true;
  }
  return false;
}
