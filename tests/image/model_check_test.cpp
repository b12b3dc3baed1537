// checkModelInFile: which record the scan takes, the model comparison, the
// version rule, the lines it writes and where it leaves the read position.
#include <gtest/gtest.h>

#include <string>

#include "app/image_checks.h"
#include "image_files.h"
#include "platform/host/host.h"

namespace {

using imagetest::Bytes;
using imagetest::bytesOf;
using imagetest::concat;
using imagetest::filler;
using imagetest::makeRecord;
using imagetest::text;

const uint32_t LoadSize = 1000;  // bytes of the program's own load image

struct Outcome {
  ModelCheckResult result;
  std::string lines;
  uint32_t position;
};

class ModelCheck : public testing::Test {
 protected:
  Outcome run(const Bytes& appended, const char* current, int16_t minMajor = 2, int16_t minMinor = 0,
          const char* plantedModel = "PLANTED") {
    plat::File* f = drive_.open(concat({imagetest::loadImage(LoadSize, plantedModel), appended}));
    plat::host::resetOutput();
    ModelCheckResult r = checkModelInFile(f, minMajor, minMinor, String(current));
    return {r, plat::host::output().stdoutText, plat::position(f)};
  }
  imagetest::Drive drive_;
};

TEST_F(ModelCheck, ModelNamesCompareWithoutCaseAndSurroundingBlanks) {
  struct Case { Bytes field; const char* current; ModelCheckResult result; };
  const Case cases[] = {
      {text("PENNARO-X1"), "PENNARO-X1", Supported},
      {text("pennaro-x1"), "PENNARO-X1", Supported},
      {text("  PENNARO-X1\t"), "PENNARO-X1", Supported},
      {text("\t Pennaro-X1 "), "  pennaro-X1\t", Supported},
      {text("PENNARO-X1."), "PENNARO-X1", OtherModel},  // the full stop stays
      {text("PENNARO X1"), "PENNARO-X1", OtherModel},
      {text("PENNARO-X1"), "PENNARO-X10", OtherModel},
      {text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), "abcdefghijklmnopqrstuvwxyz012345", Supported},
      {text("\xe9T\xc9"), "\xc9T\xc9", OtherModel},  // only a to z are folded
  };
  for (const Case& c : cases) {
    Outcome r = run(bytesOf(imagetest::makeRecordRaw(c.field, 2, 5)), c.current, 2, 0);
    EXPECT_EQ(r.result, c.result) << c.current;
  }
}

TEST_F(ModelCheck, VersionAgainstTheRunningFirmwaresMinimum) {
  struct Case { uint8_t major, minor; int16_t minMajor, minMinor; ModelCheckResult result; };
  const Case cases[] = {
      {2, 5, 2, 5, Supported},     {2, 4, 2, 5, VersionTooOld}, {3, 0, 2, 99, Supported},
      {1, 99, 2, 0, VersionTooOld}, {2, 6, 2, 5, Supported},    {0, 0, 0, 0, Supported},
      {255, 255, 255, 255, Supported},
  };
  for (const Case& c : cases) {
    Outcome r = run(bytesOf(makeRecord("M1", c.major, c.minor)), "M1", c.minMajor, c.minMinor);
    EXPECT_EQ(r.result, c.result) << int(c.major) << "." << int(c.minor) << " min " << c.minMajor
                                  << "." << c.minMinor;
  }
}

TEST_F(ModelCheck, LinesOfAMatchingModel) {
  Outcome r = run(concat({filler(10), bytesOf(makeRecord(" demo-1 ", 2, 5))}), "DEMO-1", 2, 7);
  EXPECT_EQ(r.result, VersionTooOld);
  EXPECT_EQ(r.lines,
            "Program is finding ModelName...\n"
            "ROMModelName =  demo-1 \n"
            "CurrentModelName = DEMO-1\n"
            "ROMModelName =  demo-1 \n"
            "ProjectMajorVersion = 2, ProjectMinorVersion = 5\n"
            "CurBIOSMinMajor = 2, CurBIOSMinMinor = 7\n");
}

TEST_F(ModelCheck, LinesOfAnotherModelAndOfNoRecord) {
  Outcome other = run(bytesOf(makeRecord("OTHER", 2, 5)), "DEMO-1");
  EXPECT_EQ(other.result, OtherModel);
  EXPECT_EQ(other.lines,
            "Program is finding ModelName...\n"
            "ROMModelName = OTHER\n"
            "CurrentModelName = DEMO-1\n"
            "ROMModelName = OTHER\n");
  Outcome none = run(filler(300), "DEMO-1");
  EXPECT_EQ(none.result, OtherModel);
  EXPECT_EQ(none.lines, "Program is finding ModelName...\n");
}

