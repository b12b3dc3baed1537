// The block twins: every offset is a candidate, the search goes on past
// another model, and the version is held against the record's own minimum.
#include <gtest/gtest.h>

#include <cstring>

#include "app/image_checks.h"
#include "image_files.h"

namespace {

using imagetest::Bytes;
using imagetest::bytesOf;
using imagetest::concat;
using imagetest::filler;
using imagetest::makeRecord;
using imagetest::text;

ModelCheckResult check(const Bytes& block, const char* model) {
  return checkModelInBlock(block.data(), static_cast<uint32_t>(block.size()), String(model));
}

TEST(BlockChecks, NoBlock) {
  PlaceOffset record;
  std::memset(&record, 0x11, sizeof record);
  EXPECT_EQ(checkModelInBlock(nullptr, 100, String("M")), NoData);
  EXPECT_FALSE(findPlaceOffsetInBlock(nullptr, 100, &record));
  EXPECT_EQ(record.Signature[0], 0x11);
}

TEST(BlockChecks, ModelCandidates) {
  Bytes mine = bytesOf(makeRecord("mine ", 2, 5, 2, 0));
  Bytes other = bytesOf(makeRecord("OTHER", 2, 5, 2, 0));
  struct Case { const char* what; Bytes block; ModelCheckResult result; };
  const Case cases[] = {
      {"alone", mine, Supported},
      {"one byte short", Bytes(mine.begin(), mine.end() - 1), OtherModel},
      {"a '$C' just before does not hide it", concat({text("$C"), filler(3), mine}), Supported},
      {"another model first: the search goes on", concat({other, mine}), Supported},
      {"inside another record's bytes", concat({Bytes(other.begin(), other.begin() + 20), mine}), Supported},
      {"only another model", concat({filler(7), other}), OtherModel},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.block, "MINE"), c.result) << c.what;
  const uint8_t none[1] = {0};
  EXPECT_EQ(checkModelInBlock(none, 0, String("MINE")), OtherModel);
}

TEST(BlockChecks, VersionAgainstTheRecordsOwnMinimum) {
  // Each number by itself: 2.10 with minimum 1.20 is too old here.
  struct Case { uint8_t major, minor, minMajor, minMinor; ModelCheckResult result; };
  const Case cases[] = {
      {2, 5, 2, 5, Supported},  {2, 4, 2, 5, VersionTooOld}, {1, 99, 2, 0, VersionTooOld},
      {2, 10, 1, 20, VersionTooOld}, {3, 0, 2, 99, VersionTooOld}, {3, 99, 2, 99, Supported},
  };
  for (const Case& c : cases) {
    Bytes block = concat({filler(9), bytesOf(makeRecord("M", c.major, c.minor, c.minMajor, c.minMinor))});
    EXPECT_EQ(check(block, "M"), c.result) << int(c.major) << "." << int(c.minor);
  }
}

TEST(BlockChecks, PlaceOffsetAtEveryOffsetThatHoldsItWhole) {
  Bytes record = imagetest::placeOffsetBytes(0xCAFE, "NAME");
  struct Case { Bytes block; bool found; };
  const Case cases[] = {
      {record, true},
      {concat({text("$"), record}), true},  // a "$" before it hides nothing here
      {concat({filler(50), record}), true},
      {Bytes(record.begin(), record.end() - 1), false},
      {concat({filler(50), Bytes(record.begin(), record.begin() + 8)}), false},
  };
  for (const Case& c : cases) {
    PlaceOffset out;
    std::memset(&out, 0x11, sizeof out);
    EXPECT_EQ(findPlaceOffsetInBlock(c.block.data(), static_cast<uint32_t>(c.block.size()), &out), c.found);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&out);
    EXPECT_EQ(Bytes(p, p + sizeof out), c.found ? record : Bytes(23, 0x11));
  }
  PlaceOffset out;
  EXPECT_FALSE(findPlaceOffsetInBlock(record.data(), 0, &out));
}

}  // namespace
