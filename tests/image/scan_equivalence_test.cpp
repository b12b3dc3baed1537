// The block-read searches against the byte-at-a-time algorithm on crafted
// files dense with near-misses: the same results, lines, records and final
// read positions, also when the file ends in the middle of a candidate or a
// read fails part way.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/image_checks.h"
#include "app/scan_window.h"
#include "image_files.h"
#include "platform/host/host.h"
#include "reference_scan.h"

namespace {

using imagetest::Bytes;
using imagetest::Candidate;

// Appended data made of pieces that the scans stop at or almost stop at.
Bytes craftedData(std::mt19937& rng, size_t size) {
  static const char* const pieces[] = {"$", "C", "$C", "$$C", "$CN1368", "$CN1368$", "$OFFSET",
                                       "$OFFSET$", "$$OFFSET$", "$C$C", "N1368$"};
  Bytes data;
  std::uniform_int_distribution<int> kind(0, 9), any(0, 255), run(0, 3000);
  while (data.size() < size) {
    Bytes piece;
    switch (kind(rng)) {
      case 0: case 1: piece = imagetest::text(pieces[rng() % std::size(pieces)]); break;
      case 2: piece = imagetest::bytesOf(imagetest::makeRecord(rng() % 2 ? "EQ" : "eq.", rng() % 4, rng() % 4)); break;
      case 3: piece = imagetest::bytesOf(imagetest::makeRecord("OTHER", 2, 0)); break;
      case 4: piece = imagetest::placeOffsetBytes(static_cast<uint32_t>(rng()), "IMG"); break;
      case 5: piece = imagetest::filler(run(rng) % (rng() % 8 ? 70 : 3000)); break;
      default: piece.assign(1 + rng() % 40, 0); for (uint8_t& b : piece) b = static_cast<uint8_t>(any(rng));
    }
    data.insert(data.end(), piece.begin(), piece.end());
  }
  data.resize(size);
  return data;
}

Bytes craftedFile(std::mt19937& rng) {
  static const uint32_t loadSizes[] = {28, 200, 512, 513, 1000};
  Bytes file = imagetest::loadImage(loadSizes[rng() % std::size(loadSizes)], "EQ");
  if (rng() % 10 == 0) file[0] = 'z';  // no MZ header: the whole file is scanned
  Bytes data = craftedData(rng, rng() % 3 ? rng() % 600 : rng() % 14000);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

class ScanEquivalence : public testing::Test {
 protected:
  void TearDown() override { plat::host::diskFaults() = {}; }
  imagetest::Drive drive_;
};

// With a byte that cannot be read, the byte-at-a-time scan that reaches it
// ends with a read error, and so must the block-read scan. The block-read
// scan reads ahead, so it may also meet the byte when the byte-at-a-time
// scan stops before it, but never more than one window ahead; otherwise
// both agree in everything.
TEST_F(ScanEquivalence, ChecksMatchTheByteAtATimeAlgorithm) {
  std::mt19937 rng(20160309);
  int found = 0, placeOffsets = 0, readErrors = 0;
  const uint32_t modelAhead = ScanWindow::WholeImageCapacity;  // the model check's window
  const uint32_t ahead = ScanWindow::DefaultCapacity;            // the Place_Offset search's
  for (int i = 0; i < 400; ++i) {
    Bytes file = craftedFile(rng);
    long long fault = rng() % 5 == 0 ? static_cast<long long>(1000 + rng() % (file.size() + 1)) : -1;
    plat::host::diskFaults().readErrorAt = fault;
    const std::string name = "F" + std::to_string(i) + ".EXE";
    plat::File* f = drive_.open(file, name);
    plat::File* ref = plat::openRead(("\\" + name).c_str());  // the yardstick reads its own handle
    ASSERT_NE(ref, nullptr);
    int16_t minMajor = static_cast<int16_t>(rng() % 4), minMinor = static_cast<int16_t>(rng() % 4);

    plat::host::resetOutput();
    ModelCheckResult result = checkModelInFile(f, minMajor, minMinor, String(" EQ"));
    std::string lines = plat::host::output().stdoutText;
    std::string refLines;
    ModelCheckResult refResult = imagetest::referenceCheckModel(ref, minMajor, minMinor, " EQ", refLines);
    if (result == ReadError && refResult != ReadError) {
      ASSERT_LT(fault, static_cast<long long>(plat::position(ref)) + modelAhead) << i;
      ASSERT_EQ(lines, "Program is finding ModelName...\n") << i;
    } else {
      ASSERT_EQ(result, refResult) << i;
      if (result != ReadError) {
        ASSERT_EQ(lines, refLines) << i;
      }
      ASSERT_EQ(plat::position(f), plat::position(ref)) << i;
    }
    found += result != OtherModel && result != ReadError;
    readErrors += result == ReadError;
    plat::close(ref);  // f stays with the drive, which closes it

    // Fresh handles: a read error stays with the handle it happened on.
    f = plat::openRead(("\\" + name).c_str());
    ref = plat::openRead(("\\" + name).c_str());
    ASSERT_TRUE(f != nullptr && ref != nullptr);
    uint8_t record[23], refRecord[23];
    std::memset(record, 0x3C, sizeof record);
    std::memset(refRecord, 0x3C, sizeof refRecord);
    PlaceOffsetSearch search = findPlaceOffsetInFile(f, reinterpret_cast<PlaceOffset*>(record));
    PlaceOffsetSearch refSearch = imagetest::referenceFindPlaceOffset(ref, refRecord);
    if (search == PlaceOffsetSearch::ReadError && refSearch != PlaceOffsetSearch::ReadError) {
      ASSERT_LT(fault, static_cast<long long>(plat::position(ref)) + ahead) << i;
      std::memset(refRecord, 0x3C, sizeof refRecord);  // a read error leaves the caller's buffer alone
    } else {
      ASSERT_EQ(search, refSearch) << i;
      if (search != PlaceOffsetSearch::ReadError) {
        ASSERT_EQ(plat::position(f), plat::position(ref)) << i;
      }
    }
    ASSERT_EQ(0, std::memcmp(record, refRecord, sizeof record)) << i;
    placeOffsets += search == PlaceOffsetSearch::Found;
    plat::close(ref);
    plat::close(f);
  }
  // The crafted files reach every outcome of both searches.
  EXPECT_GT(found, 20);
  EXPECT_LT(found, 380);
  EXPECT_GT(placeOffsets, 20);
  EXPECT_LT(placeOffsets, 380);
  EXPECT_GT(readErrors, 5);
}

// Files over several of the model check's windows, mostly noise, with the
// crafted pieces sparse: records, "$C" close before them and the end of the
// file fall on every side of a refill, and the check skips from signature
// to signature between them.
TEST_F(ScanEquivalence, LongFilesAcrossWindowRefills) {
  std::mt19937 rng(20170102);
  std::uniform_int_distribution<int> any(0, 255);
  int found = 0;
  for (int i = 0; i < 40; ++i) {
    Bytes file = imagetest::loadImage(512, "EQ");
    size_t size = 40000 + rng() % 150000;
    while (file.size() < size) {
      Bytes noise(rng() % 40000);
      for (uint8_t& b : noise) b = static_cast<uint8_t>(any(rng));
      Bytes piece = craftedData(rng, 20 + rng() % 300);
      file.insert(file.end(), noise.begin(), noise.end());
      file.insert(file.end(), piece.begin(), piece.end());
    }
    file.resize(size);
    const std::string name = "L" + std::to_string(i) + ".EXE";
    plat::File* f = drive_.open(file, name);
    plat::File* ref = plat::openRead(("\\" + name).c_str());
    ASSERT_NE(ref, nullptr);
    plat::host::resetOutput();
    ModelCheckResult result = checkModelInFile(f, 1, 0, String("EQ"));
    std::string lines = plat::host::output().stdoutText;
    std::string refLines;
    ASSERT_EQ(result, imagetest::referenceCheckModel(ref, 1, 0, "EQ", refLines)) << i;
    ASSERT_EQ(lines, refLines) << i;
    ASSERT_EQ(plat::position(f), plat::position(ref)) << i;
    found += result != OtherModel;
    plat::close(ref);
  }
  EXPECT_GT(found, 5);
}

// Small windows refill often: candidates straddle every kind of refill point.
TEST_F(ScanEquivalence, WindowOfAnySizeSeesEveryCandidate) {
  std::mt19937 rng(1368);
  const uint16_t capacities[] = {ScanWindow::MinCapacity, 129, 131, 200, ScanWindow::DefaultCapacity};
  for (int i = 0; i < 60; ++i) {
    Bytes file = craftedData(rng, rng() % 5000);
    plat::File* f = drive_.open(file, "W" + std::to_string(i) + ".BIN");
    uint32_t start = static_cast<uint32_t>(rng() % 50);
    uint32_t refPairEnd = 0, refByteEnd = 0;
    std::vector<Candidate> refPairs = imagetest::referencePairTrace(f, start, '$', 'C', 64, refPairEnd);
    std::vector<Candidate> refBytes = imagetest::referenceByteTrace(f, start, '$', 23, refByteEnd);
    for (uint16_t capacity : capacities) {
      std::vector<Candidate> pairs, bytes;
      {
        ScanWindow window(f, start, capacity);
        char buffer[64];
        while (window.findPair('$', 'C')) {
          uint32_t at = window.position();
          pairs.push_back({at, std::string(buffer, window.take(buffer, 64))});
        }
      }
      ASSERT_EQ(pairs, refPairs) << i << " " << capacity;
      ASSERT_EQ(plat::position(f), refPairEnd) << i << " " << capacity;
      {
        ScanWindow window(f, start, capacity);
        char buffer[23];
        while (window.findByte('$')) {
          uint32_t at = window.position();
          bytes.push_back({at, std::string(buffer, window.take(buffer, 23))});
        }
      }
      ASSERT_EQ(bytes, refBytes) << i << " " << capacity;
      ASSERT_EQ(plat::position(f), refByteEnd) << i << " " << capacity;
    }
  }
}

}  // namespace
