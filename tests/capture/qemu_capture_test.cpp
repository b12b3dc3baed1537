// BOARDCAP.EXE on QEMU with SeaBIOS, pc and q35, after ROMPLANT.EXE placed
// a firmware record: the capture, replayed in pcsim with a handler that
// ignores requests, gives the shipped file the outcome it has on QEMU
// itself: the same lines, the same exit code, one SMI with the set request
// on the same port.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture_replay.h"
#include "support/files.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

const std::string Model = "KOV-H110M";
const std::string Record = Model + " P2.03 2015/11/20 2.05";

// tools/qemu-run.sh on machine with drive as C:, keeping its files in work.
testsupport::ProgramRun qemuRun(const std::string& machine, const std::string& drive, const std::string& work,
                                const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"/bin/bash", QEMU_RUN, "--machine", machine, "--build", BUILD_DIR, "--work", work,
                                   "--drive", drive, "--record", Record, "--timeout", "120"};
  argv.insert(argv.end(), command.begin(), command.end());
  return testsupport::runProgram(argv);
}

class QemuCapture : public testing::TestWithParam<const char*> {};

TEST_P(QemuCapture, ReplaysInPcsimAsTheShippedFileRunsOnQemu) {
  const std::string machine = GetParam();
  testsupport::TempFolder work("pennaro-qemu-capture");
  const std::string c = work.path() + "/c";
  fs::create_directories(c + "/CAP");
  fs::copy_file(std::string(PENNARO_DOS_DIR) + "/BOARDCAP.EXE", c + "/BOARDCAP.EXE");
  testsupport::ProgramRun capture = qemuRun(machine, c, work.path() + "/capture", {"C:\\BOARDCAP.EXE", "C:\\CAP"});
  ASSERT_EQ(capture.exitCode, 0) << capture.out << capture.err;
  std::cout << capture.out;
  ASSERT_TRUE(fs::exists(c + "/CAP/BOARD.TOM"));

  const std::string u = work.path() + "/u", shipped = work.path() + "/UPDATE.EXE";
  capturetest::makeShipped(Model, shipped);
  fs::create_directories(u + "/TOOLS");
  fs::copy_file(shipped, u + "/TOOLS/UPDATE.EXE");
  const std::string runDir = work.path() + "/update";
  testsupport::ProgramRun onQemu = qemuRun(machine, u, runDir, {"C:\\TOOLS\\UPDATE.EXE", "/C"});
  ASSERT_EQ(onQemu.exitCode, 1) << onQemu.out << onQemu.err;
  // The set requests that reached SeaBIOS's SMM through B2h, with DX.
  std::vector<unsigned> qemuPorts;
  for (const std::string& smi : testsupport::splitLines(testsupport::readText(runDir + "/smis.txt"))) {
    if (smi.find("<- EFh") == std::string::npos) continue;
    size_t edx = smi.find("EDX=");
    qemuPorts.push_back(edx == std::string::npos ? 0 : unsigned(std::stoul(smi.substr(edx + 4, 8), nullptr, 16)));
  }
  ASSERT_EQ(qemuPorts, std::vector<unsigned>{0xB2});

  capturetest::ShownRun replay = capturetest::replayInPcsim(c + "/CAP", shipped, {"/C"});
  EXPECT_EQ(replay.status, onQemu.exitCode);
  EXPECT_EQ(replay.stdoutLines, capturetest::nonEmptyLines(testsupport::readText(runDir + "/stdout.txt")));
  EXPECT_EQ(replay.screenLines, capturetest::nonEmptyLines(testsupport::readText(runDir + "/console.txt")));
  EXPECT_EQ(replay.smiPorts, qemuPorts);
}

INSTANTIATE_TEST_SUITE_P(Qemu, QemuCapture, testing::Values("pc", "q35"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
