// The texts and numbers BiosInfo makes from the record: model name and
// model, version and date.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/bios_info.h"
#include "rom_board.h"

namespace {

using fwtest::bytesOf;
using fwtest::record;
using fwtest::textOf;

// A board whose only record is r.
struct RecordBoard : fwtest::RomBoard {
  explicit RecordBoard(const sim::FirmwareRecord& r) { place(0xF8000, bytesOf(fwtest::resealed(r))); }
};

// A BiosInfo over that board: the base is built, record and all, before info searches.
struct Built : RecordBoard {
  using RecordBoard::RecordBoard;
  BiosInfo info;
};

TEST(BiosInfoText, ModelNameAndModel) {
  struct Case { std::string field; const char* modelName; const char* model; };
  const Case cases[] = {
      {"DEMO-BOARD", "DEMO-BOARD", "DEMO-BOARD"},
      {std::string("  NAME..\0\0", 10), "NAME..", "NAME"},   // blanks go, the full stops only from model
      {"\tX Y\t ", "X Y", "X Y"},                               // inner blanks stay
      {"A.B.", "A.B.", "A.B"},                                   // inner full stops stay
      {"....", "....", ""},
      {"", "", ""},                                              // all NUL
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},                      // 32 characters, no NUL
      {"NAME. ", "NAME.", "NAME"},
  };
  for (const Case& c : cases) {
    sim::FirmwareRecord r = record("X");
    std::memset(r.modelName, 0, sizeof r.modelName);
    std::memcpy(r.modelName, c.field.data(), c.field.size());
    Built b(r);
    ASSERT_EQ(b.info.found, 1) << c.modelName;
    EXPECT_EQ(textOf(b.info.modelName), c.modelName);
    EXPECT_EQ(b.info.modelName.length(), static_cast<int16_t>(std::strlen(c.modelName)));  // exact
    EXPECT_EQ(textOf(b.info.model), c.model) << c.modelName;
    EXPECT_EQ(b.info.model.length(), static_cast<int16_t>(std::strlen(c.model))) << c.modelName;
  }
}

TEST(BiosInfoText, VersionText) {
  struct Case { char phase; uint8_t major, minor; char revision; const char* text; };
  const Case cases[] = {
      {'P', 2, 5, '\0', "P2.05"}, {'P', 2, 5, '0', "P2.05"},     {'P', 2, 5, 'B', "P2.05B"},
      {'P', 12, 40, '\0', "P12.40"}, {'P', 2, 0, '\0', "P2.00"}, {'T', 255, 255, 'Z', "T255.255Z"},
      {'P', 0, 100, '1', "P0.1001"},
  };
  for (const Case& c : cases) {
    sim::FirmwareRecord r = record("V");
    r.phaseCode = c.phase;
    r.majorVersion = c.major;
    r.minorVersion = c.minor;
    r.revision = c.revision;
    Built b(r);
    EXPECT_EQ(textOf(b.info.biosVersion), c.text);
  }
}

TEST(BiosInfoText, DateText) {
  struct Case { uint16_t year; uint8_t month, day; const char* text; };
  const Case cases[] = {{2016, 3, 9, "2016/03/09"}, {1999, 12, 31, "1999/12/31"}, {802, 1, 1, "802/01/01"}};
  for (const Case& c : cases) {
    sim::FirmwareRecord r = record("D");
    r.year = c.year;
    r.month = c.month;
    r.day = c.day;
    Built b(r);
    EXPECT_EQ(textOf(b.info.biosDate), c.text);
  }
}

}  // namespace
