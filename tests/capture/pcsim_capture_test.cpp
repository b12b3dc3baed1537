// The real BOARDCAP.EXE in pcsim: the capture of each sample board, replayed
// with pcsim --board CAPTURE, gives the update program the same run as the
// board itself (exit, console, standard output, SMIs, the variable, the
// update, and the very same instruction count: every byte the program read
// was the same). A full disk and an old board file that cannot go are met
// through pcsim's DOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "support/files.h"
#include "support/pack_run.h"
#include "support/pcsim_workspace.h"
#include "support/program_run.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::PcsimResult;
using testsupport::PcsimWorkspace;

namespace {

const std::string Boards = PENNARO_BOARDS_DIR;

struct BoardCase {
  const char* name;
  const char* file;   // under boards/
  const char* model;  // the image's model: the board's own
  const char* version;
  const char* minVersion;
  std::vector<const char*> handlers;
  // The program's instruction count is compared too; not on a board whose
  // keyboard controller is slow: its speed is not a thing a capture that
  // only reads can see, and the program's waits for it take longer.
  bool sameInstructions = true;
  // The drive's set-up that the board gives pcsim's DOS: part of the DOS the
  // machine runs, not of the machine, so not in a capture; the replay gets
  // it added to the capture's board file.
  const char* driveSetUp = "";
};

const BoardCase Cases[] = {
    {"demo", "demo.toml", "DEMO-BOARD", "P2.10", "2.00", {"store", "ignore", "busy-once"}},
    {"no_record", "no-record.toml", "DEMO-BOARD", "P2.10", "2.00", {"store"}},
    {"no_kbc", "no-kbc.toml", "DEMO-BOARD", "P2.10", "2.00", {"store"}},
    {"slow_kbc", "slow-kbc.toml", "DEMO-BOARD", "P2.10", "2.00", {"store"}, false},
    {"block_move", "block-move.toml", "DEMO-BOARD", "P2.10", "2.00", {"store"}, true,
     "[disk]\nblock_move_cache = true\n"},
    {"amd_family10h", "amd-family10h.toml", "K10-DEMO", "P1.30", "1.10", {"store", "busy"}},
    {"dump", "dump/dump.toml", "DUMP-BOARD-7", "P1.08", "1.00", {"status=0x8E"}},
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.file; }

// BOARDCAP.EXE run on board into C:\CAP of a fresh drive.
struct Capture {
  PcsimWorkspace ws{PCSIM};
  PcsimResult result;
  std::string folder() const { return ws.drive() + "/CAP"; }
  uintmax_t bytes() const {
    uintmax_t n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder())) n += e.file_size();
    return n;
  }
  explicit Capture(const std::string& board, const std::vector<std::string>& options = {"--quiet"}) {
    ws.putFile(BOARDCAP_EXE, "\\BOARDCAP.EXE");
    fs::create_directories(folder());
    result = ws.run(board, options, "C:\\BOARDCAP.EXE", {"C:\\CAP"});
  }
};

// The shipped file for a board's model, run from C:\TOOLS of a fresh drive.
PcsimResult runUpdate(const BoardCase& c, const std::string& board, const std::string& handler) {
  PcsimWorkspace ws(PCSIM);
  std::string image = ws.dir() + "/fw.bin", shipped = ws.dir() + "/UPDATE.EXE";
  testsupport::ImageArgs args;
  args.model = c.model;
  args.version = c.version;
  args.minVersion = c.minVersion;
  EXPECT_EQ(testsupport::makeImage(PENNARO_PACK, image, args).exitCode, 0);
  EXPECT_EQ(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, image, "NEWFW", shipped).exitCode, 0);
  ws.putFile(shipped, "\\TOOLS\\UPDATE.EXE");
  return ws.run(board, {"--quiet", "--keys", " ", "--smi-handler", handler}, "C:\\TOOLS\\UPDATE.EXE");
}

class CaptureRoundTrip : public testing::TestWithParam<BoardCase> {};

