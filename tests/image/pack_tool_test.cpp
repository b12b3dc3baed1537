// pennaro-pack builds the shipped file: layout, what it prints, its refusals
// (with no output left behind), and the program's own searches over the
// result taking the records behind the load image, not the markers in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/image_checks.h"
#include "image_files.h"
#include "platform/host/host.h"
#include "tool_run.h"

namespace {

using imagetest::Bytes;
using imagetest::concat;
using imagetest::runPack;

const uint32_t LoadSize = 1000;

class PackTool : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = drive_.folder() + "/";
    // The load image carries a record of the same model, but version 9.99,
    // and a "$OFFSET$" record of its own: neither may be taken.
    testsupport::writeBytes(dir_ + "PENNARO.EXE", imagetest::loadImage(LoadSize, "TESTMODEL"));
    image_ = imagetest::concat({imagetest::filler(3000),
                                imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 2, 5, 2, 0)),
                                imagetest::filler(100)});
    testsupport::writeBytes(dir_ + "BIOS.BIN", image_);
  }
  std::vector<std::string> args(const std::string& exe, const std::string& image, const std::string& name) {
    return {"--exe", dir_ + exe, "--image", dir_ + image, "--name", name, "--output", dir_ + "OUT.EXE"};
  }
  imagetest::Drive drive_;
  std::string dir_;
  Bytes image_;
};

