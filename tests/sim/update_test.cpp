// The warm restart and the update facility: a good request flashes the
// image's record (and the next board built from the same files sees it);
// each kind of bad request is refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "records.h"
#include "sim/board.h"
#include "support/files.h"

namespace {

using simtest::record;

const sim::Guid UpdateGuid = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                               0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};
const uint32_t ImageOffset = 0x300;  // where the image begins in the file
const uint32_t RecordInImage = 0x80;

std::vector<uint8_t> request(const std::u16string& path, uint32_t placeOffset, uint8_t kind = 2, int sizeSkew = 0) {
  std::vector<uint8_t> d = {kind,
                            0x0B,
                            0x00,
                            uint8_t(9 + 2 * path.size() + sizeSkew),
                            uint8_t(placeOffset),
                            uint8_t(placeOffset >> 8),
                            uint8_t(placeOffset >> 16),
                            uint8_t(placeOffset >> 24),
                            0};
  for (char16_t c : path) d.insert(d.end(), {uint8_t(c), uint8_t(c >> 8)});
  return d;
}

struct Update : ::testing::Test {
  testsupport::TempFolder folder{"pennaro-update"};
  sim::BoardSpec desc;
  std::vector<uint8_t> image = record("DEMO-BOARD", "P2.10B");
  std::vector<uint8_t> loadImage = std::vector<uint8_t>(ImageOffset, 0x90);

  std::string drive() const { return folder.path() + "/drive"; }

  void SetUp() override {
    std::filesystem::create_directories(drive());
    desc.firmware = sim::FirmwareSpec{"DEMO-BOARD", "P2.05", "2016/03/09", "2.00", 0xF8000};
    desc.acpi = sim::AcpiSpec{};
    desc.nvramFile = folder.path() + "/nvram.json";
  }

  void writeShipped(const std::string& name) {
    std::vector<uint8_t> file = loadImage;
    std::vector<uint8_t> img(0x400, 0x5A);
    std::memcpy(img.data() + RecordInImage, image.data(), image.size());
    file.insert(file.end(), img.begin(), img.end());
    testsupport::writeBytes(drive() + "/" + name, file);
  }

  sim::UpdateResult restartWith(sim::Board& board, const std::vector<uint8_t>& data) {
    board.variables().set(sim::Variable{u"KovLumUtility", UpdateGuid, 7, data});
    board.write8(0x472, 0x34);
    board.write8(0x473, 0x12);
    board.warmRestart(drive());
    EXPECT_TRUE(board.restart().has_value());
    EXPECT_TRUE(board.update().has_value());
    return board.update().value_or(sim::UpdateResult());
  }
};

TEST_F(Update, GoodRequestFlashesTheImageRecordForTheNextStart) {
  writeShipped("update.exe");  // names match without regard to case
  {
    sim::Board board(desc);
    sim::UpdateResult u = restartWith(board, request(u"\\UPDATE.EXE", ImageOffset));
    EXPECT_EQ(board.restart()->resetFlag, 0x1234);
    EXPECT_TRUE(u.applied) << u.reason;
    EXPECT_EQ(u.path, "\\UPDATE.EXE");
    EXPECT_EQ(u.placeOffset, ImageOffset);
    EXPECT_EQ(u.flags, 0x000B);
    EXPECT_EQ(u.newVersion, "P2.10B");
    ASSERT_TRUE(board.firmwareRecord().has_value());
    EXPECT_EQ(sim::recordVersion(*board.firmwareRecord()), "P2.10B");
    EXPECT_EQ(board.variables().find(u"KovLumUtility", UpdateGuid), nullptr);
    ASSERT_EQ(board.variablesLeft().size(), 1u);  // what the program left, for the report
    EXPECT_EQ(board.variablesLeft()[0].name, u"KovLumUtility");
  }
  sim::Board next(desc);  // the same board description and nvram file
  ASSERT_TRUE(next.firmwareRecord().has_value());
  EXPECT_EQ(sim::recordVersion(*next.firmwareRecord()), "P2.10B");
  std::vector<uint8_t> rom(64);
  next.readBlock(0xF8000, rom.data(), rom.size());
  EXPECT_EQ(rom, image);
}

