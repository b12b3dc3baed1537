// BiosInfo's search of E0000h-FFFFFh: the lowest record whose sum is 0 wins,
// candidates with a bad sum are passed over, and nothing outside the area
// counts.
#include <gtest/gtest.h>

#include <string>

#include "firmware/bios_info.h"
#include "rom_board.h"

namespace {

using fwtest::Bytes;
using fwtest::bytesOf;
using fwtest::record;
using fwtest::textOf;

using Placed = sim::RawRegion;

Bytes badSum(const std::string& model) {
  Bytes b = bytesOf(record(model));
  b[63] ^= 0x01;
  return b;
}

// Flipping the low bit of byte 63 moves the byte sum off zero by one, so the signature still
// matches while the sum check rejects the candidate.
TEST(BiosInfoSearch, WhichRecordIsTaken) {
  struct Case { const char* what; std::vector<Placed> placed; const char* model; };
  // INNER overwrites OUTER's bytes from offset 20h on, so after rejecting a candidate the search
  // must go on at the next address, not past the candidate's length.
  const Case cases[] = {
      {"one record", {{0xF8000, bytesOf(record("ONE"))}}, "ONE"},
      {"a bad sum first is passed over",
       {{0xE4000, badSum("BAD")}, {0xF0000, bytesOf(record("GOOD"))}}, "GOOD"},
      {"several bad sums first",
       {{0xE0000, badSum("B1")}, {0xE0010, badSum("B2")}, {0xE0100, badSum("B3")},
        {0xFFFC0, bytesOf(record("LAST"))}}, "LAST"},
      {"two valid: the lower address", {{0xF0000, bytesOf(record("HIGH"))}, {0xE8000, bytesOf(record("LOW"))}}, "LOW"},
      {"at the first address of the area", {{0xE0000, bytesOf(record("FIRST"))}}, "FIRST"},
      {"a bare signature before a record",
       {{0xE1000, Bytes{'$', 'C', 'N', '1', '3', '6', '8', '$'}}, {0xE2000, bytesOf(record("REAL"))}}, "REAL"},
      {"overlapping: a bad candidate whose bytes hold a valid one",
       {{0xE9000, badSum("OUTER")}, {0xE9020, bytesOf(record("INNER"))}}, "INNER"},
  };
  // A fresh board per case keeps one case's placements out of the next, and BiosInfo searches in
  // its constructor, so it is built after placing.
  for (const Case& c : cases) {
    fwtest::RomBoard rom;
    rom.place(c.placed);
    BiosInfo info;
    EXPECT_EQ(info.found, 1) << c.what;
    EXPECT_EQ(info.searchResult, 1) << c.what;
    EXPECT_EQ(textOf(info.modelName), c.model) << c.what;
  }
}

TEST(BiosInfoSearch, NoValidRecordLeavesTheTextsBlank) {
  struct Case { const char* what; std::vector<Placed> placed; };
  const Case cases[] = {
      {"nothing at all", {}},
      {"only bad sums", {{0xE0000, badSum("A")}, {0xF0000, badSum("B")}}},
      {"a record below the area", {{0xD0000, bytesOf(record("BELOW"))}}},
      {"a signature straddling the area's start", {{0xDFFFC, bytesOf(record("STRADDLE"))}}},
      // Its last 16 bytes lie past FFFFFh, where the firmware does not look.
      {"a record running past the area's end (FFFD0h)", {{0xFFFD0, bytesOf(record("CROSSES"))}}},
      {"a record whose last byte lies past the area's end (FFFC1h)", {{0xFFFC1, bytesOf(record("BYONE"))}}},
  };
  for (const Case& c : cases) {
    fwtest::RomBoard rom;
    rom.place(c.placed);
    BiosInfo info;
    EXPECT_EQ(info.found, 0) << c.what;
    EXPECT_EQ(info.searchResult, 0) << c.what;
    // With no record found, each of the four texts still reports a length of 512 while holding no
    // text.
    for (const String* s : {&info.modelName, &info.model, &info.biosVersion, &info.biosDate}) {
      EXPECT_EQ(s->length(), 512) << c.what;
      EXPECT_TRUE(s->isEmpty()) << c.what;
    }
  }
}

TEST(BiosInfoSearch, RecordIsCopiedWithItsRawMinimum) {
  // Version and Size are not checked, and the minimum is taken as it stands.
  sim::FirmwareRecord r = record("RAW", "P2.05", "2016/03/09", "254.128");
  r.version = 7;
  r.size = 99;
  // Changing version and size breaks the zero sum, hence the reseal; F4321h, off any 16-byte
  // boundary, shows the search tries more than paragraph starts.
  r = fwtest::resealed(r);
  fwtest::RomBoard rom;
  rom.place(0xF4321, bytesOf(r));
  BiosInfo info;
  ASSERT_EQ(info.found, 1);
  // The minimum "254.128" is split into major 254 and minor 128, and the stored record matches the
  // placed bytes exactly, version 7 and size 99 included.
  EXPECT_EQ(info.minMajor, 254);
  EXPECT_EQ(info.minMinor, 128);
  EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(&info.record),
                  reinterpret_cast<const uint8_t*>(&info.record) + sizeof info.record),
            bytesOf(r));
}

TEST(BiosInfoSearch, EachBiosInfoSearchesAgain) {
  fwtest::RomBoard rom;
  rom.place(0xF0000, bytesOf(record("FIRST")));
  BiosInfo first;
  // The newer record lies below the first, so it wins a fresh search; the first BiosInfo keeps
  // what it found when it was built.
  rom.place(0xE0000, bytesOf(record("NEWER")));
  BiosInfo second;
  EXPECT_EQ(textOf(first.modelName), "FIRST");
  EXPECT_EQ(textOf(second.modelName), "NEWER");
}

}  // namespace