TEST_F(PackTool, ShippedFileIsProgramThenPlaceOffsetThenImage) {
  testsupport::ProgramRun run = runPack(args("PENNARO.EXE", "BIOS.BIN", "NEWBIOS"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Bytes placeOffset = imagetest::placeOffsetBytes(LoadSize + 23, "NEWBIOS");
  EXPECT_EQ(testsupport::readBytes(dir_ + "OUT.EXE"),
            concat({imagetest::loadImage(LoadSize, "TESTMODEL"), placeOffset, image_}));
  for (const char* fragment : {"1000 bytes (MZ header 32, load image 968)", "at offset 1000, 23 bytes: Value 1023 (000003FFh)",
                               "ImageName NEWBIOS", "at offset 1023, 3164 bytes", "at image offset 3000",
                               "model \"TESTMODEL\", version P2.05, date 2016/03/09, min version 2.00",
                               "4187 bytes"})
    EXPECT_NE(run.out.find(fragment), std::string::npos) << fragment << "\n" << run.out;

  plat::File* f = plat::openRead("\\OUT.EXE");
  ASSERT_NE(f, nullptr);
  plat::host::resetOutput();
  EXPECT_EQ(checkModelInFile(f, 2, 0, String("TESTMODEL")), Supported);
  EXPECT_NE(plat::host::output().stdoutText.find("ProjectMajorVersion = 2, ProjectMinorVersion = 5"),
            std::string::npos);
  PlaceOffset found;
  ASSERT_EQ(findPlaceOffsetInFile(f, &found), PlaceOffsetSearch::Found);
  EXPECT_EQ(0, std::memcmp(&found, placeOffset.data(), sizeof found));
  plat::close(f);
}

TEST_F(PackTool, Refusals) {
  Bytes exe = imagetest::loadImage(LoadSize, "TESTMODEL");
  testsupport::writeBytes(dir_ + "APPENDED.EXE", concat({exe, imagetest::filler(10)}));
  testsupport::writeBytes(dir_ + "SHORT.EXE", Bytes(exe.begin(), exe.end() - 10));
  testsupport::writeBytes(dir_ + "NOTMZ.EXE", image_);
  Bytes badSum = image_;
  badSum[3000 + 63] ^= 1;
  testsupport::writeBytes(dir_ + "BADSUM.BIN", badSum);
  testsupport::writeBytes(dir_ + "CUT.BIN", Bytes(image_.begin(), image_.begin() + 3000 + 63));
  struct Case { std::vector<std::string> args; const char* message; int exitCode = 1; };
  const Case cases[] = {
      {args("NOTMZ.EXE", "BIOS.BIN", "NEW"), "not an MZ executable"},
      {args("APPENDED.EXE", "BIOS.BIN", "NEW"), "already carries 10 bytes of appended data"},
      {args("SHORT.EXE", "BIOS.BIN", "NEW"), "shorter than the 1000 bytes that its MZ header declares"},
      {args("BIOS.BIN", "BIOS.BIN", "NEW"), "not an MZ executable"},
      {args("PENNARO.EXE", "BADSUM.BIN", "NEW"), "holds no valid firmware information record"},
      {args("PENNARO.EXE", "CUT.BIN", "NEW"), "holds no valid firmware information record"},
      {args("PENNARO.EXE", "MISSING.BIN", "NEW"), "MISSING.BIN"},
      {args("PENNARO.EXE", "BIOS.BIN", ""), "1 to 8 characters"},
      {args("PENNARO.EXE", "BIOS.BIN", "ABCDEFGHI"), "1 to 8 characters"},
      {args("PENNARO.EXE", "BIOS.BIN", "NEW.EXE"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "NEW BIOS"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "A\\B"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "C:NEW"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "NEW*"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "NE\tW"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "A+B"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "A[1]"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "NEU\xC9"), "DOS base name"},
      {args("PENNARO.EXE", "BIOS.BIN", "NUL"), "the name of a DOS device"},
      {args("PENNARO.EXE", "BIOS.BIN", "con"), "the name of a DOS device"},
      {args("PENNARO.EXE", "BIOS.BIN", "Com1"), "the name of a DOS device"},
      {args("PENNARO.EXE", "BIOS.BIN", "clock$"), "the name of a DOS device"},
      // Usage errors: exit code 2.
      {{"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "BIOS.BIN", "--output", dir_ + "OUT.EXE"},
       "--name is missing", 2},
      {{"--exe", dir_ + "PENNARO.EXE", "--bogus", "1"}, "not expected: 1 --bogus", 2},
      {{"--exe=" + dir_ + "PENNARO.EXE", "--image", dir_ + "BIOS.BIN", "--name=NEW"}, "--output is missing", 2},
  };
  for (const Case& c : cases) {
    testsupport::ProgramRun run = runPack(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "OUT.EXE")) << c.message;
  }
  // The output never replaces an input.
  testsupport::ProgramRun run = runPack({"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "BIOS.BIN", "--name",
                                    "NEW", "--output", dir_ + "PENNARO.EXE"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(testsupport::readBytes(dir_ + "PENNARO.EXE"), exe);
}

TEST_F(PackTool, ValidNamesAndTheirBytes) {
  for (const char* name : {"A", "ABCDEFGH", "new_1", "$~!#%&'(", ")-@^_`{}"}) {
    testsupport::ProgramRun run = runPack(args("PENNARO.EXE", "BIOS.BIN", name));
    ASSERT_EQ(run.exitCode, 0) << name << run.err;
    Bytes shipped = testsupport::readBytes(dir_ + "OUT.EXE");
    Bytes nameField(shipped.begin() + LoadSize + 12, shipped.begin() + LoadSize + 23);
    Bytes expected(11, 0);
    std::memcpy(expected.data(), name, std::strlen(name));
    EXPECT_EQ(nameField, expected) << name;
  }
}

TEST_F(PackTool, WarnsWhenTheProgramsCheckWouldMissTheRecord) {
  // A "$C" in the image name starts a candidate whose 64 bytes reach into
  // the image and hide a record at its very start; a model name ending in a
  // full stop never matches the board's model, which has none.
  testsupport::writeBytes(dir_ + "FIRST.BIN", imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 2, 5)));
  testsupport::writeBytes(dir_ + "DOT.BIN", imagetest::bytesOf(imagetest::makeRecord("TESTMODEL.", 2, 5)));
  struct Case { const char* image; const char* name; bool warned; };
  const Case cases[] = {{"FIRST.BIN", "A$C", true}, {"FIRST.BIN", "A$B", false}, {"DOT.BIN", "NEW", true},
                        {"BIOS.BIN", "A$C", false}};
  for (const Case& c : cases) {
    testsupport::ProgramRun run = runPack(args("PENNARO.EXE", c.image, c.name));
    EXPECT_EQ(run.exitCode, 0) << c.image << " " << c.name;
    EXPECT_EQ(run.err.find("warning: the program's model check would not accept") != std::string::npos, c.warned)
        << c.image << " " << c.name << "\n" << run.err;
  }
}

TEST_F(PackTool, HelpSaysWhatTheValueIs) {
  testsupport::ProgramRun run = runPack({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Place_Offset.Value is the offset of the firmware image in the shipped file"),
            std::string::npos);
  EXPECT_EQ(runPack({}).exitCode, 2);  // nothing to do is a usage error
}

}  // namespace
