#include "reference_scan.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/mz_header.h"

namespace imagetest {
namespace {

std::string upperTrimmed(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

uint32_t referenceAppendedStart(plat::File* file) {
  MzHeader header;  // a whole MZ header, or the file has none
  std::memset(&header, 0, sizeof header);
  plat::seek(file, 0, plat::Seek::Start);
  if (plat::read(file, &header, sizeof header) != sizeof header || !isMzHeader(header)) return 0;
  return mzLoadImageEnd(header);
}

ModelCheckResult referenceCheckModel(plat::File* file, int16_t minMajor, int16_t minMinor,
                                     const std::string& currentModel, std::string& lines) {
  char model[32] = {};
  uint8_t buf[64] = {};
  plat::seek(file, static_cast<int32_t>(referenceAppendedStart(file)), plat::Seek::Start);
  lines += "Program is finding ModelName...\n";
  // The end of the file ends the scan without a record; a failing read ends
  // it with a read error.
  const ModelCheckResult ended = OtherModel;
  for (;;) {
    int c = plat::readByte(file);
    if (c < 0) return plat::readFailed(file) ? ReadError : ended;
    if (c != '$') continue;
    int d = plat::readByte(file);
    if (d < 0) return plat::readFailed(file) ? ReadError : ended;
    if (d != 'C') {
      plat::seek(file, -1, plat::Seek::Current);
      continue;
    }
    plat::seek(file, -2, plat::Seek::Current);
    plat::read(file, buf, 64);
    if (plat::readFailed(file)) return ReadError;
    if (std::memcmp(buf, "$CN1368$", 8) == 0) break;
  }
  std::memcpy(model, buf + 10, 32);
  std::string image(model, strnlen(model, 32));
  lines += "ROMModelName = " + image + "\n";
  lines += "CurrentModelName = " + currentModel + "\n";
  lines += "ROMModelName = " + image + "\n";
  if (upperTrimmed(image) != upperTrimmed(currentModel)) return OtherModel;
  int major = buf[43], minor = buf[44];
  lines += "ProjectMajorVersion = " + std::to_string(major) + ", ProjectMinorVersion = " +
           std::to_string(minor) + "\n";
  lines += "CurBIOSMinMajor = " + std::to_string(minMajor) + ", CurBIOSMinMinor = " +
           std::to_string(minMinor) + "\n";
  if (major > minMajor || (major == minMajor && minor >= minMinor)) return Supported;
  return VersionTooOld;
}

PlaceOffsetSearch referenceFindPlaceOffset(plat::File* file, uint8_t record[23]) {
  uint8_t buf[23] = {};
  plat::seek(file, static_cast<int32_t>(referenceAppendedStart(file)), plat::Seek::Start);
  for (;;) {
    int c = plat::readByte(file);
    if (c < 0) return plat::readFailed(file) ? PlaceOffsetSearch::ReadError : PlaceOffsetSearch::Missing;
    if (c != '$') continue;
    plat::seek(file, -1, plat::Seek::Current);
    plat::read(file, buf, 23);
    if (plat::readFailed(file)) return PlaceOffsetSearch::ReadError;
    if (std::memcmp(buf, "$OFFSET$", 8) == 0) {
      std::memcpy(record, buf, 23);
      return PlaceOffsetSearch::Found;
    }
  }
}

}  // namespace imagetest

namespace imagetest {

std::vector<Candidate> referencePairTrace(plat::File* file, uint32_t start, uint8_t first,
                                          uint8_t second, uint16_t take, uint32_t& endPosition) {
  std::vector<Candidate> trace;
  plat::seek(file, static_cast<int32_t>(start), plat::Seek::Start);
  for (;;) {
    int c = plat::readByte(file);
    if (c < 0) break;
    if (c != first) continue;
    int d = plat::readByte(file);
    if (d < 0) break;
    if (d != second) {
      plat::seek(file, -1, plat::Seek::Current);
      continue;
    }
    plat::seek(file, -2, plat::Seek::Current);
    uint32_t at = plat::position(file);
    std::string bytes(take, '\0');
    bytes.resize(plat::read(file, bytes.data(), take));
    trace.push_back({at, bytes});
  }
  endPosition = plat::position(file);
  return trace;
}

std::vector<Candidate> referenceByteTrace(plat::File* file, uint32_t start, uint8_t mark,
                                          uint16_t take, uint32_t& endPosition) {
  std::vector<Candidate> trace;
  plat::seek(file, static_cast<int32_t>(start), plat::Seek::Start);
  for (;;) {
    int c = plat::readByte(file);
    if (c < 0) break;
    if (c != mark) continue;
    plat::seek(file, -1, plat::Seek::Current);
    uint32_t at = plat::position(file);
    std::string bytes(take, '\0');
    bytes.resize(plat::read(file, bytes.data(), take));
    trace.push_back({at, bytes});
  }
  endPosition = plat::position(file);
  return trace;
}

}  // namespace imagetest
