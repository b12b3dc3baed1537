// The real PENNARO.EXE, run in pcsim as a shipped file made by pennaro-pack:
// the lines of the model check, the refusals of another model and of an
// older image, /X and /ALL, and a file without Place_Offset.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "image_files.h"
#include "support/pack_run.h"
#include "support/pcsim_workspace.h"

namespace {

using imagetest::Bytes;

// The board's firmware: model DEMO-BOARD, oldest image accepted 2.00.
const char BoardToml[] =
    "name = \"image-checks\"\n"
    "[firmware]\n"
    "model = \"DEMO-BOARD\"\n"
    "version = \"P2.05\"\n"
    "date = \"2016/03/09\"\n"
    "min_version = \"2.00\"\n"
    "record_address = 0xF8000\n"
    "[acpi]\n"
    "smi_cmd = 0xB2\n";

struct PcsimRun {
  nlohmann::json report;
  std::vector<std::string> lines;  // the standard output stream
};

class ShippedFileInPcsim : public testing::Test {
 protected:
  // The shipped file with an image of the given model and version; without
  // placeOffset, the image is appended to the program directly.
  PcsimRun run(const std::string& model, const std::string& version, bool placeOffset,
               const std::vector<std::string>& options) {
    testsupport::PcsimWorkspace w(PCSIM);
    std::string image = w.dir() + "/image.bin";
    testsupport::ProgramRun made = testsupport::makeImage(PENNARO_PACK, image, {model, version, "2.00", "64K", true});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    if (placeOffset) {
      testsupport::ProgramRun packed =
          testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, image, "NEWBIOS", w.hostPath("PENNARO.EXE"));
      EXPECT_EQ(packed.exitCode, 0) << packed.err;
    } else {
      w.putBytes("PENNARO.EXE",
                 imagetest::concat({testsupport::readBytes(PENNARO_EXE), testsupport::readBytes(image)}));
    }
    std::vector<std::string> args = {"/C"};
    args.insert(args.end(), options.begin(), options.end());
    testsupport::PcsimResult pcsim = w.run(w.writeBoard(BoardToml), {"--quiet"}, "C:\\PENNARO.EXE", args);
    PcsimRun r;
    r.report = pcsim.report;
    if (r.report.is_object()) r.lines = testsupport::splitLines(r.report["stdout"].get<std::string>());
    else ADD_FAILURE() << "no report; pcsim said: " << pcsim.err;
    return r;
  }
};

const std::vector<std::string> CheckLines = {
    "Program is finding ModelName...",
    "ROMModelName = DEMO-BOARD",
    "CurrentModelName = DEMO-BOARD",
    "ROMModelName = DEMO-BOARD",
    "ProjectMajorVersion = 2, ProjectMinorVersion = 5",
    "CurBIOSMinMajor = 2, CurBIOSMinMinor = 0",
};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> Passed = {"Program is finding Offset...", "Program is copying file, please wait..."};

struct Case {
  const char* name;
  const char* model;
  const char* version;
  bool placeOffset;
  std::vector<std::string> options;
  std::vector<std::string> lines;
  int exitCode;  // 0: the run ends in the warm restart
  bool applied;  // the board's update facility took the image up at the restart
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case Cases[] = {
    {"SameModel", "DEMO-BOARD", "P2.05", true, {}, plus(CheckLines, Passed), 0, true},
    {"AnotherModel", "OTHER-BOARD", "P2.05", true, {},
     {"Program is finding ModelName...", "ROMModelName = OTHER-BOARD", "CurrentModelName = DEMO-BOARD",
      "ROMModelName = OTHER-BOARD", "The BIOS file does not support this model!!"},
     1, false},
    {"OlderImage", "DEMO-BOARD", "P1.99", true, {},
     {"Program is finding ModelName...", "ROMModelName = DEMO-BOARD", "CurrentModelName = DEMO-BOARD",
      "ROMModelName = DEMO-BOARD", "ProjectMajorVersion = 1, ProjectMinorVersion = 99",
      "CurBIOSMinMajor = 2, CurBIOSMinMinor = 0", "The version of BIOS does not support this function!!"},
     1, false},
    {"XSkipsTheCheck", "OTHER-BOARD", "P1.00", true, {"/X"}, Passed, 0, false},
    {"AllSkipsTheCheck", "OTHER-BOARD", "P1.00", true, {"/all"}, Passed, 0, false},
    {"NoPlaceOffset", "DEMO-BOARD", "P2.05", false, {},
     plus(CheckLines, {"Program is finding Offset...", "Could not find Place_Offset sturct !!"}), 1, false},
};

class ShippedFileCase : public ShippedFileInPcsim, public testing::WithParamInterface<Case> {};

TEST_P(ShippedFileCase, RunsAsTheImageAndBoardDecide) {
  const Case& c = GetParam();
  PcsimRun r = run(c.model, c.version, c.placeOffset, c.options);
  ASSERT_TRUE(r.report.is_object());
  EXPECT_EQ(r.lines, c.lines);
  if (c.exitCode) {
    EXPECT_EQ(r.report["exitCode"], c.exitCode);
  } else {
    EXPECT_TRUE(r.report["exitCode"].is_null()) << r.report["exitCode"];
    EXPECT_FALSE(r.report["restart"].is_null());
    ASSERT_TRUE(r.report["update"].is_object());
    // The update facility reads the image at Place_Offset.Value; it refuses
    // an image of another model, which only /X or /ALL let through here.
    EXPECT_EQ(r.report["update"]["applied"], c.applied) << r.report["update"];
    if (c.applied) {
      EXPECT_EQ(r.report["update"]["newVersion"], c.version);
    }
  }
}

// One test per case, so that the slow runs can go side by side.
INSTANTIATE_TEST_SUITE_P(Pcsim, ShippedFileCase, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