TEST_P(CaptureRoundTrip, TheProgramRunsOnTheCaptureAsOnTheBoard) {
  const BoardCase& c = GetParam();
  Capture capture(Boards + "/" + c.file);
  ASSERT_EQ(capture.result.status, 0) << capture.result.err << capture.result.out;
  const json& taken = capture.result.report;
  EXPECT_TRUE(taken["smis"].empty());
  EXPECT_EQ(taken["romWrites"], 0);
  for (const json& m : taken["msrAccesses"]) EXPECT_FALSE(m["write"].get<bool>()) << m;
  if (*c.driveSetUp) {
    std::string boardFile = capture.folder() + "/BOARD.TOM";
    testsupport::writeText(boardFile, testsupport::readText(boardFile) + c.driveSetUp);
  }

  for (const char* handler : c.handlers) {
    SCOPED_TRACE(handler);
    PcsimResult original = runUpdate(c, Boards + "/" + c.file, handler);
    PcsimResult replay = runUpdate(c, capture.folder(), handler);
    ASSERT_FALSE(original.report.is_null()) << original.err;
    ASSERT_FALSE(replay.report.is_null()) << replay.err;
    EXPECT_EQ(replay.status, original.status);
    for (const char* field : {"exitCode", "restart", "console", "stdout", "smis", "variables", "update", "firmware"})
      EXPECT_EQ(replay.report[field], original.report[field]) << field;
    if (c.sameInstructions) {
      EXPECT_EQ(replay.report["instructions"], original.report["instructions"]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pcsim, CaptureRoundTrip, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<BoardCase>& i) { return std::string(i.param.name); });

// The figures of a capture of the demo board: the files, their size, the
// instructions BOARDCAP executes and its DOS calls.
TEST(PcsimCapture, FiguresOnTheDemoBoard) {
  Capture capture(Boards + "/demo.toml");
  ASSERT_EQ(capture.result.status, 0) << capture.result.err;
  size_t files = 0;
  for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(capture.folder())) ++files;
  EXPECT_EQ(files, 10u);  // ROM area, five ACPI structures, three functions, the board file
  uint64_t instructions = capture.result.report["instructions"];
  std::cout << "capture of the demo board: " << files << " files, " << capture.bytes() << " bytes; "
            << instructions << " instructions, " << capture.result.report["dosCalls"] << " DOS calls\n";
  RecordProperty("capture_bytes", std::to_string(capture.bytes()));
  RecordProperty("capture_instructions", std::to_string(instructions));
}

// Through pcsim's DOS: a missing folder is made (MD); a disk that fills up leaves an empty folder; a
// read-only board file of an earlier capture stops the capture before it
// writes anything.
TEST(PcsimCapture, NoCaptureThatLooksCompleteIsLeftBehind) {
  std::string demo = testsupport::readText(Boards + "/demo.toml");
  {
    PcsimWorkspace ws(PCSIM);  // a missing folder is made, as MD makes it (DOS AH=39h)
    ws.putFile(BOARDCAP_EXE, "\\BOARDCAP.EXE");
    PcsimResult made = ws.run(Boards + "/demo.toml", {"--quiet"}, "C:\\BOARDCAP.EXE", {"C:\\NEW"});
    EXPECT_EQ(made.status, 0) << made.report["stdout"] << made.err;
    EXPECT_TRUE(fs::exists(ws.drive() + "/NEW/BOARD.TOM"));
  }
  {
    PcsimWorkspace boards(PCSIM);
    Capture capture(boards.writeBoard(demo + "[disk]\nfree_bytes = 100000\n"));
    EXPECT_EQ(capture.result.status, 1);
    EXPECT_NE(capture.result.report["stdout"].get<std::string>().find("Could not write ROM.BIN (disk full"),
              std::string::npos)
        << capture.result.report["stdout"];
    EXPECT_TRUE(fs::is_empty(capture.folder()));
  }
  {
    PcsimWorkspace boards(PCSIM);
    std::string board = boards.writeBoard(demo + "[disk]\nread_only = [\"\\\\CAP\\\\BOARD.TOM\"]\n");
    Capture first(Boards + "/demo.toml");
    ASSERT_EQ(first.result.status, 0);
    std::string before = testsupport::readText(first.folder() + "/BOARD.TOM");
    fs::remove(first.folder() + "/ROM.BIN");
    PcsimResult again = first.ws.run(board, {"--quiet"}, "C:\\BOARDCAP.EXE", {"C:\\CAP"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.report["stdout"].get<std::string>().find("BOARD.TOM of an earlier capture cannot be removed"),
              std::string::npos);
    EXPECT_EQ(testsupport::readText(first.folder() + "/BOARD.TOM"), before);
    EXPECT_FALSE(fs::exists(first.folder() + "/ROM.BIN"));  // nothing was written
  }
}

// pennaro-host takes the capture folder too, and pcsim's --smi-handler
// refuses a behaviour it does not know.
TEST(PcsimCapture, TheHostDriverAndTheHandlerOption) {
  Capture capture(Boards + "/demo.toml");
  ASSERT_EQ(capture.result.status, 0);
  PcsimWorkspace ws(PCSIM);
  std::string image = ws.dir() + "/fw.bin", shipped = ws.hostPath("UPDATE.EXE");
  ASSERT_EQ(testsupport::makeImage(PENNARO_PACK, image, {}).exitCode, 0);
  ASSERT_EQ(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, image, "NEWFW", shipped).exitCode, 0);
  struct Case {
    const char* handler;
    int status;
    const char* says;
  } cases[] = {{"store", 100, "Set Varible Successfully !!"}, {"ignore", 1, "Set Varible Fail !!"}};
  for (const Case& c : cases) {
    testsupport::ProgramRun run = testsupport::runProgram(
        {PENNARO_HOST, "--board", capture.folder(), "--drive", ws.drive(), "--smi-handler", c.handler, "--",
         "C:\\UPDATE.EXE", "/C"});
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
  PcsimResult bad = ws.run(capture.folder(), {"--smi-handler", "sometimes"}, "C:\\UPDATE.EXE");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--smi-handler"), std::string::npos) << bad.err;
}

}  // namespace
