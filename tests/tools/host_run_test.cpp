// pennaro-host is as careful as pcsim: a file size limit is a write error
// (the copy goes, no signal ends the run), the board's [disk] faults end the
// run as they end it in pcsim, and the copy gets the upper-case name DOS
// gives a new file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/messages.h"
#include "support/files.h"
#include "support/pack_run.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::runProgram;

const std::string Boards = std::string(PENNARO_SOURCE_DIR) + "/boards/";

std::string lastLine(const std::string& s) {
  std::vector<std::string> all = testsupport::splitLines(s);
  return all.empty() ? "" : all.back();
}

// The outcome line without the tool's name.
std::string outcome(const std::string& out) {
  std::string line = lastLine(out);
  return line.substr(line.find(": ") + 2);
}

std::vector<std::string> rootFiles(const std::string& drive) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(drive))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  return names;
}

class HostRun : public testing::Test {
 protected:
  // The shipped file in C:\TOOLS of a fresh drive, its copy named name.
  void ship(const std::string& name) {
    fs::create_directory(drive_.path() + "/TOOLS");
    ProgramRun made = testsupport::makeImage(PENNARO_PACK, dir_.path() + "/fw.bin", {"DEMO-BOARD", "P2.10", "2.00", "64K", false});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ProgramRun packed = testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, dir_.path() + "/fw.bin", name,
                                                 drive_.path() + "/TOOLS/UPDATE.EXE");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
  }
  std::vector<std::string> argv(const char* tool, const std::string& board) {
    std::vector<std::string> a = {tool, "--board", board, "--drive", drive_.path()};
    if (std::string(tool) == PCSIM) a.insert(a.end(), {"--keys", " "});
    a.insert(a.end(), {"--", "C:\\TOOLS\\UPDATE.EXE"});
    return a;
  }
  std::string board(const std::string& disk) {
    std::string path = dir_.path() + "/board" + std::to_string(boards_++) + ".toml";
    testsupport::writeText(path, testsupport::readText(Boards + "demo.toml") + "\n[disk]\n" + disk + "\n");
    return path;
  }
  testsupport::TempFolder drive_, dir_;
  int boards_ = 0;
};

// A file size limit below the shipped file's size (ulimit -f 100: 50 or
// 100 KB, the file is 109 KB): the copy's write fails as on a full disk.
TEST_F(HostRun, AFileSizeLimitIsAWriteError) {
  ship("DEMOFW");
  std::vector<std::string> a = {"/bin/sh", "-c", "ulimit -f 100; exec \"$0\" \"$@\""};
  for (const std::string& s : argv(PENNARO_HOST, Boards + "demo.toml")) a.push_back(s);
  ProgramRun r = runProgram(a);
  EXPECT_EQ(r.exitCode, 1) << "ended by a signal?\n" << r.out << r.err;
  EXPECT_NE(r.out.find(MsgCopyWriteFailed), std::string::npos) << r.out;
  EXPECT_EQ(rootFiles(drive_.path()), std::vector<std::string>{}) << "a partial copy is left";
}

// Each [disk] fault ends the run in pennaro-host as it ends it in pcsim:
// an older copy that is read-only stays, a full disk and a bad byte leave
// no copy.
TEST_F(HostRun, TheBoardsDiskFaultsAsPcsimHasThem) {
  ship("DEMOFW");
  struct Case {
    const char* disk;
    bool olderCopy;  // a DEMOFW.EXE of an earlier run in the root
  } cases[] = {{"read_only = [\"\\\\DEMOFW.EXE\"]", true}, {"free_bytes = 1000", false}, {"read_error_at = 50000", false}};
  for (const Case& c : cases) {
    std::string b = board(c.disk);
    std::vector<std::string> expected;
    for (const char* tool : {PCSIM, PENNARO_HOST}) {
      if (c.olderCopy) testsupport::writeText(drive_.path() + "/DEMOFW.EXE", "older");
      ProgramRun r = runProgram(argv(tool, b));
      EXPECT_EQ(r.exitCode, 1) << c.disk << " " << tool << "\n" << r.out;
      expected.push_back(outcome(r.out));
      EXPECT_EQ(rootFiles(drive_.path()), c.olderCopy ? std::vector<std::string>{"DEMOFW.EXE"} : std::vector<std::string>{})
          << c.disk << " " << tool;
      if (c.olderCopy) {
        EXPECT_EQ(testsupport::readText(drive_.path() + "/DEMOFW.EXE"), "older") << tool;
        fs::remove(drive_.path() + "/DEMOFW.EXE");
      }
    }
    EXPECT_EQ(expected[1], expected[0]) << c.disk;
  }
}

// The copy of a file packed with a lower-case image name: DOS names the
// new file in upper case, and so do both tools.
TEST_F(HostRun, TheCopyIsNamedInUpperCase) {
  ship("lowfw");
  for (const char* tool : {PCSIM, PENNARO_HOST}) {
    ProgramRun r = runProgram(argv(tool, Boards + "demo.toml"));
    EXPECT_EQ(r.exitCode, 100) << tool << "\n" << r.out << r.err;
    EXPECT_EQ(rootFiles(drive_.path()), std::vector<std::string>{"LOWFW.EXE"}) << tool;
    fs::remove(drive_.path() + "/LOWFW.EXE");
    fs::remove(drive_.path() + "/lowfw.EXE");
  }
}

}  // namespace
