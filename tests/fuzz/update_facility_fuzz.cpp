// The board model's update facility reading arbitrary requests and files.
//
// Input: u8 options, u8 file count (up to 4), each file as u8 name choice,
// u16 length and bytes, then the request data. Options: bit 0 makes the
// header consistent (kind 2, TotalSize the data's size), bit 1 replaces the
// path by a written file's DOS path (the next byte chooses), so the checks
// behind the header are reached often. After the warm restart the variable
// must be gone, a refused request must leave the ROM as it was, and an
// applied one must have flashed a valid record of the board's model that
// the named image holds behind the place offset.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_bench.h"
#include "fuzz_input.h"
#include "sim/board.h"
#include "sim/fw/firmware_record.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint32_t RecordAt = 0xF8000;  // the board's firmware record
const size_t RecordSize = 64;
const size_t HeaderSize = 9;  // of the request, before the path
const std::u16string VariableName = u"KovLumUtility";
const sim::Guid VariableGuid = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                                0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};
// Host names of the files, and the DOS paths that name them.
const char* const HostNames[] = {"UPDATE.EXE",   "ABCDEFGH.EXE", "TOOLS/UPDATE.EXE",
                                 "UPDATE~1.EXE", "a.exe",        "TOOLS/B.EXE"};
const char* const DosPaths[] = {"\\UPDATE.EXE",   "\\ABCDEFGH.EXE", "\\TOOLS\\UPDATE.EXE",
                                "\\UPDATE~1.EXE", "\\A.EXE",        "\\tools\\b.exe"};
const size_t Names = sizeof HostNames / sizeof HostNames[0];

sim::BoardSpec demoBoard() {
  sim::BoardSpec desc = fuzz::leanSpec();
  desc.firmware = sim::FirmwareSpec{"DEMO-BOARD", "P2.05", "2016/03/09", "2.00", RecordAt};
  return desc;
}

Bytes romRecord(sim::Board& b) {
  Bytes r(RecordSize);
  for (size_t i = 0; i < RecordSize; ++i) r[i] = b.memory().read8(uint32_t(RecordAt + i));
  return r;
}

// The header's own checks, which need no file.
bool headerSound(const Bytes& d) {
  if (d.size() < HeaderSize || d[0] != 2 || d[3] != d.size()) return false;
  size_t pathBytes = d.size() - HeaderSize;
  if (pathBytes == 0 || pathBytes % 2) return false;
  for (size_t i = HeaderSize; i < d.size(); i += 2) {
    uint16_t c = uint16_t(d[i] | d[i + 1] << 8);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return d[HeaderSize] == '\\' && d[HeaderSize + 1] == 0;
}

// Whether some written file holds record as its first record at or behind
// the place offset.
bool imageHolds(const std::map<size_t, Bytes>& files, uint32_t placeOffset, const Bytes& record) {
  for (const auto& [name, f] : files) {
    if (placeOffset >= f.size()) continue;
    long at = sim::findRecordSignature(f.data(), f.size(), placeOffset);
    if (at >= 0 && size_t(at) + RecordSize <= f.size() &&
        std::equal(record.begin(), record.end(), f.begin() + at)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t options = in.u8();
  fuzz::DriveFolder drive;
  std::map<size_t, Bytes> files;  // by name: a name written again holds the later bytes
  for (uint8_t n = in.u8() % 5; n > 0; --n) {
    size_t name = in.u8() % Names;
    files[name] = in.bytes(in.u16());
    drive.write(HostNames[name], files[name]);
  }
  uint8_t chosen = in.u8();
  Bytes request = in.rest();
  if (options & 2) {
    request.resize(HeaderSize);
    for (const char* p = DosPaths[chosen % Names]; *p; ++p) {
      request.push_back(uint8_t(*p));
      request.push_back(0);
    }
  }
  if ((options & 1) && request.size() >= HeaderSize && request.size() <= 0xFF) {
    request[0] = 2;
    request[3] = uint8_t(request.size());
  }

  static fuzz::SharedBoard bench(demoBoard(), false);
  bench.reset();
  sim::Board& board = bench.board();
  Bytes before = romRecord(board);
  const uint32_t Attributes = 7;  // non-volatile, boot-service and runtime access
  board.variables().set(sim::Variable{VariableName, VariableGuid, Attributes, request});
  board.warmRestart(drive.root());

  FUZZ_CHECK(board.restart().has_value() && board.restart()->resetFlag == 0);
  FUZZ_CHECK(board.variables().find(VariableName, VariableGuid) == nullptr);  // taken up
  FUZZ_CHECK(board.update().has_value());
  const sim::UpdateResult& u = *board.update();
  Bytes after = romRecord(board);
  if (!u.applied) {
    FUZZ_CHECK(!u.reason.empty() && after == before);
    return 0;
  }
  FUZZ_CHECK(u.reason.empty() && headerSound(request));
  FUZZ_CHECK(u.flags == (request[1] | request[2] << 8));
  FUZZ_CHECK(u.placeOffset == uint32_t(request[4] | request[5] << 8 | request[6] << 16 |
                                       uint32_t(request[7]) << 24));
  sim::FirmwareRecord flashed;
  std::memcpy(&flashed, after.data(), RecordSize);
  FUZZ_CHECK(sim::recordValid(flashed) && sim::recordModel(flashed) == "DEMO-BOARD");
  FUZZ_CHECK(u.newVersion == sim::recordVersion(flashed));
  FUZZ_CHECK(imageHolds(files, u.placeOffset, after));
  return 0;
}
