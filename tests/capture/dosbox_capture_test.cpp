// BOARDCAP.EXE under DOSBox, on the machine PLANT.EXE made look like a board:
// the capture written through a real DOS's file calls, then the shipped
// file run there and on the capture in pcsim, with a handler that ignores
// the request as DOSBox (which has none) does: the same lines on the
// standard output and the screen, the same exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture_replay.h"
#include "support/files.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

const std::string Model = "KOV-H110M";
const std::string Dos = PENNARO_DOS_DIR;

// Batch lines, each ended with CR LF as DOS keeps them.
std::string batch(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// What an "IF ERRORLEVEL n ECHO n> FILE" line left: DOSBox creates the file
// even when the condition is false, empty then.
bool reached(const std::string& file) { return testsupport::readText(file).find('1') != std::string::npos; }

TEST(DosboxCapture, ReplaysInPcsimAsTheShippedFileRanUnderDosbox) {
  testsupport::TempFolder work("pennaro-dosbox-capture");
  const std::string c = work.path() + "/c";
  fs::create_directories(c + "/CAP");
  fs::create_directories(c + "/TOOLS");
  for (const char* exe : {"PLANT.EXE", "BOARDCAP.EXE", "SCRDUMP.EXE"}) fs::copy_file(Dos + "/" + exe, c + "/" + exe);
  const std::string shipped = work.path() + "/UPDATE.EXE";
  capturetest::makeShipped(Model, shipped);
  fs::copy_file(shipped, c + "/TOOLS/UPDATE.EXE");
  testsupport::writeText(c + "/RUN.BAT",
                         batch({"@ECHO OFF", "PLANT.EXE " + Model + " P2.03 2015/11/20 2.05 > \\PLANT.TXT",
                                "IF ERRORLEVEL 1 ECHO 1> \\PL1.TXT", "BOARDCAP.EXE C:\\CAP > \\CAPTURE.TXT",
                                "IF ERRORLEVEL 1 ECHO 1> \\BC1.TXT", "CLS", "CD \\TOOLS", "UPDATE.EXE > \\OUT.TXT",
                                "IF ERRORLEVEL 1 ECHO 1> \\EL1.TXT", "IF ERRORLEVEL 2 ECHO 1> \\EL2.TXT",
                                "\\SCRDUMP.EXE > \\SCREEN.TXT", "CD \\", "ECHO done> \\DONE.TXT"}));
  testsupport::ProgramRun dosbox = testsupport::runProgram({"/bin/bash", DOSBOX_RUN, c, "RUN.BAT"});
  ASSERT_EQ(dosbox.exitCode, 0) << testsupport::readText(c + "/dosbox.log");
  ASSERT_NE(testsupport::readText(c + "/DONE.TXT").find("done"), std::string::npos) << "the batch did not end";
  ASSERT_FALSE(reached(c + "/PL1.TXT")) << testsupport::readText(c + "/PLANT.TXT");
  std::string summary = testsupport::readText(c + "/CAPTURE.TXT");
  ASSERT_FALSE(reached(c + "/BC1.TXT")) << summary;
  std::cout << summary;
  EXPECT_NE(summary.find("Firmware record: " + Model + " P2.03, 2015/11/20, minimum 2.05"), std::string::npos);
  EXPECT_NE(summary.find("ACPI: SMI_CMD 00B2h"), std::string::npos);
  EXPECT_TRUE(fs::exists(c + "/CAP/BOARD.TOM"));
  EXPECT_FALSE(fs::exists(c + "/CAP/BOARD.TMP"));  // renamed by DOS once the capture was complete

  // Under DOSBox: exit code 1 after the failed write.
  EXPECT_TRUE(reached(c + "/EL1.TXT"));
  EXPECT_FALSE(reached(c + "/EL2.TXT"));
  std::vector<std::string> screen;
  for (const std::string& row : capturetest::nonEmptyLines(testsupport::readText(c + "/SCREEN.TXT")))
    screen.push_back(row.substr(row.find('|') + 1));  // "0E|Pennaro v1.0.17": the attribute goes

  capturetest::ShownRun replay = capturetest::replayInPcsim(c + "/CAP", shipped, {});
  EXPECT_EQ(replay.status, 1);
  EXPECT_EQ(replay.stdoutLines, capturetest::nonEmptyLines(testsupport::readText(c + "/OUT.TXT")));
  EXPECT_EQ(replay.screenLines, screen);
  EXPECT_EQ(replay.smiPorts, std::vector<unsigned>{0xB2});  // the planted FADT's SMI_CMD
}

}  // namespace
