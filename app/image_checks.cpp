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

namespace {

const uint16_t RecordBytes = sizeof(BiosInfoRecord);
const uint32_t Reach = RecordBytes - 1;  // a candidate passes over the 63 bytes behind its "$"
const uint32_t SignatureBytes = sizeof BiosInfoSignature;

// The scan as written, from the window's position: every "$C" opens a
// candidate, 64 bytes are read for it, and one that opens no record is
// passed over with them. Passed: the next look begins behind until.
enum class Walk : uint8_t { Found, Passed, End, Unsure };
Walk walkChain(ScanWindow& window, BiosInfoRecord* candidate, uint32_t until, bool firstWhole) {
  while (window.findPair('$', 'C')) {
    uint16_t got = window.take(candidate, RecordBytes);
    if (firstWhole && got < RecordBytes) return Walk::Unsure;
    firstWhole = false;
    if (hasBiosInfoSignature(candidate)) return Walk::Found;
    if (window.position() > until) return Walk::Passed;
  }
  return Walk::End;
}

// The latest "$C" before to that the scan, looking from from on, certainly
// stops at: none in the 63 bytes before it (or back to from), all of them
// still in the window.
bool stopBefore(const ScanWindow& window, uint32_t from, uint32_t to, uint32_t* at) {
  uint32_t held = window.retainedStart() > from ? window.retainedStart() : from;
  for (uint32_t c = to; c-- > held;) {
    if (!window.pairIn('$', 'C', c, c + 1)) continue;
    uint32_t look = c >= from + Reach ? c - Reach : from;
    if (look < held) continue;
    if (window.pairIn('$', 'C', look, c)) continue;
    *at = c;
    return true;
  }
  return false;
}

// The first "$C" that opens a record, as the scan byte by byte finds it, with
// its bytes in candidate; the window is left behind them, or at the end.
//
// The scan stops at every "$C", but only a record's full signature can end
// it, so the window skips from signature to signature. A "$C" that the scan
// stops at passes over the 63 bytes behind it, so a signature with no "$C"
// in the 63 bytes before it (back to where the scan's look begins) is one
// the scan stops at, and, lying wholly in the file, it is the answer. Where
// a "$C" lies that close, or the bytes read for a candidate are cut off by
// the end of the file (the rest of the buffer keeps an earlier candidate's
// bytes), the scan is followed "$C" by "$C" from the latest stop that is
// certain; without one in the window, from the start.
bool findImageRecord(plat::File* file, uint32_t start, BiosInfoRecord* candidate, CopyTap* tap) {
  {
    ScanWindow window(file, start, ScanWindow::WholeImageCapacity, tap);
    uint32_t from = start;  // where the scan's look for the next "$C" begins
    for (;;) {
      bool signature = window.skipTo(BiosInfoSignature);
      uint32_t at = window.position();
      // At the end only a "$C" in the last 7 bytes can open a candidate
      // whose signature is partly an earlier one's.
      uint32_t back = signature ? Reach : SignatureBytes - 1;
      uint32_t near = at >= from + back ? at - back : from;
      if (near >= window.retainedStart() && !window.pairIn('$', 'C', near, at)) {
        if (!signature) return false;
        if (window.take(candidate, RecordBytes) == RecordBytes) return true;
      }
      uint32_t stop = 0;
      if (!stopBefore(window, from, at, &stop)) break;
      window.moveTo(stop);
      Walk walk = walkChain(window, candidate, at, true);
      if (walk == Walk::Found) return true;
      if (walk == Walk::End) return false;
      if (walk == Walk::Unsure) break;
      from = window.position();
    }
  }
  memset(candidate, 0, sizeof *candidate);
  ScanWindow window(file, start, ScanWindow::WholeImageCapacity, tap);
  return walkChain(window, candidate, 0xFFFFFFFFu, false) == Walk::Found;
}

}  // namespace

// The scan goes byte by byte in effect: a "$" not followed by "C" lets the
// next byte be looked at again, and a "$C" that opens no record is passed
// over together with the 64 bytes read for it. A short read at the end of
// the file leaves the rest of the read buffer as the last candidate left it.
ModelCheckResult checkModelInFile(plat::File* file, int16_t minMajor, int16_t minMinor,
                                  String currentModel, CopyTap* tap) {
  BiosInfoRecord candidate;
  memset(&candidate, 0, sizeof candidate);
  uint32_t start = appendedDataStart(file);
  plat::stdoutLine("Program is finding ModelName...");
  bool found = findImageRecord(file, start, &candidate, tap);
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
PlaceOffsetSearch findPlaceOffsetInFile(plat::File* file, PlaceOffset* record, uint32_t* at, CopyTap* tap) {
  PlaceOffset candidate;
  memset(&candidate, 0, sizeof candidate);
  uint32_t start = appendedDataStart(file);
  ScanWindow window(file, start, ScanWindow::DefaultCapacity, tap);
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

bool placeOffsetBehindLoadImage(plat::File* file, PlaceOffset* record, uint32_t* at) {
  *at = appendedDataStart(file);
  if (!plat::seek(file, static_cast<int32_t>(*at), plat::Seek::Start)) return false;
  if (plat::read(file, record, sizeof *record) != sizeof *record) return false;
  return memcmp(record->Signature, PlaceOffsetSignature, sizeof PlaceOffsetSignature) == 0;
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
