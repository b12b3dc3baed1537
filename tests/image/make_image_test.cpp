// pennaro-pack make-image and list: the record built from fields, where it
// lies, refused fields, and the listing of every record with its sum.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "firmware/bios_info_record.h"
#include "firmware/record_text.h"
#include "image_files.h"
#include "tool_run.h"

namespace {

using imagetest::Bytes;
using imagetest::runPack;

class MakeImage : public testing::Test {
 protected:
  std::vector<std::string> args(const std::string& size, const std::string& version, const std::string& date,
                                const std::string& min, const std::string& model = "DEMO BOARD.") {
    return {"make-image", "--output", out_, "--size", size, "--model", model, "--version", version,
            "--date", date, "--min-version", min};
  }
  imagetest::Drive drive_;
  std::string out_ = drive_.folder() + "/IMG.BIN";
};

TEST_F(MakeImage, RecordFromFieldsAtTheEndByDefault) {
  struct Case { std::vector<std::string> extra; const char* size; size_t bytes; size_t at; uint8_t fill; };
  const Case cases[] = {
      {{}, "4K", 4096, 4096 - 64, 0xFF},
      {{"--record-offset", "0x100", "--fill", "zero"}, "1000", 1000, 0x100, 0x00},
      {{"--record-offset", "0"}, "64", 64, 0, 0xFF},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = args(c.size, "P2.05B", "2016/03/09", "1.50");
    a.insert(a.end(), c.extra.begin(), c.extra.end());
    testsupport::ProgramRun run = runPack(a);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bytes image = testsupport::readBytes(out_);
    ASSERT_EQ(image.size(), c.bytes);
    ASSERT_TRUE(isValidBiosInfoRecord(&image[c.at])) << c.at;
    BiosInfoRecord r;
    std::memcpy(&r, &image[c.at], sizeof r);
    EXPECT_STREQ(recordModelName(r).text(), "DEMO BOARD.");
    EXPECT_STREQ(recordVersionText(r).text(), "P2.05B");
    EXPECT_STREQ(recordDateText(r).text(), "2016/03/09");
    EXPECT_EQ(r.MinMajor, 1);
    EXPECT_EQ(r.MinMinor, 50);
    for (size_t i = 0; i < image.size(); ++i) {
      bool filler = i < c.at || i >= c.at + 64;
      if (filler) {
        ASSERT_EQ(image[i], c.fill) << i;
      }
    }
    EXPECT_NE(run.out.find("record at offset " + std::to_string(c.at)), std::string::npos) << run.out;
  }
}

TEST_F(MakeImage, NoiseHoldsNoDollarC) {
  std::vector<std::string> a = args("256K", "P3.00", "2020/01/31", "2.99");
  a.insert(a.end(), {"--fill", "noise", "--seed", "7"});
  ASSERT_EQ(runPack(a).exitCode, 0);
  Bytes image = testsupport::readBytes(out_);
  size_t dollars = 0;
  for (size_t i = 0; i + 1 < image.size() - 64; ++i) {
    dollars += image[i] == '$';
    ASSERT_FALSE(image[i] == '$' && image[i + 1] == 'C') << i;
  }
  EXPECT_GT(dollars, 500u);  // the noise does hold "$" bytes for the scan to stop at
  EXPECT_TRUE(isValidBiosInfoRecord(&image[image.size() - 64]));
}

TEST_F(MakeImage, RefusedFields) {
  struct Case { std::vector<std::string> args; const char* message; int exitCode = 1; };
  const Case cases[] = {
      {args("4K", "2.05", "2016/03/09", "2.00"), "version \"2.05\""},
      {args("4K", "P2.5", "2016/03/09", "2.00"), "version \"P2.5\""},
      {args("4K", "P256.00", "2016/03/09", "2.00"), "version \"P256.00\""},
      {args("4K", "P2.05BB", "2016/03/09", "2.00"), "version \"P2.05BB\""},
      {args("4K", "P2.05", "2016/13/01", "2.00"), "date \"2016/13/01\""},
      {args("4K", "P2.05", "2016-03-09", "2.00"), "date \"2016-03-09\""},
      {args("4K", "P2.05", "2016/03/09", "2"), "min version \"2\""},
      {args("4K", "P2.05", "2016/03/09", "2.00", std::string(33, 'M')), "1 to 32 characters"},
      {args("4K", "P2.05", "2016/03/09", "2.00", "TAB\tNAME"), "printable"},
      {args("63", "P2.05", "2016/03/09", "2.00"), "from 64 bytes"},
      // A value that is not a number at all is a usage error.
      {args("12Q", "P2.05", "2016/03/09", "2.00"), "not a count", 2},
      {args("0x100000000001M", "P2.05", "2016/03/09", "2.00"), "not a count", 2},  // past 2^64 bytes
  };
  for (const Case& c : cases) {
    testsupport::ProgramRun run = runPack(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.message;
  }
  std::vector<std::string> beyond = args("4K", "P2.05", "2016/03/09", "2.00");
  beyond.insert(beyond.end(), {"--record-offset", "4033"});  // one byte too far
  EXPECT_EQ(runPack(beyond).exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(MakeImage, ListShowsEveryRecordWithItsSum) {
  Bytes good = imagetest::bytesOf(imagetest::makeRecord("GOOD", 2, 5, 2, 0));
  Bytes bad = imagetest::bytesOf(imagetest::makeRecord("BAD", 1, 0));
  bad[63] ^= 1;
  Bytes dump = imagetest::concat({imagetest::filler(0x10), bad, imagetest::filler(0x30), good,
                                  imagetest::text("$CN1368$")});
  testsupport::writeBytes(out_, dump);
  testsupport::ProgramRun run = runPack({"list", out_, "--base", "0xE0000"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("000E0010h  sum INVALID  model \"BAD\", version P1.00"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("000E0080h  sum valid    model \"GOOD\", version P2.05, date 2016/03/09, min version 2.00"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("000E00C0h  cut off by the end of the file"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("3 record(s), 1 with a valid sum"), std::string::npos) << run.out;
  EXPECT_EQ(runPack({"list", drive_.folder() + "/NONE.BIN"}).exitCode, 1);
}

}  // namespace