TEST_F(ModelCheck, ModelFieldWithoutTerminatorIsTakenWhole) {
  Bytes field = text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  Outcome r = run(bytesOf(imagetest::makeRecordRaw(field, 2, 5)), "X");
  EXPECT_NE(r.lines.find("ROMModelName = ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n"), std::string::npos);
}

// Which record the scan stops at, and where the read position is left.
TEST_F(ModelCheck, ScanTakesTheFirstSignatureAtItsOwnDollar) {
  Bytes mine = bytesOf(makeRecord("MINE", 3, 0));
  Bytes other = bytesOf(makeRecord("OTHER", 3, 0));
  Bytes broken = mine;
  broken[7] = '#';  // "$CN1368#"
  struct Case { const char* what; Bytes appended; ModelCheckResult result; long recordAt; };
  const Case cases[] = {
      {"record first", concat({mine, filler(40)}), Supported, 0},
      {"a '$C' 10 bytes before hides it", concat({text("$CX"), filler(7), mine}), OtherModel, -1},
      {"a '$C' 63 bytes before hides it", concat({text("$C"), filler(61), mine}), OtherModel, -1},
      {"a '$C' 64 bytes before does not", concat({text("$C"), filler(62), mine}), Supported, 64},
      {"one more '$' before it", concat({text("$"), mine}), Supported, 1},
      {"three more '$' before it", concat({text("$$$"), mine}), Supported, 3},
      {"a '$' and 'C' apart", concat({text("$ C"), mine}), Supported, 3},
      {"another model first wins", concat({other, mine}), OtherModel, 0},
      {"the matching one first wins", concat({mine, other}), Supported, 0},
      {"a broken signature is passed over", concat({broken, mine}), Supported, 64},
      {"no record", filler(500), OtherModel, -1},
      {"nothing appended", Bytes(), OtherModel, -1},
      {"a '$' last", text("abc$"), OtherModel, -1},
      {"'$C' last", text("abc$C"), OtherModel, -1},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.appended, "MINE", 2, 0, "MINE");  // the load image holds a matching record too
    EXPECT_EQ(r.result, c.result) << c.what;
    bool found = r.lines.find("ROMModelName") != std::string::npos;
    EXPECT_EQ(found, c.recordAt >= 0) << c.what;
    uint32_t end = LoadSize + static_cast<uint32_t>(c.appended.size());
    uint32_t expected = c.recordAt >= 0 ? LoadSize + static_cast<uint32_t>(c.recordAt) + 64 : end;
    EXPECT_EQ(r.position, expected) << c.what;
  }
}

TEST_F(ModelCheck, RecordCutShortByTheEndOfTheFile) {
  // The signature is whole, the model field only partly there: the rest of
  // the read buffer holds zeros from the start.
  Bytes record = bytesOf(makeRecord("PENNARO", 2, 5));
  Bytes appended(record.begin(), record.begin() + 14);  // signature, two bytes, "PENN"
  Outcome r = run(appended, "PENN");
  EXPECT_NE(r.lines.find("ROMModelName = PENN\n"), std::string::npos);
  EXPECT_EQ(r.result, VersionTooOld);  // version 0.00 from the zeros
  EXPECT_EQ(r.position, LoadSize + 14);
}

TEST_F(ModelCheck, FileWithoutMzHeaderIsSearchedFromItsStart) {
  plat::File* f = drive_.open(concat({text("ZM"), filler(30), bytesOf(makeRecord("Z", 2, 0))}));
  EXPECT_EQ(checkModelInFile(f, 2, 0, String("Z")), Supported);
  EXPECT_EQ(plat::position(f), 32u + 64u);
}

TEST_F(ModelCheck, RecordBeyondTheFirstReadWindow) {
  // Records far into a large image, and a decoy that straddles the point
  // where the reads of the file are cut into blocks.
  for (uint32_t at : {4000u, 4094u, 4095u, 4096u, 4097u, 20000u, 32766u, 32767u, 32768u, 32769u, 70000u}) {
    Bytes appended = filler(at + 200);
    Bytes rec = bytesOf(makeRecord("FAR", 2, 0));
    std::copy(rec.begin(), rec.end(), appended.begin() + at);
    appended[at - 30] = '$';
    appended[at - 29] = 'C';  // hides the record
    Outcome hidden = run(appended, "FAR");
    EXPECT_EQ(hidden.result, OtherModel) << at;
    appended[at - 29] = 'c';
    Outcome found = run(appended, "FAR");
    EXPECT_EQ(found.result, Supported) << at;
    EXPECT_EQ(found.position, LoadSize + at + 64) << at;
  }
}

}  // namespace