TEST_F(Update, RecordBeforeThePlaceOffsetIsNotTheImage) {
  std::vector<uint8_t> decoy = record("OTHER-BOARD", "P9.99");
  std::memcpy(loadImage.data() + 0x40, decoy.data(), decoy.size());
  writeShipped("UPDATE.EXE");
  sim::Board board(desc);
  sim::UpdateResult u = restartWith(board, request(u"\\UPDATE.EXE", ImageOffset));
  EXPECT_TRUE(u.applied) << u.reason;
  EXPECT_EQ(u.newVersion, "P2.10B");
}

TEST_F(Update, BadRequestsAreRefusedAndNothingIsFlashed) {
  std::vector<uint8_t> oddPath = request(u"\\UPDATE.EXE", ImageOffset, 2, 1);
  oddPath.push_back('X');
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::string imageModel;
    bool corruptSum;
    bool withRecord;
    const char* reasonPart;
  } cases[] = {
      {"kind 1", request(u"\\UPDATE.EXE", ImageOffset, 1), "DEMO-BOARD", false, true, "kind"},
      {"TotalSize off by one", request(u"\\UPDATE.EXE", ImageOffset, 2, 1), "DEMO-BOARD", false, true, "TotalSize"},
      {"half a UTF-16 character", oddPath, "DEMO-BOARD", false, true, "UTF-16"},
      {"character beyond ASCII", request(u"\\UPD\u0141TE.EXE", ImageOffset), "DEMO-BOARD", false, true, "printable"},
      {"no leading backslash", request(u"UPDATE.EXE", ImageOffset), "DEMO-BOARD", false, true, "begin"},
      {"missing file", request(u"\\NONE.EXE", ImageOffset), "DEMO-BOARD", false, true, "not found"},
      {"offset beyond the file", request(u"\\UPDATE.EXE", 0x10000), "DEMO-BOARD", false, true, "beyond"},
      {"offset behind the record", request(u"\\UPDATE.EXE", ImageOffset + RecordInImage + 1), "DEMO-BOARD", false,
       true, "no firmware record"},
      {"bad check sum", request(u"\\UPDATE.EXE", ImageOffset), "DEMO-BOARD", true, true, "check sum"},
      {"other model", request(u"\\UPDATE.EXE", ImageOffset), "OTHER-BOARD", false, true, "model"},
      {"board without a record", request(u"\\UPDATE.EXE", ImageOffset), "DEMO-BOARD", false, false, "no firmware"},
      {"shorter than the header", {2, 0, 0, 5, 0}, "DEMO-BOARD", false, true, "header"},
  };
  for (const Case& c : cases) {
    image = record(c.imageModel, "P2.10");
    if (c.corruptSum) image[20] ^= 0x01;
    writeShipped("UPDATE.EXE");
    sim::BoardSpec s = desc;
    if (!c.withRecord) s.firmware.reset();
    std::filesystem::remove(desc.nvramFile);
    sim::Board board(s);
    sim::UpdateResult u = restartWith(board, c.data);
    EXPECT_FALSE(u.applied) << c.name;
    EXPECT_NE(u.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << u.reason;
    if (c.withRecord) {
      ASSERT_TRUE(board.firmwareRecord().has_value()) << c.name;
      EXPECT_EQ(sim::recordVersion(*board.firmwareRecord()), "P2.05") << c.name;
    }
    EXPECT_EQ(board.variables().find(u"KovLumUtility", UpdateGuid), nullptr) << c.name;
  }
}

TEST_F(Update, RestartWithoutRequestHasNoUpdate) {
  sim::Board board(desc);
  board.warmRestart(drive());
  ASSERT_TRUE(board.restart().has_value());
  EXPECT_EQ(board.restart()->resetFlag, 0);
  EXPECT_FALSE(board.update().has_value());
}

}  // namespace
